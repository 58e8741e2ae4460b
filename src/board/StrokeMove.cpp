// The pointer move on the board: strokes and swipes carried on by their
// gestures, held bar buttons, the pan of a zoomed view, the end of a page
// turn, and the rectangle fill of the straight pens.
#include <algorithm>
#include <cmath>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "journal/UndoHistory.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"

namespace {

bool BoardEdited() { return WindowState().EditorMode() && EditToolsOn; }

// Squared distance, truncated as the thresholds compare it.
std::int64_t SquaredDistance(double dx, double dy) { return static_cast<std::int64_t>(dx * dx + dy * dy); }

// A board-sized double as an int32 without undefined conversion.
std::int32_t ClampToInt(double v) { return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9)); }

bool Contains(const TRect& outer, const TRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Overlaps(const TRect& a, const TRect& b) { return !IntersectRects(a, b).IsEmpty(); }

}  // namespace

bool TTmExeDM::PointerMove(const TPenSample& sample, TObj* part) {
  const double x = sample.X, y = sample.Y;
  const int buttons = sample.Buttons;
  if (!BoardEdited() || !FrontImage || FunctionKeyPress || !SanePointerPosition(x, y)) return false;
  // The quick buttons go when the pointer leaves them with no press.
  if (QuickButtons.Kind != TQuickKind::None && QuickButtons.Kind != TQuickKind::Dialog && buttons == 0) {
    const TRect& h = QuickButtons.HoverArea;
    if (!(x >= h.left && x < h.right && y >= h.top && y < h.bottom)) HideQuickButtons();
  }
  if (CurrentTool == ToolButtonCode::Scissors && SelectedPart()) return false;

  const ToolButtonCode tool = CurrentTool;
  PressState = buttons;
  LastPointerPos = {x, y};
  PointerPart = part;
  const double dx = x - PressPoint.x, dy = y - PressPoint.y;

  if (PressState == 1 && !FigureInProgress) {
    const std::int64_t d2 = SquaredDistance(dx, dy);
    if (d2 >= 1024) Moved = true;
    if (d2 >= 4096) MovedFar = true;

    Swipe.Move(sample);
  }

  if (FigureInProgress) {
    ShapeFigure(x, y, dx, dy);
    return true;
  }
  // Hovering: the answer is whether the tool shows a cursor of its own.
  if (PressState == 0) return UpdateToolCursor(tool == ToolButtonCode::Arrow, part);
  if (PointerMode == TPointerMode::None) return false;

  bool result = true;
  // An eraser stroke that reaches the selected part drags the part instead,
  // and gives back what it erased.
  if (PointerMode == TPointerMode::Eraser && SelectedPart() && !IsOnQuickButton(x, y) && IsOnSelectedPart(x, y, 24)) {
    PointerMode = TPointerMode::PartDrag;
    RestoreDrawSnapshot();
    WindowCursor = "CURDEFDLG";
    SetButtonDown(ToolButtonCode::Eraser, 0);
  }
  switch (PointerMode) {
    case TPointerMode::PartDrag:
      if (SelectedPart()) {
        if (IsOnSelectedPart(x, y, 28))
          WindowCursor = "CURDEFDLG";
        else
          StartCarryingCopy();
      }
      break;
    case TPointerMode::CarriedCopy:
      FollowWithCarriedCopy(x, y);
      break;
    case TPointerMode::PageUpButton:
    case TPointerMode::PageNumberButton:
    case TPointerMode::PageDownButton:
    case TPointerMode::OtherButton:
      if (MovedFar) {
        PointerMode = DraggedMode(PointerMode);
        if (PointerMode == TPointerMode::PageUpDragged || PointerMode == TPointerMode::PageDownDragged)
          StartPageNumberDrag();
        DragHeldButton(dx, dy);
        if (PointerMode == TPointerMode::ButtonAction)
          SetButtonDown(CurrentTool, 1);
        else
          SetButtonDown(DraggedPageButton(PointerMode), 0);
      }
      break;
    case TPointerMode::PageUpDragged:
    case TPointerMode::PageNumberDragged:
    case TPointerMode::PageDownDragged:
    case TPointerMode::ButtonAction:
      DragHeldButton(dx, dy);
      break;
    default:
      break;
  }
  if (IsStrokeMode(PointerMode) || !BrushTarget.empty()) {
    Stroke.Move(sample);
  } else if (PointerMode == TPointerMode::Magnifier) {
    PanView(x, y);
  }

  const TRect& s = StrokeBounds;
  if ((s.left + 8 < x && x < PressPoint.x) || (PressPoint.x < x && x < s.right - 8) ||
      (s.top + 8 < y && y < PressPoint.y) || (PressPoint.y < y && y < s.bottom - 8))
    NoTurnBack = false;
  const std::int32_t ix = ClampToInt(x), iy = ClampToInt(y);
  StrokeBounds = {std::min(s.left, ix), std::min(s.top, iy), std::max(s.right, ix), std::max(s.bottom, iy)};
  return result;
}

