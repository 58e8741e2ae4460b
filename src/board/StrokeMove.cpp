// The pointer move on the board: pen and eraser segments into the page
// drawing, the arrow's page swipe and page turn, held bar buttons, the pan of
// a zoomed view, and the drop pen's ink model.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "journal/CommToBLink.h"
#include "journal/UndoHistory.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"

namespace {

bool BoardEdited() { return WindowState().EditorMode() && EditToolsOn; }

TObj* SelectedPart() { return SimMainF ? SimMainF->SelectedPart : nullptr; }

// Squared distance, truncated as the thresholds compare it.
std::int64_t SquaredDistance(double dx, double dy) { return static_cast<std::int64_t>(dx * dx + dy * dy); }

// A board-sized double as an int32 without undefined conversion.
std::int32_t ClampToInt(double v) { return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9)); }

bool Contains(const TRect& outer, const TRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Overlaps(const TRect& a, const TRect& b) { return !IntersectRects(a, b).IsEmpty(); }

// Cuts the segment a-b to the rectangle (Liang-Barsky); false when none of it
// lies inside.
bool ClipSegment(TTmExeDM::TPointD& a, TTmExeDM::TPointD& b, double left, double top, double right,
                 double bottom) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - left, right - a.x, a.y - top, bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const TTmExeDM::TPointD start = a;
  a = {start.x + t0 * dx, start.y + t0 * dy};
  b = {start.x + t1 * dx, start.y + t1 * dy};
  return true;
}

}  // namespace

