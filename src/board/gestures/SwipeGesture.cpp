// The arrow's page-turn swipe.
#include "board/gestures/SwipeGesture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "script/PointerState.h"
#include "script/RunPointer.h"
#include "script/RunSelection.h"

namespace {

// Squared distance, truncated as the thresholds compare it.
std::int64_t SquaredDistance(double dx, double dy) { return static_cast<std::int64_t>(dx * dx + dy * dy); }

// A board-sized double as an int32 without undefined conversion.
std::int32_t ClampToInt(double v) { return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9)); }

}  // namespace

void TSwipeGesture::Press(const TPenSample&) {
  PageTurnDirection = -1;
  SwipeState = 0;
  SwipeExtents = {};
}

void TSwipeGesture::Move(const TPenSample& sample) {
  TTmExeDM& e = Engine;
  const double x = sample.X, y = sample.Y;
  if (e.PointerMode == TPointerMode::PageTurn) {
    // Back past its start, the turn is given back.
    const bool back = (PageTurnDirection == 2 && x < PageTurnStart.x - 4) ||
                      (PageTurnDirection == 1 && x > PageTurnStart.x + 4);
    if (back) {
      e.WindowCursor.clear();
      SwipeState = 1;
      e.PointerMode = TPointerMode::None;
      if (PageDragPos != PagePosAtPress && e.BoardPart) {
        e.BoardPart->SetPagePosition(PagePosAtPress);
        e.InvalidateBoardRect(e.FrontImage->Bounds);
      } else if (TObj* selected = SelectedPart()) {
        selected->SetChangeFlags(selected->ChangeFlags | kChangedAll);
      }
    }
  }
  const ToolButtonCode tool = e.CurrentTool;
  if (e.PointerMode == TPointerMode::None && (tool == ToolButtonCode::Arrow || tool == ToolButtonCode::Scissors))
    Track(sample);
  if (e.PointerMode == TPointerMode::PageTurn) Follow(x, y);
}

// A drag of a third of the board width within 33.75 degrees of the
// horizontal starts a page turn.
void TSwipeGesture::Track(const TPenSample& sample) {
  TTmExeDM& e = Engine;
  const double x = sample.X, y = sample.Y, dx = x - e.PressPoint.x, dy = y - e.PressPoint.y;
  const int c = e.BoardWidth / 3;
  // A part the run engine holds is being moved or sized by its frame: the
  // arrow leaves it alone.
  const bool held = RunPointer().ActivePointer()->DragTarget.Get() != nullptr;
  if (SelectedPart() && !held && !e.IsOnQuickButton(x, y) && e.IsOnSelectedPart(x, y, 24)) {
    e.PartDrag.Press(sample);
    SwipeState = 1;
  }
  if (!e.ArrowDragPaging) SwipeState = 1;
  const int idx = ClampToInt(dx), idy = ClampToInt(dy);
  SwipeExtents = {std::min(SwipeExtents[0], idx), std::max(SwipeExtents[1], idx), std::min(SwipeExtents[2], idy),
                  std::max(SwipeExtents[3], idy)};
  const auto& ext = SwipeExtents;
  if ((ext[0] < -8 && idx > ext[0] + 8) || (ext[1] > 8 && idx < ext[1] - 8) || (ext[2] < -8 && idy > ext[2] + 8) ||
      (ext[3] > 8 && idy < ext[3] - 8))
    SwipeState = 1;
  if (std::abs(dy) > std::abs(dx) && std::abs(dy) > c / 2) SwipeState = 1;

  const std::int64_t d2 = SquaredDistance(dx, dy);
  const std::int64_t c2 = std::int64_t{c} * c;
  const bool recognised = SwipeState == 2 || SwipeState == 3;
  if (d2 < c2) {
    if (recognised && d2 < std::int64_t{c - 4} * (c - 4)) {
      SwipeState = 1;
      e.WindowCursor.clear();
    }
  } else if (e.IsZoomed()) {
    if (recognised) {
      SwipeState = 1;
      e.WindowCursor.clear();
    }
  } else if (e.ArrowDragPaging) {
    const double pi = std::numbers::pi;
    const int sector = static_cast<int>((std::atan2(dy, dx) + pi + pi / 16) * 8 / pi) % 16;
    int candidate = 0;
    if (sector == 15 || sector == 0 || sector == 1) candidate = 2;
    if (sector == 7 || sector == 8 || sector == 9) candidate = 3;
    if (candidate != 0) {
      if (SwipeState == 0) {
        SwipeState = candidate;
        e.WindowCursor = "CURDROFF";
      } else if ((SwipeState == 2 || SwipeState == 3) && SwipeState != candidate)
        SwipeState = 1;
    }
  }
  if (SwipeState == 0) e.LastPoint = e.WindowToBoard(x, y);
  if (SwipeState == 2 || SwipeState == 3) e.BeginPageTurnDrag(ClampToInt(x), ClampToInt(y));
}

void TSwipeGesture::Follow(double x, double y) {
  TTmExeDM& e = Engine;
  if (!e.BoardPart || e.BoardWidth <= 0 || e.BoardHeight <= 0) return;
  const double s = PagePosAtPress;
  const double w = e.BoardWidth, h = e.BoardHeight;
  const double ox = x - PageTurnStart.x, oy = y - PageTurnStart.y;
  double pos = s;
  if ((PageTurnDirection == 2 && ox > 0) || (PageTurnDirection == 1 && ox < 0))
    pos = s - 2 * ox / w;
  else if (PageTurnDirection != 1 && PageTurnDirection != 2)
    pos = s + 2 * std::sqrt(ox * ox + oy * oy) / std::sqrt(w * w + h * h);
  pos = std::min(std::max({pos, 0.0, std::trunc(s) - 1}), s + 1 - 1e-10);
  if (pos != PageDragPos) {
    PageDragPos = pos;
    e.InvalidateBoardRect(e.FrontImage->Bounds);
  }
}

bool TSwipeGesture::GivenBack() const {
  return Engine.ArrowDragPaging && SwipeState == 1 && (PageTurnDirection == 1 || PageTurnDirection == 2) &&
         Engine.PointerMode == TPointerMode::None;
}

void TSwipeGesture::Release(const TPenSample&) {
  if (GivenBack())
    Engine.ShowPageQuickButtons();
  else if (Engine.PointerMode == TPointerMode::PageTurn)
    Engine.PostPendingGesture(false);
}
