// The pointer move on the board, forwarded to the gesture the press started,
// the drawing changes collected for the change hub, and the end of a page
// turn.
#include <algorithm>
#include <cmath>
#include <optional>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/CommandPosters.h"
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
  if (!BoardEdited() || !FrontImage || Pressed.FunctionKeyPress || !SanePointerPosition(x, y)) return false;
  // The quick buttons go when the pointer leaves them with no press.
  if (QuickButtons.Kind != TQuickKind::None && QuickButtons.Kind != TQuickKind::Dialog && buttons == 0) {
    const TRect& h = QuickButtons.HoverArea;
    if (!(x >= h.left && x < h.right && y >= h.top && y < h.bottom)) HideQuickButtons();
  }
  if (CurrentTool == ToolButtonCode::Scissors && SelectedPart()) return false;

  const ToolButtonCode tool = CurrentTool;
  Pressed.PressState = buttons;
  Pressed.LastPointerPos = {x, y};
  Pressed.PointerPart = part;
  const double dx = x - Pressed.PressPoint.x, dy = y - Pressed.PressPoint.y;

  if (Pressed.PressState == 1 && !Figure.InProgress()) {
    const std::int64_t d2 = SquaredDistance(dx, dy);
    if (d2 >= 1024) Pressed.Moved = true;
    if (d2 >= 4096) Pressed.MovedFar = true;

    Swipe.Move(sample);
  }

  if (Figure.InProgress()) {
    Figure.Move(sample);
    return true;
  }
  // Hovering: the answer is whether the tool shows a cursor of its own.
  if (Pressed.PressState == 0) return UpdateToolCursor(tool == ToolButtonCode::Arrow, part);
  if (Pressed.PointerMode == TPointerMode::None) return false;

  // An eraser stroke that reaches the selected part drags the part instead,
  // and gives back what it erased.
  if (Pressed.PointerMode == TPointerMode::Eraser && SelectedPart() && !IsOnQuickButton(x, y) && IsOnSelectedPart(x, y, 24)) {
    PartDrag.Press(sample, BoardPart, Faces, Faces);
    RestoreDrawSnapshot();
    SetButtonDown(ToolButtonCode::Eraser, 0);
  }
  if (IsPartDragMode(Pressed.PointerMode))
    PartDrag.Move(sample);
  else if (IsButtonMode(Pressed.PointerMode))
    Bar.Move(sample);
  // A move can turn the press into a drag: the stroke goes on only in a
  // stroke's mode, and a tool plane with its brush plane.
  if (IsStrokeMode(Pressed.PointerMode)) {
    // A bar stamp that turned starts the stroke again from its press.
    if (Stroke.Move(sample)) {
      const std::int32_t px = ClampToInt(Pressed.PressPoint.x), py = ClampToInt(Pressed.PressPoint.y);
      Pressed.StrokeBounds = {px, py, px, py};
    }
  } else if (!BrushTarget.empty() || Pressed.PointerMode == TPointerMode::Magnifier) {
    // A pan of the zoomed view takes effect at the next idle pass.
    if (const std::optional<TRect> view = ToolPlane.Move(sample)) {
      PendingViewRect = *view;
      ViewMovePending = true;
      InvalidateBoardRect(FrontImage->Bounds);
    }
  }

  const TRect& s = Pressed.StrokeBounds;
  if ((s.left + 8 < x && x < Pressed.PressPoint.x) || (Pressed.PressPoint.x < x && x < s.right - 8) ||
      (s.top + 8 < y && y < Pressed.PressPoint.y) || (Pressed.PressPoint.y < y && y < s.bottom - 8))
    Pressed.NoTurnBack = false;
  const std::int32_t ix = ClampToInt(x), iy = ClampToInt(y);
  Pressed.StrokeBounds = {std::min(s.left, ix), std::min(s.top, iy), std::max(s.right, ix), std::max(s.bottom, iy)};
  return true;
}

void TTmExeDM::ResumePartDrag() { PartDrag.Resume(BoardPart, Faces, Faces); }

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
  const bool erase = Pressed.PointerMode == TPointerMode::Eraser;
  if (DrawingReportHolds > 0 && BoardPart)
    WaitingDrawingReports.push_back({BoardPart, BoardPart->CurPage, rect, erase});
  else
    ReportDrawingChange(&rect, erase);
  return true;
}

void TTmExeDM::EndDrawingReportHold() {
  if (DrawingReportHolds > 0) --DrawingReportHolds;
  if (DrawingReportHolds > 0) return;
  try {
    ReportWaitingDrawingChanges();
  } catch (...) {
    // The hold ends in a destructor: a report the hub could not take is
    // lost, as it would have been had it been made at once.
    WaitingDrawingReports.clear();
  }
}

TDrawingReportHold::~TDrawingReportHold() {
  // An engine that went while the hold lasted has nothing waiting.
  if (Engine && Engine == TmExeDM) Engine->EndDrawingReportHold();
}

void TTmExeDM::ReportWaitingDrawingChanges() {
  if (WaitingDrawingReports.empty() || !CommToBLinkF) {
    WaitingDrawingReports.clear();
    return;
  }
  // Taken out first: a listener that reports a drawing change of its own
  // finds the list empty.
  std::vector<TWaitingDrawingReport> waiting;
  waiting.swap(WaitingDrawingReports);
  for (const TWaitingDrawingReport& report : waiting) {
    // Kept back for one event at most; a board closed meanwhile hears of
    // nothing.
    if (report.Board != BoardPart) continue;
    StrokeRect = UniteRects(StrokeRect, report.Rect);
    CommToBLinkF->NotifyDrawingChange(report.Page, &report.Rect, nullptr, report.Erase);
  }
  // The list keeps its memory for the next stroke.
  waiting.clear();
  if (WaitingDrawingReports.empty()) WaitingDrawingReports.swap(waiting);
}

// ---- Page turns ----

void TTmExeDM::PostPendingGesture(bool forced) {
  if (Pressed.PointerMode != TPointerMode::PageTurn) return;
  Pressed.PointerMode = TPointerMode::None;
  EngineCommandQueue().PostCommand(nullptr, forced ? 1 : 0, PostedCode(TCommandPoster::SwipeEnded));
}

void TTmExeDM::CancelPageNumberDrag() { Bar.CancelPageNumberDrag(Faces, Faces); }

void TTmExeDM::TurnPageBySwipe(bool forced) {
  if (!BoardPart) return;
  const double s = PageTurn.PosAtPress, t = PageTurn.DragPos;
  const bool whole = s == std::floor(s);
  double target = s;
  const bool stay = forced || (whole && std::abs(t - s) < 0.05) || (!whole && t == s);
  if (!stay) {
    if (PageTurn.Direction == 1)
      target = std::ceil(t);
    else if (PageTurn.Direction == 2)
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
  PageTurn.Direction = -1;
  if (CommToBLinkF) CommToBLinkF->NotifyChange(BoardPart, TChangeCode::PagePos, nullptr, s, -1);
  BoardPart->SetChangeFlags(BoardPart->ChangeFlags | kChangedAll);
  if (FrontImage) InvalidateBoardRect(FrontImage->Bounds);
  if (WindowState().ListBoardMode()) BoardPresenter().RebuildListPage();
  if (stay || BoardPart->PagePos == s) ShowPageQuickButtons();
}

void TTmExeDM::ShowPageQuickButtons() {
  ShowQuickButtons(TQuickKind::Page, Pressed.ReleasePoint.x, Pressed.ReleasePoint.y);
  if (BoardPart) BoardPart->SetChangeFlags(BoardPart->ChangeFlags | kChangedAll);
}
