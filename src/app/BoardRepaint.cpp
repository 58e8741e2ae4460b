// Incremental repaint: the list of parts shown on the current page is kept
// from pass to pass, so that only the areas of parts that changed, appeared
// or went away are rendered again.

#include "app/BoardRepaint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/MainForRun.h"
#include "app/CommandQueue.h"
#include "app/PageBackdrop.h"
#include "app/PointerRouting.h"
#include "app/SeeThroughWindow.h"
#include "app/SlideShowOverlay.h"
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

TObj* CarriedPart(const TTmExeDM* engine) { return engine ? engine->CarriedPart.Get() : nullptr; }

}  // namespace

void TBoardRepaint::InvalidateBoardRect(const TRect& rect) {
  PendingRepaintRect = UniteRects(PendingRepaintRect, rect);
  Main.SetPending();
}

bool TBoardRepaint::TakeViewChanged() {
  const bool changed = ViewMoved;
  ViewMoved = false;
  return changed;
}

void TBoardRepaint::RunRepaintPass() {
  Main.SetPending(false);
  {
    TBusyScope busy;
    // A paint only paints: no input, timer or other window's handler runs
    // between two parts and finds the page half drawn.
    TMessagePumpBlock pumpBlocked;
    try {
      if (TTmExeDM* engine = Main.Engine(); engine && engine->ViewMovePending) {
        Main.Engine()->ApplyPendingView();
        ViewMoved = true;
      }
      BeginDrawListPass();
      // Counted before the walk: a change made while the pass runs is
      // found by the next one.
      const std::uint64_t edits = PartTreeEdits();
      const bool walk = PartTreeToMark();
      if (walk) {
        for (TShownPartItem& item : Items) item.Seen = false;
        // A walk cut short by an exception leaves its stretches behind.
        MarkWalk.clear();
        MarkPartTree(Main.ShownBoard(), false, 0);
      }
      if (!FrameRect.IsEmpty()) {
        const TRect frame = Grown(FrameRect, 1);
        if (std::any_of(DirtyRects.begin(), DirtyRects.end(),
                        [&frame](const TRect& r) { return !r.IsEmpty() && Meet(Grown(r, 1), frame); }))
          DirtyRects.push_back(frame);
        FrameRect = {};
      }
      FlushDrawListPass();
      if (walk) {
        LastMarked = MarkedTreeNow();
        LastMarked.Edits = edits;
      }
      if (!PendingRepaintRect.IsEmpty()) {
        const TRect rect = PendingRepaintRect;
        PendingRepaintRect = {};
        Main.RepaintBoardRect(rect);
      }
      // The engine's overlays over what was rendered and what its strokes
      // changed; the painted area reaches the window from there.
      if (TTmExeDM* engine = Main.Engine()) engine->PaintDirtyRect();
      // Without a walk no mark was set since the last pass cleared them.
      if (walk) ClearChangedFlags();
    } catch (...) {
      // What could not be drawn stays marked; the next pass tries again.
    }
  }
  if (!Main.Commands().Empty()) Main.SetPending();
}

void TBoardRepaint::BeginDrawListPass() {
  PassStamp = 0;
  DirtyRects.clear();
  // The view of the engine decides how parts map to the window: a changed
  // zoom redraws every part at its new place.
  const TImg* front = Main.Engine() ? Main.Engine()->FrontImage.get() : nullptr;
  TBoardViewport& v = Main.Viewport();
  const bool wasZoomed = v.ZoomActive;
  const double oldX = v.ZoomFactorX, oldY = v.ZoomFactorY;
  const TIntPoint oldCentre = v.ViewCentre;
  const TRect view = Main.Engine() ? Main.Engine()->ViewRect : TRect{};
  v.ZoomActive = Main.EditorMode() && front && view.Width() > 0 && view.Height() > 0 &&
                 (view.Width() != front->Width || view.Height() != front->Height);
  if (v.ZoomActive) {
    v.ZoomFactorX = static_cast<double>(front->Width) / view.Width();
    v.ZoomFactorY = static_cast<double>(front->Height) / view.Height();
    v.ViewCentre = {(view.left + view.right) / 2, (view.top + view.bottom) / 2};
  }
  // Zoomed, the window shows the desktop as it was when the zoom began,
  // zoomed with the board: it is captured before the zoomed board is shown.
  if (v.ZoomActive && !wasZoomed && Main.SeeThrough().On()) Main.SeeThrough().CaptureDesktopBehind(-1, false);
  if (v.ZoomActive != wasZoomed || (v.ZoomActive && (v.ZoomFactorX != oldX || v.ZoomFactorY != oldY ||
                                                     v.ViewCentre.x != oldCentre.x || v.ViewCentre.y != oldCentre.y))) {
    Main.UpdateBoardScale();
    if (Main.ShownBoard()) Main.ShownBoard()->SetChangeFlags(kChangedAll);
  }
}

