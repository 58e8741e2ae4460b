// Incremental repaint: the list of parts shown on the current page is kept
// from pass to pass, so that only the areas of parts that changed, appeared
// or went away are rendered again.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTreeEdits.h"
#include "model/PartTreeHosts.h"
#include "model/RenderPass.h"
#include "model/Connector.h"
#include "model/ObjPageState.h"
#include "model/RunState.h"
#include "script/RunSelection.h"

namespace {

// The selected part's bounds hold its frame and handles.
constexpr int kSelectionMarginNew = 34;
constexpr int kSelectionMarginChanged = 51;

TRect Grown(const TRect& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

bool Meet(const TRect& a, const TRect& b) { return !IntersectRects(a, b).IsEmpty(); }

TObj* CarriedPart() { return TmExeDM ? TmExeDM->CarriedPart.Get() : nullptr; }

}  // namespace

void TMainForRunF::InvalidateBoardRect(const TRect& rect) {
  PendingRepaintRect = UniteRects(PendingRepaintRect, rect);
  WorkPending = true;
}

void TMainForRunF::RunRepaintPass() {
  WorkPending = false;
  {
    TBusyScope busy;
    // A paint only paints: no input, timer or other window's handler runs
    // between two parts and finds the page half drawn.
    TMessagePumpBlock pumpBlocked;
    try {
      if (TmExeDM && TmExeDM->ViewMovePending) {
        TmExeDM->ApplyPendingView();
        ViewChanged = true;
      }
      BeginDrawListPass();
      // Counted before the walk: a change made while the pass runs is
      // found by the next one.
      const std::uint64_t edits = PartTreeEdits();
      const bool walk = PartTreeToMark();
      if (walk) {
        for (TShownPartItem& item : DrawList) item.Seen = false;
        // A walk cut short by an exception leaves its stretches behind.
        MarkWalk.clear();
        MarkPartTree(ShownBoard, false, 0);
      }
      if (!FrameRepaintRect.IsEmpty()) {
        const TRect frame = Grown(FrameRepaintRect, 1);
        if (std::any_of(DirtyRects.begin(), DirtyRects.end(),
                        [&frame](const TRect& r) { return !r.IsEmpty() && Meet(Grown(r, 1), frame); }))
          DirtyRects.push_back(frame);
        FrameRepaintRect = {};
      }
      FlushDrawListPass();
      if (walk) {
        LastMarked = MarkedTreeNow();
        LastMarked.Edits = edits;
      }
      if (!PendingRepaintRect.IsEmpty()) {
        const TRect rect = PendingRepaintRect;
        PendingRepaintRect = {};
        RepaintBoardRect(rect);
      }
      // The engine's overlays over what was rendered and what its strokes
      // changed; the painted area reaches the window from there.
      if (TmExeDM) TmExeDM->PaintDirtyRect();
      // Without a walk no mark was set since the last pass cleared them.
      if (walk) ClearChangedFlags();
    } catch (...) {
      // What could not be drawn stays marked; the next pass tries again.
    }
  }
  if (!CommandQueue.empty()) WorkPending = true;
}

void TMainForRunF::BeginDrawListPass() {
  PassStamp = 0;
  DirtyRects.clear();
  // The view of the engine decides how parts map to the window: a changed
  // zoom redraws every part at its new place.
  const TImg* front = TmExeDM ? TmExeDM->FrontImage.get() : nullptr;
  TBoardViewport& v = Viewport;
  const bool wasZoomed = v.ZoomActive;
  const double oldX = v.ZoomFactorX, oldY = v.ZoomFactorY;
  const TIntPoint oldCentre = v.ViewCentre;
  const TRect view = TmExeDM ? TmExeDM->ViewRect : TRect{};
  v.ZoomActive = EditorMode && front && view.Width() > 0 && view.Height() > 0 &&
                 (view.Width() != front->Width || view.Height() != front->Height);
  if (v.ZoomActive) {
    v.ZoomFactorX = static_cast<double>(front->Width) / view.Width();
    v.ZoomFactorY = static_cast<double>(front->Height) / view.Height();
    v.ViewCentre = {(view.left + view.right) / 2, (view.top + view.bottom) / 2};
  }
  // Zoomed, the window shows the desktop as it was when the zoom began,
  // zoomed with the board: it is captured before the zoomed board is shown.
  if (v.ZoomActive && !wasZoomed && SeeThrough.On()) CaptureDesktopBehind(-1, false);
  if (v.ZoomActive != wasZoomed || (v.ZoomActive && (v.ZoomFactorX != oldX || v.ZoomFactorY != oldY ||
                                                     v.ViewCentre.x != oldCentre.x || v.ViewCentre.y != oldCentre.y))) {
    UpdateBoardScale();
    if (ShownBoard) ShownBoard->SetChangeFlags(kChangedAll);
  }
}

TMainForRunF::TMarkedTree TMainForRunF::MarkedTreeNow() const {
  return {PartTreeEdits(), ShownBoard, CarriedPart(), SelectedPart(), RunLive(), DrawList.size(), true};
}

bool TMainForRunF::PartTreeToMark() const {
  if (!ShownBoard) return false;
  // Every change a walk could find moves the tree's edit count or one of the
  // things the walk reads besides the tree; a pass with none of them
  // changed (a pen's move drawing on the board) would find the list as it is.
  const TMarkedTree now = MarkedTreeNow();
  const TMarkedTree& last = LastMarked;
  return !last.Valid || now.Edits != last.Edits || now.Board != last.Board || now.Carried != last.Carried ||
         now.Selected != last.Selected || now.RunLive != last.RunLive || now.Items != last.Items;
}

std::size_t TMainForRunF::MarkPartTree(TObj* part, bool changed, std::size_t position) {
  part->ChangeFlags &= static_cast<std::uint8_t>(~kChangedScreen);
  TObj* carried = CarriedPart();
  // A figure draws its pen and bucket itself.
  if ((part->Kind == kKindPen || part->Kind == kKindPaint) && part->Parent && part->Parent->Kind == kKindFigure &&
      part != ShownBoard && part != carried)
    return position;
  changed = changed || (part->ChangeFlags & kChangedLook) != 0;
  position = UpdateDrawItem(part, changed, position);
  const TStateList* states = part->StatesOf(part->CurPage);
  if (!states) return position;
  const TObj* selected = SelectedPart();
  // Walk a copy: nothing here should change the page, but a damaged tree
  // must not take the walk out of its list. Deeper levels add to MarkWalk,
  // so it is read by index.
  const std::size_t first = MarkWalk.size();
  for (const auto& state : *states) MarkWalk.push_back(state->Child);
  const std::size_t end = MarkWalk.size();
  for (std::size_t i = first; i < end; ++i) {
    TObj* child = MarkWalk[i];
    // Local parts clipped to their parent show only in it, below the top level.
    const bool visible = (carried && child->Contains(carried)) || !RunLive() || !(child->Local && child->Clip) ||
                         child->Parent == ShownBoard || child == carried || (selected && child->Parent == selected);
    if (visible) position = MarkPartTree(child, changed, position);
  }
  MarkWalk.resize(first);
  return position;
}

TShownPartItem TMainForRunF::MakeDrawItem(TObj* part, int selectionMargin) const {
  TShownPartItem item;
  item.Part = part;
  item.Bounds = part->CalcBounds(ShownBoard, Viewport.BoardScaleX, Viewport.BoardScaleY, &item.Transform);
  if (SelectedPart() == part) item.Bounds = Grown(item.Bounds, selectionMargin);
  // Connector dots show while a pen snaps to the grid or the grid is on.
  if (!part->Connectors.empty() && TmExeDM && (TmExeDM->GetPenGridSpacing() != 0 || TmExeDM->GridOn)) {
    const TPartTransform& m = item.Transform;
    for (const auto& connector : part->Connectors) {
      const int r = static_cast<int>(connector->Radius * (Viewport.BoardScaleX + Viewport.BoardScaleY) / 2);
      const int x = static_cast<int>(std::floor(m.fa * connector->X + m.fb * connector->Y + m.fc + 0.5));
      const int y = static_cast<int>(std::floor(m.fd * connector->X + m.fe * connector->Y + m.ff + 0.5));
      item.Bounds = UniteRects(item.Bounds, TRect{x - r, y - r, x + r + 1, y + r + 1});
    }
  }
  return item;
}

std::size_t TMainForRunF::UpdateDrawItem(TObj* part, bool changed, std::size_t position) {
  ++PassStamp;
  const auto found = std::find_if(DrawList.begin() + static_cast<std::ptrdiff_t>(std::min(position, DrawList.size())),
                                  DrawList.end(), [part](const TShownPartItem& item) { return item.Part == part; });
  if (found == DrawList.end()) {
    TShownPartItem item = MakeDrawItem(part, kSelectionMarginNew);
    item.Stamp = PassStamp;
    item.Seen = true;
    DirtyRects.push_back(item.Bounds);
    position = std::min(position, DrawList.size());
    DrawList.insert(DrawList.begin() + static_cast<std::ptrdiff_t>(position), item);
    return position + 1;
  }
  found->Stamp = PassStamp;
  found->Seen = true;
  if (changed) {
    DirtyRects.push_back(Grown(found->Bounds, 1));
    const TShownPartItem fresh = MakeDrawItem(part, kSelectionMarginChanged);
    found->Bounds = fresh.Bounds;
    found->Transform = fresh.Transform;
    DirtyRects.push_back(found->Bounds);
  }
  return static_cast<std::size_t>(found - DrawList.begin()) + 1;
}

void TMainForRunF::FlushDrawListPass() {
  for (std::size_t i = DrawList.size(); i-- > 0;) {
    if (DrawList[i].Seen) continue;
    DirtyRects.push_back(DrawList[i].Bounds);
    DrawList.erase(DrawList.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (std::size_t i = 0; i < DirtyRects.size(); ++i) {
    if (DirtyRects[i].IsEmpty()) continue;
    TRect merged = DirtyRects[i];
    for (std::size_t j = i + 1; j < DirtyRects.size(); ++j) {
      if (DirtyRects[j].IsEmpty() || !Meet(DirtyRects[j], merged)) continue;
      merged = UniteRects(merged, DirtyRects[j]);
      DirtyRects[j] = {};
    }
    RepaintBoardRect(Viewport.ImageToClient(merged));
  }
  DirtyRects.clear();
}

void TMainForRunF::ClearChangedFlags() {
  for (const TShownPartItem& item : DrawList) {
    TObj* part = item.Part.Get();
    if (!part) continue;
    // A part changed again during the pass keeps its marks for the next one.
    if (!(part->ChangeFlags & kChangedScreen))
      part->ChangeFlags &= static_cast<std::uint8_t>(~(kChangedLook | kChangedSinceFrame));
  }
}

void TMainForRunF::RepaintBoardRect(const TRect& rect) {
  if (!ShownBoard || PaintState == 2) return;
  TRect area = IntersectRects(rect, Viewport.ClientRect());
  if (area.IsEmpty()) return;
  // Nothing beyond the window is kept: the whole window drawn anew is a
  // picture the size of the front image, which takes it without a copy.
  area = IntersectRects(Grown(area, 1), Viewport.ClientRect());
  const TRect board = Viewport.ClientToImage(area);
  // Over the desktop a desktop page, or a presentation page while the show
  // runs, has no paper: what it leaves empty shows what lies behind.
  const bool desktopShows = CurrentPageShowsBackdrop();
  TImg img(board, desktopShows ? 0u : BackdropColour());
  if (desktopShows && Viewport.ZoomActive) PaintZoomedDesktop(img, area);
  if (PaintState == 0) {
    ShownBoard->PrepareBackgroundPart(ShownBoard, img, Viewport.BoardScaleX, Viewport.BoardScaleY, ShownBoard->CurPage);
    ToolPartList.clear();
    for (const TShownPartItem& item : DrawList) {
      TObj* part = item.Part.Get();
      if (!part) continue;
      if (part->Kind == kKindTool) {
        ToolPartList.push_back(item);
        continue;
      }
      if (part->Kind == kKindControl || Meet(item.Bounds, board))
        part->DrawPart(img, board, item.Transform, ShownBoard, Viewport.BoardScaleX, Viewport.BoardScaleY);
    }
    TObj* selected = SelectedPart();
    if (selected && selected != ShownBoard) {
      int handleWidth = 0, handleHeight = 0;
      FrameRepaintRect =
          UniteRects(FrameRepaintRect, selected->GetEditFrameRect(nullptr, ShownBoard, Viewport.BoardScaleX,
                                                                  Viewport.BoardScaleY, handleWidth, handleHeight));
    }
  }
  if (TmExeDM) TmExeDM->ResizeBoard(&img, area, Viewport.ClientW, Viewport.ClientH);
  // What is under the pointer may have changed with the picture: hover and
  // cursor are worked out again where the pointer was last seen.
  if (PointerRefresh) {
    PointerRefresh = false;
    FormMouseMove(TPointerSender::None, SavedShift, LastPoint.x, LastPoint.y);
  }
}

void TMainForRunF::PaintZoomedDesktop(TImg& img, const TRect& area) const {
  const TImg* desktop = SeeThrough.DesktopImage.get();
  if (!desktop || !TmExeDM || Viewport.ClientW < 1 || Viewport.ClientH < 1) return;
  const TRect view = TmExeDM->ViewRect;
  // Client pixel (x, y) shows the desktop at the view's point for it, in
  // 1/1024 pixel steps.
  const std::int64_t stepX = std::int64_t{view.Width()} * 1024 / Viewport.ClientW;
  const std::int64_t stepY = std::int64_t{view.Height()} * 1024 / Viewport.ClientH;
  for (std::int32_t y = 0; y < img.Height; ++y) {
    const std::int64_t sy = std::int64_t{view.top} * 1024 + (y + area.top) * stepY;
    std::uint32_t* row = img.Pixels + std::int64_t{y} * img.Width;
    for (std::int32_t x = 0; x < img.Width; ++x) {
      const std::int64_t sx = std::int64_t{view.left} * 1024 + (x + area.left) * stepX;
      if (sx < INT32_MIN || sx > INT32_MAX || sy < INT32_MIN || sy > INT32_MAX) continue;
      row[x] = desktop->SampleBilinear(static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy));
    }
  }
}