bool TTmExeDM::PointerMove(double x, double y, int buttons, TObj* part) {
  if (!BoardEdited() || !FrontImage || FunctionKeyPress || !SanePointerPosition(x, y)) return false;
  // The quick buttons go when the pointer leaves them with no press.
  if (QuickButtons.Kind != TQuickKind::None && QuickButtons.Kind != TQuickKind::Dialog && buttons == 0) {
    const TRect& h = QuickButtons.HoverArea;
    if (!(x >= h.left && x < h.right && y >= h.top && y < h.bottom)) HideQuickButtons();
  }
  if (CurrentTool == ToolButtonCode::Scissors && SelectedPart()) return false;

  const ToolButtonCode tool = CurrentTool;
  if (IsPenSlot(tool)) {
    const TPenKind kind = CurrentPenKind();
    const double w0 = PenWidth(tool) * 1.5;
    bool widthSet = false;
    double w = 0;
    if (buttons != 0 && BrushWidth != -1) {
      if (kind == TPenKind::Pen && PressureSign >= 0 && StylusPressure != -1) {
        w = StylusPressure * w0 / 4096;
        widthSet = true;
      } else if (kind == TPenKind::Drop) {
        if (PressureSign >= 0 && StylusPressure != -1) {
          w = StylusPressure * w0 / 4096;
        } else {
          UpdateInkDynamics(static_cast<int>(x), static_cast<int>(y), static_cast<std::uint32_t>(MillisecondsOfDay()),
                            static_cast<int>(w0));
          w = InkEnergy * w0 / 4096;
        }
        widthSet = true;
      }
    }
    if (widthSet) {
      SetBrushWidth(w);
      StrokeWidthFrom = StrokeWidthTo;
      StrokeWidthTo = w;
    } else {
      StrokeWidthFrom = StrokeWidthTo = 0;
    }
  } else {
    StrokeWidthFrom = StrokeWidthTo = 0;
  }

  PressState = buttons;
  LastPointerPos = {x, y};
  PointerPart = part;
  const double dx = x - PressPoint.x, dy = y - PressPoint.y;

  if (PressState == 1 && !FigureInProgress) {
    const std::int64_t d2 = SquaredDistance(dx, dy);
    if (d2 >= 1024) Moved = true;
    if (d2 >= 4096) MovedFar = true;

    if (PointerMode == TPointerMode::PageTurn) {
      const bool back = (PageTurnDirection == 2 && x < PageTurnStart.x - 4) ||
                        (PageTurnDirection == 1 && x > PageTurnStart.x + 4);
      if (back) {
        WindowCursor.clear();
        SwipeState = 1;
        PointerMode = TPointerMode::None;
        if (PageDragPos != PagePosAtPress && BoardPart) {
          BoardPart->SetPagePosition(PagePosAtPress);
          InvalidateBoardRect(FrontImage->Bounds);
        } else if (TObj* selected = SelectedPart()) {
          selected->SetChangeFlags(selected->ChangeFlags | kChangedAll);
        }
      }
    }
    if (PointerMode == TPointerMode::None && (tool == ToolButtonCode::Arrow || tool == ToolButtonCode::Scissors))
      TrackSwipe(x, y, dx, dy);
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
    case TPointerMode::PageTurn:
      FollowPageTurn(x, y);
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
    DrawStrokeSegment(x, y, dx, dy);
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

// The arrow's swipe: a drag of a third of the board width within 33.75
// degrees of the horizontal starts a page turn.
void TTmExeDM::TrackSwipe(double x, double y, double dx, double dy) {
  const int c = BoardWidth / 3;
  // A part the run engine holds is being moved or sized by its frame: the
  // arrow leaves it alone.
  const bool held = SimMainF && SimMainF->ActivePointer()->DragTarget;
  if (SelectedPart() && !held && !IsOnQuickButton(x, y) && IsOnSelectedPart(x, y, 24)) {
    PointerMode = TPointerMode::PartDrag;
    WindowCursor = "CURDEFDLG";
    SwipeState = 1;
  }
  if (!ArrowDragPaging) SwipeState = 1;
  const int idx = ClampToInt(dx), idy = ClampToInt(dy);
  SwipeExtents = {std::min(SwipeExtents[0], idx), std::max(SwipeExtents[1], idx), std::min(SwipeExtents[2], idy),
                  std::max(SwipeExtents[3], idy)};
  const auto& e = SwipeExtents;
  if ((e[0] < -8 && idx > e[0] + 8) || (e[1] > 8 && idx < e[1] - 8) || (e[2] < -8 && idy > e[2] + 8) ||
      (e[3] > 8 && idy < e[3] - 8))
    SwipeState = 1;
  if (std::abs(dy) > std::abs(dx) && std::abs(dy) > c / 2) SwipeState = 1;

  const std::int64_t d2 = SquaredDistance(dx, dy);
  const std::int64_t c2 = std::int64_t{c} * c;
  const bool recognised = SwipeState == 2 || SwipeState == 3;
  if (d2 < c2) {
    if (recognised && d2 < std::int64_t{c - 4} * (c - 4)) {
      SwipeState = 1;
      WindowCursor.clear();
    }
  } else if (IsZoomed()) {
    if (recognised) {
      SwipeState = 1;
      WindowCursor.clear();
    }
  } else if (ArrowDragPaging) {
    const double pi = std::numbers::pi;
    const int sector = static_cast<int>((std::atan2(dy, dx) + pi + pi / 16) * 8 / pi) % 16;
    int candidate = 0;
    if (sector == 15 || sector == 0 || sector == 1) candidate = 2;
    if (sector == 7 || sector == 8 || sector == 9) candidate = 3;
    if (candidate != 0) {
      if (SwipeState == 0) {
        SwipeState = candidate;
        WindowCursor = "CURDROFF";
      } else if ((SwipeState == 2 || SwipeState == 3) && SwipeState != candidate)
        SwipeState = 1;
    }
  }
  if (SwipeState == 0) LastPoint = WindowToBoard(x, y);
  if (SwipeState == 2 || SwipeState == 3)
    BeginPageTurnDrag(ClampToInt(x), ClampToInt(y));
}

void TTmExeDM::FollowPageTurn(double x, double y) {
  if (!BoardPart || BoardWidth <= 0 || BoardHeight <= 0) return;
  const double s = PagePosAtPress;
  const double w = BoardWidth, h = BoardHeight;
  const double ox = x - PageTurnStart.x, oy = y - PageTurnStart.y;
  double pos = s;
  if ((PageTurnDirection == 2 && ox > 0) || (PageTurnDirection == 1 && ox < 0))
    pos = s - 2 * ox / w;
  else if (PageTurnDirection != 1 && PageTurnDirection != 2)
    pos = s + 2 * std::sqrt(ox * ox + oy * oy) / std::sqrt(w * w + h * h);
  pos = std::min(std::max({pos, 0.0, std::trunc(s) - 1}), s + 1 - 1e-10);
  if (pos != PageDragPos) {
    PageDragPos = pos;
    InvalidateBoardRect(FrontImage->Bounds);
  }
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

// One segment of a pen, eraser or tool stroke from LastPoint to the pointer.
void TTmExeDM::DrawStrokeSegment(double x, double y, double dx, double dy) {
  if (!DrawBuffer || DrawWidth <= 0 || DrawHeight <= 0 || BoardWidth <= 0 || BoardHeight <= 0) return;
  TPointD b = WindowToBoard(x, y);

  if (UsesAreaStamp()) {
    const bool vertical = std::abs(std::trunc(dx)) < std::abs(std::trunc(dy));
    if (vertical != (ChiselHorizontal != 0)) {
      ChiselHorizontal = vertical;
      RevertToDrawSnapshot();
      std::fill(StrokeMask.begin(), StrokeMask.end(), std::uint8_t{0});
      LastPoint = WindowToBoard(PressPoint.x, PressPoint.y);
      const std::int32_t px = ClampToInt(PressPoint.x), py = ClampToInt(PressPoint.y);
      StrokeBounds = {px, py, px, py};
    }
    if (ChiselHorizontal)
      b.x = LastPoint.x;
    else
      b.y = LastPoint.y;
  }

  DrawingChanged = 1;
  const TPointD p = BoardToPlane(b), l = BoardToPlane(LastPoint);
  // Only the part of the segment near the plane can draw: clipped there, its
  // half-pixel coordinates stay small.
  TPointD from = l, to = p;
  const double reach = std::max(BrushBox, 0) + 2.0;
  if (ClipSegment(from, to, -reach, -reach, DrawWidth + reach, DrawHeight + reach))
    DrawPenLine(static_cast<std::int32_t>(std::trunc(2 * from.x)), static_cast<std::int32_t>(std::trunc(2 * from.y)),
                static_cast<std::int32_t>(std::trunc(2 * to.x)), static_cast<std::int32_t>(std::trunc(2 * to.y)));
  const double limit = 4.0 * std::max(DrawWidth, DrawHeight) + 64;
  if (IsPenMode(PointerMode)) {
    auto tenth = [limit](double v) { return static_cast<std::int32_t>(std::trunc(std::clamp(10 * v, -5 * limit, 5 * limit))); };
    StrokePoints.push_back(tenth(p.x));
    StrokePoints.push_back(tenth(p.y));
  }

  // The snapshot copies what changed since the last one: the segment in plane
  // pixels with the brush around it.
  const std::int32_t box = std::max(BrushBox, 0) + 1;
  const TRect planeSegment = IntersectRects(
      {ClampToInt(std::floor(std::min(l.x, p.x))) - box, ClampToInt(std::floor(std::min(l.y, p.y))) - box,
       ClampToInt(std::ceil(std::max(l.x, p.x))) + box + 1, ClampToInt(std::ceil(std::max(l.y, p.y))) + box + 1},
      {0, 0, DrawWidth, DrawHeight});
  SnapshotDirtyRect = UniteRects(SnapshotDirtyRect, planeSegment);

  const std::int64_t growX = std::int64_t{BrushBox} * BoardWidth / DrawWidth + 2;
  const std::int64_t growY = std::int64_t{BrushBox} * BoardHeight / DrawHeight + 2;
  TRect area{ClampToInt(std::min(LastPoint.x, b.x) - growX), ClampToInt(std::min(LastPoint.y, b.y) - growY),
             ClampToInt(std::max(LastPoint.x, b.x) + growX), ClampToInt(std::max(LastPoint.y, b.y) + growY)};
  area = IntersectRects(area, {0, 0, BoardWidth, BoardHeight});
  if (!area.IsEmpty()) {
    if (IsZoomed() && ViewRect.Width() > 0 && ViewRect.Height() > 0) {
      const double zx = static_cast<double>(FrontImage->Width) / ViewRect.Width();
      const double zy = static_cast<double>(FrontImage->Height) / ViewRect.Height();
      area = {ClampToInt((area.left - ViewRect.left) * zx), ClampToInt((area.top - ViewRect.top) * zy),
              ClampToInt((area.right - ViewRect.left) * zx), ClampToInt((area.bottom - ViewRect.top) * zy)};
    }
    InvalidateBoardRect(area);
    if (BrushTarget.empty()) CollectDrawingChange(area);
  }
  LastPoint = b;
}

// Merges a changed rectangle into the one waiting for the change hub: the
// hub hears about one merged rectangle per run step while segments overlap.
void TTmExeDM::CollectDrawingChange(const TRect& area) {
  const std::uint32_t step = SimMainF ? SimMainF->StepCount : 0;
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

// ---- The drop pen's ink ----

void TTmExeDM::ResetInkDynamics(int x, int y, std::uint32_t time) {
  InkEnergy = 0;
  InkLastPos = {x, y};
  InkVelocity = {};
  InkSpeed = 0;
  InkLastTime = time;
}

void TTmExeDM::UpdateInkDynamics(int x, int y, std::uint32_t time, int width) {
  const std::uint32_t dt = time - InkLastTime;
  const std::int64_t ddx = std::int64_t{x} - InkLastPos.x, ddy = std::int64_t{y} - InkLastPos.y;
  const std::int64_t d2 = ddx * ddx + ddy * ddy;
  if (dt < 10 || (dt < 25 && d2 < 256)) return;
  if (width < 1) width = 1;
  InkLastTime = time;
  InkEnergy = static_cast<int>(std::min<std::int64_t>(4096, InkEnergy + (std::int64_t{dt} * 50 / 1000) * 2048 / width));
  const std::int64_t idt = dt;
  InkVelocity.x = static_cast<int>((ddx * 250 / idt + InkVelocity.x) / 2);
  InkVelocity.y = static_cast<int>((ddy * 250 / idt + InkVelocity.y) / 2);
  InkLastPos = {x, y};
  if (d2 < 100) return;
  const std::int64_t dist = static_cast<std::int64_t>(std::sqrt(static_cast<double>(d2)));
  std::int64_t v = dist * 250 / idt;
  if ((v - InkSpeed) * width > dist * 10) v = InkSpeed + dist * 10 / width;
  const std::int64_t a = (InkSpeed + v) / 2;
  InkSpeed = static_cast<int>(v);
  const std::int64_t cap = std::max<std::int64_t>(0, 4096 - a * 4096 / 200);
  InkEnergy = static_cast<int>(std::min<std::int64_t>(InkEnergy, cap));
}

void TTmExeDM::RunInkTail(double x, double y, std::uint32_t time) {
  InkLastTime = time;
  if (InkEnergy <= 0 || !IsPenSlot(CurrentTool)) return;
  // A step that refills the energy would keep the tail going: it thins out
  // over at most 16 steps.
  for (int step = 0; step < 16 && InkEnergy > 0; ++step) {
    y += InkVelocity.y / 32;
    x += InkVelocity.x / 32;
    PointerMove(std::trunc(x), std::trunc(y), 1, nullptr);
    InkEnergy -= 256;
  }
}

// ---- Page turns ----

void TTmExeDM::PostPendingGesture(bool forced) {
  if (PointerMode != TPointerMode::PageTurn) return;
  PointerMode = TPointerMode::None;
  EngineCommandQueue().PostCommand(nullptr, forced ? 1 : 0, TCommandCode::TurnPageBySwipe);
}

void TTmExeDM::TurnPageBySwipe(bool forced) {
  if (!BoardPart) return;
  const double s = PagePosAtPress, t = PageDragPos;
  const bool whole = s == std::floor(s);
  double target = s;
  const bool stay = forced || (whole && std::abs(t - s) < 0.05) || (!whole && t == s);
  if (!stay) {
    if (PageTurnDirection == 1)
      target = std::ceil(t);
    else if (PageTurnDirection == 2)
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
  PageTurnDirection = -1;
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
  BrushWidth = PenWidth(CurrentTool);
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