void TTmExeDM::StartPageNumberDrag() {
  if (!BoardPart) return;
  PageNumberDrag = PageNumberTarget = BoardPart->CurPage;
}

// Undo and redo buttons and the page buttons dragged away from the bar: the
// distance beyond 64 pixels counts steps or pages.
void TTmExeDM::DragHeldButton(double dx, double dy) {
  const int n = std::max(0, static_cast<int>(std::trunc(std::sqrt(dx * dx + dy * dy) - 64)));
  // Dragging away from the undo or redo button scrubs through the history:
  // the distance beyond 64 pixels is the number of units from where the
  // drag began.
  const bool undo = CurrentTool == ToolButtonCode::Undo, redo = CurrentTool == ToolButtonCode::Redo;
  if (PointerMode == TPointerMode::ButtonAction && (undo || redo)) {
    if (TUndoHistory* history = UndoHistory(); history && n > 0) history->DragJump(undo ? -n : n);
    return;
  }
  if (PageNumberDrag < 0 || !BoardPart) return;
  int target = PageNumberTarget;
  if (PointerMode == TPointerMode::PageUpDragged) target = std::max(0, PageNumberDrag - n / 32);
  if (PointerMode == TPointerMode::PageDownDragged)
    target = std::min(BoardPart->PageCount() - 1, PageNumberDrag + n / 32);
  if (target != PageNumberTarget) {
    PageNumberTarget = target;
    InvalidateToolButton(ToolButtonCode::PageNumber);
  }
}

void TTmExeDM::PanView(double x, double y) {
  if (!IsZoomed() || BoardWidth <= 0 || BoardHeight <= 0) return;
  const double rx = static_cast<double>(ViewRect.Width()) / BoardWidth;
  const double ry = static_cast<double>(ViewRect.Height()) / BoardHeight;
  std::int64_t dx = static_cast<std::int64_t>(std::trunc(std::trunc(PressPoint.x - x) * rx));
  std::int64_t dy = static_cast<std::int64_t>(std::trunc(std::trunc(PressPoint.y - y) * ry));
  const TRect& v = ViewRectAtPress;
  dx = std::clamp<std::int64_t>(dx, -v.left, BoardWidth - std::int64_t{v.right});
  dy = std::clamp<std::int64_t>(dy, -v.top, BoardHeight - std::int64_t{v.bottom});
  const TRect moved{static_cast<std::int32_t>(v.left + dx), static_cast<std::int32_t>(v.top + dy),
                    static_cast<std::int32_t>(v.right + dx), static_cast<std::int32_t>(v.bottom + dy)};
  if (moved != ViewRect) {
    PendingViewRect = moved;
    ViewMovePending = true;
    InvalidateBoardRect(FrontImage->Bounds);
  }
}

// Merges a changed rectangle into the one waiting for the change hub: the
// hub hears about one merged rectangle per run step while segments overlap.
void TTmExeDM::CollectDrawingChange(const TRect& area) {
  const std::uint32_t step = RunControl().GetStepCount();
  if (DrawingDirtyRect.IsEmpty()) {
    DrawingDirtyRect = area;
    DirtyStamp = step;
    return;
  }
  if (Contains(DrawingDirtyRect, area)) return;
  if (Overlaps(DrawingDirtyRect, area) && step - DirtyStamp <= 1) {
    DrawingDirtyRect = UniteRects(DrawingDirtyRect, area);
    return;
  }
  ReportDrawingDirtyRect();
  DrawingDirtyRect = area;
  DirtyStamp = step;
}

bool TTmExeDM::ReportDrawingDirtyRect() {
  if (DrawingDirtyRect.IsEmpty()) return false;
  const TRect rect = DrawingDirtyRect;
  DrawingDirtyRect = {};
  ReportDrawingChange(&rect, PointerMode == TPointerMode::Eraser);
  return true;
}

// ---- Page turns ----