TBoardRepaint::TMarkedTree TBoardRepaint::MarkedTreeNow() const {
  return {PartTreeEdits(), Main.ShownBoard(), CarriedPart(Main.Engine()), SelectedPart(), RunLive(), Items.size(), true};
}

bool TBoardRepaint::PartTreeToMark() const {
  if (!Main.ShownBoard()) return false;
  // Every change a walk could find moves the tree's edit count or one of the
  // things the walk reads besides the tree; a pass with none of them
  // changed (a pen's move drawing on the board) would find the list as it is.
  const TMarkedTree now = MarkedTreeNow();
  const TMarkedTree& last = LastMarked;
  return !last.Valid || now.Edits != last.Edits || now.Board != last.Board || now.Carried != last.Carried ||
         now.Selected != last.Selected || now.RunLive != last.RunLive || now.Items != last.Items;
}

std::size_t TBoardRepaint::MarkPartTree(TObj* part, bool changed, std::size_t position) {
  const TObj* shown = Main.ShownBoard();
  part->ChangeFlags &= static_cast<std::uint8_t>(~kChangedScreen);
  TObj* carried = CarriedPart(Main.Engine());
  // A figure draws its pen and bucket itself.
  if ((part->Kind == kKindPen || part->Kind == kKindPaint) && part->Parent && part->Parent->Kind == kKindFigure &&
      part != shown && part != carried)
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
                         child->Parent == shown || child == carried || (selected && child->Parent == selected);
    if (visible) position = MarkPartTree(child, changed, position);
  }
  MarkWalk.resize(first);
  return position;
}

TShownPartItem TBoardRepaint::MakeDrawItem(TObj* part, int selectionMargin) const {
  TShownPartItem item;
  item.Part = part;
  const TBoardViewport& v = Main.Viewport();
  item.Bounds = part->CalcBounds(Main.ShownBoard(), v.BoardScaleX, v.BoardScaleY, &item.Transform);
  if (SelectedPart() == part) item.Bounds = Grown(item.Bounds, selectionMargin);
  // Connector dots show while a pen snaps to the grid or the grid is on.
  if (!part->Connectors.empty() && Main.Engine() && (Main.Engine()->GetPenGridSpacing() != 0 || Main.Engine()->GridOn)) {
    const TPartTransform& m = item.Transform;
    for (const auto& connector : part->Connectors) {
      const int r = static_cast<int>(connector->Radius * (v.BoardScaleX + v.BoardScaleY) / 2);
      const int x = static_cast<int>(std::floor(m.fa * connector->X + m.fb * connector->Y + m.fc + 0.5));
      const int y = static_cast<int>(std::floor(m.fd * connector->X + m.fe * connector->Y + m.ff + 0.5));
      item.Bounds = UniteRects(item.Bounds, TRect{x - r, y - r, x + r + 1, y + r + 1});
    }
  }
  return item;
}

