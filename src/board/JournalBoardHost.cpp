#include "board/JournalBoardHost.h"

#include <algorithm>
#include <cmath>

#include "board/PlaneRepaint.h"
#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "journal/PageListMarks.h"
#include "model/Obj.h"
#include "script/RunControl.h"

std::int64_t TJournalBoardHost::StepCount() const { return RunControl().GetStepCount(); }

bool TJournalBoardHost::PageLayer(int page, TDrawLayerView& layer) {
  if (!Engine.BoardPart) return false;
  TTmDrawDataCache* cache = Engine.GetPageDrawData(page);
  if (!cache || !cache->HasPlane()) return false;
  layer = {cache->ColourPlane(), cache->ChangedPlane(), cache->Width, cache->Height};
  return true;
}

bool TJournalBoardHost::HoldsLayersOf(const TObj& board) const { return Engine.BoardPart == &board; }

const std::uint8_t* TJournalBoardHost::LayerBeforeChange(int page, std::int32_t width, std::int32_t height) {
  if (!Engine.BoardPart || page != Engine.BoardPart->CurPage || !(Engine.Snapshot().SnapshotValid & 1) ||
      Engine.Snapshot().DrawSnapshot.empty() || Engine.Snapshot().SnapshotWidth != width || Engine.Snapshot().SnapshotHeight != height)
    return nullptr;
  return Engine.Snapshot().DrawSnapshot.data();
}

TRect TJournalBoardHost::ViewRectToLayer(const TRect* rect, const TDrawLayerView& layer) {
  if (!rect || Engine.DrawWidth != layer.Width || Engine.DrawHeight != layer.Height)
    return {0, 0, layer.Width, layer.Height};
  return Engine.WindowRectToPlane(*rect);
}

void TJournalBoardHost::LayerRestored(int page, const TRect& layerRect) {
  if (!Engine.BoardPart) return;
  // The page list draws the page again with the put-back pixels, on any
  // page: an undone stroke must not stay in its thumbnail.
  if (TPageListMarks* marks = PageListMarks()) marks->InvalidatePage(page);
  if (TTmDrawDataCache* cache = Engine.GetPageDrawData(page)) cache->Dirty = true;
  if (page != Engine.BoardPart->CurPage) return;
  Engine.DrawingChanged = 1;
  // The snapshot takes the put-back pixels at its next save, so that it
  // holds the layer from before the next change.
  Engine.Snapshot().SnapshotDirtyRect = Engine.Snapshot().SnapshotDirtyRect.IsEmpty() ? layerRect
                                                                 : UniteRects(Engine.Snapshot().SnapshotDirtyRect, layerRect);
  Engine.SaveDrawSnapshot();
  // Only where the pixels came back is painted again: a peer's stroke
  // arrives a pen move at a time.
  InvalidatePlaneRect(Engine, layerRect);
}

void TJournalBoardHost::SetUndoRedoState(bool canUndo, bool canRedo) { Engine.SetUndoRedoState(canUndo, canRedo); }

void TJournalBoardHost::BeforePageDrawingsMove() { Engine.SaveAndFreeDrawDataCaches(); }

void TJournalBoardHost::AfterPageDrawingsMove() {
  Engine.SelectPageDrawData();
  if (Engine.FrontImage) Engine.InvalidateBoardRect(Engine.FrontImage->Bounds);
}

bool TJournalBoardHost::ViewFractions(std::array<double, 4>& view) const {
  if (!Engine.BoardPart || Engine.BoardWidth <= 0 || Engine.BoardHeight <= 0) return false;
  const TRect& v = Engine.ViewRect;
  const double w = Engine.BoardWidth, h = Engine.BoardHeight;
  view = {v.left / w, v.top / h, v.right / w, v.bottom / h};
  return true;
}

void TJournalBoardHost::ShowViewFractions(const std::array<double, 4>& view, TObj* source) {
  if (!Engine.BoardPart || Engine.BoardWidth <= 0 || Engine.BoardHeight <= 0) return;
  if (!std::all_of(view.begin(), view.end(), [](double v) { return std::isfinite(v); })) return;
  const double w = Engine.BoardWidth, h = Engine.BoardHeight;
  // Rounded, so that a view given back as fractions is the view it was taken
  // from; a fraction from a file or a peer stays on the board.
  const auto at = [](double fraction, double size) {
    return static_cast<std::int32_t>(std::lround(std::clamp(fraction, 0.0, 1.0) * size));
  };
  const TRect rect{at(view[0], w), at(view[1], h), at(view[2], w), at(view[3], h)};
  if (rect == (Engine.ViewMovePending ? Engine.PendingViewRect : Engine.ViewRect)) return;
  Engine.PendingViewRect = rect;
  Engine.PendingViewSource = source;
  Engine.ViewMovePending = true;
  if (Engine.FrontImage) Engine.InvalidateBoardRect(Engine.FrontImage->Bounds);
}

void TJournalBoardHost::InvalidateView(const TRect& rect) { Engine.InvalidateBoardRect(rect); }

namespace {

// A point of the board (board units, origin at the centre, y up) in the
// window's board image.
bool BoardToView(const TTmExeDM& e, double x, double y, double& vx, double& vy, double& sx, double& sy) {
  const TObj* board = e.BoardPart;
  const TRect& v = e.ViewRect;
  if (!board || !e.FrontImage || board->Width <= 0 || board->Height <= 0 || v.Width() <= 0 || v.Height() <= 0)
    return false;
  const double px = e.BoardWidth / static_cast<double>(board->Width);
  const double py = e.BoardHeight / static_cast<double>(board->Height);
  sx = px * e.FrontImage->Width / v.Width();
  sy = py * e.FrontImage->Height / v.Height();
  vx = ((x + board->Width / 2.0) * px - v.left) * e.FrontImage->Width / v.Width();
  vy = ((board->Height / 2.0 - y) * py - v.top) * e.FrontImage->Height / v.Height();
  return true;
}

}  // namespace

TRect TJournalBoardHost::PointerViewRect(TObj& pointer, std::int32_t x, std::int32_t y) {
  double vx = 0, vy = 0, sx = 1, sy = 1;
  if (!BoardToView(Engine, x, y, vx, vy, sx, sy)) return {0, 0, 0, 0};
  const double w = std::fabs(pointer.ScaleX) * pointer.Width * sx, h = std::fabs(pointer.ScaleY) * pointer.Height * sy;
  return {static_cast<std::int32_t>(vx) - 1, static_cast<std::int32_t>(vy) - 1, static_cast<std::int32_t>(vx + w) + 1,
          static_cast<std::int32_t>(vy + h) + 1};
}

void TJournalBoardHost::DrawPointerPart(TImg& image, const TRect& clip, TObj& pointer, std::int32_t x,
                                        std::int32_t y, int page) {
  const TRect r = PointerViewRect(pointer, x, y);
  if (r.IsEmpty() || IntersectRects(r, clip).IsEmpty()) return;
  const TRect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  if (inner.IsEmpty()) return;
  TImg picture(inner);
  if (!picture.HasPixels()) return;
  picture.Fill(0);
  pointer.DrawFitted(picture, page);
  picture.DrawTo(image, inner, 255);
}