void TTmExeDM::PostPendingGesture(bool forced) {
  if (PointerMode != TPointerMode::PageTurn) return;
  PointerMode = TPointerMode::None;
  EngineCommandQueue().PostCommand(nullptr, forced ? 1 : 0, TCommandCode::TurnPageBySwipe);
}

void TTmExeDM::TurnPageBySwipe(bool forced) {
  if (!BoardPart) return;
  const double s = Swipe.PagePosAtPress, t = Swipe.PageDragPos;
  const bool whole = s == std::floor(s);
  double target = s;
  const bool stay = forced || (whole && std::abs(t - s) < 0.05) || (!whole && t == s);
  if (!stay) {
    if (Swipe.PageTurnDirection == 1)
      target = std::ceil(t);
    else if (Swipe.PageTurnDirection == 2)
      target = std::floor(t);
  }
  target = std::min(std::max({target, 0.0, std::trunc(s) - 1}), std::trunc(s) + 1);
  if (target >= BoardPart->PageCount()) {
    // Past the last page: the next-page action adds one.
    BoardPart->SetPagePosition(BoardPart->PageCount() - 1);
    NextPage();
  } else {
    BoardPart->SetPagePosition(target);
  }
  Swipe.PageTurnDirection = -1;
  if (CommToBLinkF) CommToBLinkF->NotifyChange(BoardPart, TChangeCode::PagePos, nullptr, s, -1);
  BoardPart->SetChangeFlags(BoardPart->ChangeFlags | kChangedAll);
  if (FrontImage) InvalidateBoardRect(FrontImage->Bounds);
  if (WindowState().ListBoardMode()) BoardPresenter().RebuildListPage();
  if (stay || BoardPart->PagePos == s) ShowPageQuickButtons();
}

void TTmExeDM::ShowPageQuickButtons() {
  ShowQuickButtons(TQuickKind::Page, ReleasePoint.x, ReleasePoint.y);
  if (BoardPart) BoardPart->SetChangeFlags(BoardPart->ChangeFlags | kChangedAll);
}

void TTmExeDM::CancelPageNumberDrag() {
  if (PageNumberDrag < 0) return;
  PageNumberDrag = -1;
  PageNumberTarget = BoardPart ? BoardPart->CurPage : -1;
  InvalidateToolButton(ToolButtonCode::PageNumber);
}

// ---- The rectangle fill of the straight pens ----

void TTmExeDM::FillRectWithPen() {
  if (!DrawBuffer || !FrontImage || !IsPenSlot(CurrentTool) || BoardWidth <= 0 || BoardHeight <= 0)
    return;
  StrokeBounds = FillRect;
  Stroke.BrushWidth = PenWidth(CurrentTool);
  SaveDrawSnapshot();
  const TPointD a = BoardToPlane(WindowToBoard(FillRect.left, FillRect.top));
  const TPointD b = BoardToPlane(WindowToBoard(FillRect.right, FillRect.bottom));
  std::int32_t left = std::max(0, ClampToInt(a.x)), top = ClampToInt(a.y);
  std::int32_t right = ClampToInt(b.x), bottom = ClampToInt(b.y);
  if (right <= left) right = left + 1;
  if (bottom <= top) bottom = top + 1;
  top = std::max(top, 0);
  if (bottom >= DrawHeight) bottom = DrawHeight - 1;
  if (right >= DrawWidth) right = DrawWidth - 1;

  const std::size_t slot = PenSlotIndex(CurrentTool);
  const int u = SlotPenKind(slot) == TPenKind::StraightLine ? 3 : 1;
  const std::uint8_t ink = LayerCode(PenColor[slot]);
  for (std::int32_t y = top; y < bottom; ++y) {
    std::uint8_t* row = DrawBuffer + static_cast<std::int64_t>(y) * DrawWidth;
    for (std::int32_t x = left; x < right; ++x) {
      const int old = row[x];
      const int w = old >> 6;
      int out = std::max(u, w) << 6;
      for (int shift = 0; shift < 6; shift += 2) {
        const int o = (old >> shift) & 3, n = (ink >> shift) & 3;
        out |= ((w * o + u * n + (u + w) / 2) / (u + w)) << shift;
      }
      row[x] = static_cast<std::uint8_t>(out);
      row[x + ChangedPlaneOffset] = 1;
    }
  }
  DrawingChanged = 1;
  if (right > left && bottom > top) SnapshotDirtyRect = UniteRects(SnapshotDirtyRect, {left, top, right, bottom});
  InvalidateBoardRect(StrokeBounds);
  ReportDrawingChange(&StrokeBounds, true);
}