std::size_t TBoardRepaint::UpdateDrawItem(TObj* part, bool changed, std::size_t position) {
  ++PassStamp;
  const auto found = std::find_if(Items.begin() + static_cast<std::ptrdiff_t>(std::min(position, Items.size())),
                                  Items.end(), [part](const TShownPartItem& item) { return item.Part == part; });
  if (found == Items.end()) {
    TShownPartItem item = MakeDrawItem(part, kSelectionMarginNew);
    item.Stamp = PassStamp;
    item.Seen = true;
    DirtyRects.push_back(item.Bounds);
    position = std::min(position, Items.size());
    Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(position), item);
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
  return static_cast<std::size_t>(found - Items.begin()) + 1;
}

void TBoardRepaint::FlushDrawListPass() {
  for (std::size_t i = Items.size(); i-- > 0;) {
    if (Items[i].Seen) continue;
    DirtyRects.push_back(Items[i].Bounds);
    Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (std::size_t i = 0; i < DirtyRects.size(); ++i) {
    if (DirtyRects[i].IsEmpty()) continue;
    TRect merged = DirtyRects[i];
    for (std::size_t j = i + 1; j < DirtyRects.size(); ++j) {
      if (DirtyRects[j].IsEmpty() || !Meet(DirtyRects[j], merged)) continue;
      merged = UniteRects(merged, DirtyRects[j]);
      DirtyRects[j] = {};
    }
    Main.RepaintBoardRect(Main.Viewport().ImageToClient(merged));
  }
  DirtyRects.clear();
}

void TBoardRepaint::ClearChangedFlags() {
  for (const TShownPartItem& item : Items) {
    TObj* part = item.Part.Get();
    if (!part) continue;
    // A part changed again during the pass keeps its marks for the next one.
    if (!(part->ChangeFlags & kChangedScreen))
      part->ChangeFlags &= static_cast<std::uint8_t>(~(kChangedLook | kChangedSinceFrame));
  }
}

void TBoardRepaint::RenderBoardRect(const TRect& rect) {
  TObj* shown = Main.ShownBoard();
  const int paint = Main.PaintState();
  const TBoardViewport& v = Main.Viewport();
  if (!shown || paint == 2) return;
  TRect area = IntersectRects(rect, v.ClientRect());
  if (area.IsEmpty()) return;
  // Nothing beyond the window is kept: the whole window drawn anew is a
  // picture the size of the front image, which takes it without a copy.
  area = IntersectRects(Grown(area, 1), v.ClientRect());
  const TRect board = v.ClientToImage(area);
  // Over the desktop a desktop page, or a presentation page while the show
  // runs, has no paper: what it leaves empty shows what lies behind.
  const bool desktopShows = Main.SlideShow().CurrentPageShowsBackdrop();
  const std::uint32_t paper = desktopShows ? 0u : Main.Backdrop().BackdropColour();
  TImg img = area == v.ClientRect() ? TImg(board, paper, TViewPicture{}) : TImg(board, paper);
  if (desktopShows && v.ZoomActive) Main.SeeThrough().PaintZoomedDesktop(img, area);
  if (paint == 0) {
    shown->PrepareBackgroundPart(shown, img, v.BoardScaleX, v.BoardScaleY, shown->CurPage);
    ToolParts.clear();
    for (const TShownPartItem& item : Items) {
      TObj* part = item.Part.Get();
      if (!part) continue;
      if (part->Kind == kKindTool) {
        ToolParts.push_back(item);
        continue;
      }
      if (part->Kind == kKindControl || Meet(item.Bounds, board))
        part->DrawPart(img, board, item.Transform, shown, v.BoardScaleX, v.BoardScaleY);
    }
    TObj* selected = SelectedPart();
    if (selected && selected != shown) {
      int handleWidth = 0, handleHeight = 0;
      FrameRect = UniteRects(FrameRect, selected->GetEditFrameRect(nullptr, shown, v.BoardScaleX, v.BoardScaleY,
                                                                   handleWidth, handleHeight));
    }
  }
  if (TTmExeDM* engine = Main.Engine()) engine->ResizeBoard(&img, area, v.ClientW, v.ClientH);
  // What is under the pointer may have changed with the picture: hover and
  // cursor are worked out again where the pointer was last seen.
  if (PointerRefresh) {
    PointerRefresh = false;
    Main.Pointer().RefreshAtLastPoint();
  }
}
