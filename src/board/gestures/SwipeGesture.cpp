// The arrow's page-turn swipe.
#include "board/gestures/SwipeGesture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "board/gestures/PageTurn.h"
#include "board/gestures/PressRecord.h"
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

// Only the pointers are kept: Move and Release read the board's turn, the press record and the
// host through them, and Move does nothing while Host is still null. A Direction of -1 is neither
// 1 nor 2, so Follow takes its radial path and Release cannot report a given-back turn until a
// turn has begun.
void TSwipeGesture::Press(const TPenSample&, TPageTurn& turn, TPressRecord& press, TSwipeHost& host) {
  Turn = &turn;
  Pressed = &press;
  Host = &host;
  turn.Direction = -1;
  SwipeState = 0;
  SwipeExtents = {};
}

void TSwipeGesture::Move(const TPenSample& sample) {
  if (!Host) return;
  TPageTurn& turn = *Turn;
  const double x = sample.X, y = sample.Y;
  if (Pressed->Mode() == TPointerMode::PageTurn) {
    // Back past its start, the turn is given back.
    const bool back = (turn.Direction == 2 && x < turn.Start.x - 4) || (turn.Direction == 1 && x > turn.Start.x + 4);
    if (back) {
      Host->SetCursor("");
      // State 1 stops Track from recognising a second swipe in this press, and mode None is what
      // lets Release return true.
      SwipeState = 1;
      Pressed->SetMode(TPointerMode::None);
      // A turn that moved the page position takes it back to where it was at the press; otherwise
      // the selected part is marked with every change flag.
      if (turn.DragPos != turn.PosAtPress)
        Host->ShowPagePosition(turn.PosAtPress);
      else if (TObj* selected = SelectedPart())
        selected->SetChangeFlags(selected->ChangeFlags | kChangedAll);
    }
  }
  // The give-back above can reset the mode to None, so Track already runs in the same move.
  const ToolButtonCode tool = Host->CurrentTool();
  if (Pressed->Mode() == TPointerMode::None && (tool == ToolButtonCode::Arrow || tool == ToolButtonCode::Scissors))
    Track(sample);
  // Checked again after Track, so a turn that BeginPageTurn has just started already follows this
  // sample.
  if (Pressed->Mode() == TPointerMode::PageTurn) Follow(x, y);
}

// A drag of a third of the board width within 33.75 degrees of the
// horizontal starts a page turn.
void TSwipeGesture::Track(const TPenSample& sample) {
  const TPointD pressed = Pressed->PressPoint();
  const double x = sample.X, y = sample.Y, dx = x - pressed.x, dy = y - pressed.y;
  const TLayerMapping map = Host->Mapping();
  // For a board 900 wide, c is 300: the swipe needs 300 pixels of drag, and a vertical drag is
  // ruled out past 150.
  const int c = map.BoardWidth / 3;
  const bool paging = Host->DragTurnsPages();
  // A part the run engine holds is being moved or sized by its frame: the
  // arrow leaves it alone.
  const bool held = RunPointer().ActivePointer()->DragTarget.Get() != nullptr;
  // A press on the selected part, away from a quick button, drags the part instead and rules out
  // the swipe.
  if (SelectedPart() && !held && !Host->IsOnQuickButton(x, y) && Host->IsOnSelectedPart(x, y, 24)) {
    Host->DragSelectedPart(sample);
    SwipeState = 1;
  }
  if (!paging) SwipeState = 1;
  const int idx = ClampToInt(dx), idy = ClampToInt(dy);
  SwipeExtents = {std::min(SwipeExtents[0], idx), std::max(SwipeExtents[1], idx), std::min(SwipeExtents[2], idy),
                  std::max(SwipeExtents[3], idy)};
  const auto& ext = SwipeExtents;
  // A turn back of more than 8 pixels on either axis, after going past 8, rules the swipe out. For
  // example, dx reaching -20 and then coming back to -11 gives -11 > -12.
  if ((ext[0] < -8 && idx > ext[0] + 8) || (ext[1] > 8 && idx < ext[1] - 8) || (ext[2] < -8 && idy > ext[2] + 8) ||
      (ext[3] > 8 && idy < ext[3] - 8))
    SwipeState = 1;
  if (std::abs(dy) > std::abs(dx) && std::abs(dy) > c / 2) SwipeState = 1;

  const std::int64_t d2 = SquaredDistance(dx, dy);
  const std::int64_t c2 = std::int64_t{c} * c;
  const bool recognised = SwipeState == 2 || SwipeState == 3;
  // Below the distance c, a swipe already recognised is dropped only under c - 4, a 4-pixel band.
  // With c 300, the swipe starts at 300 and is dropped below 296.
  if (d2 < c2) {
    if (recognised && d2 < std::int64_t{c - 4} * (c - 4)) {
      SwipeState = 1;
      Host->SetCursor("");
    }
  } else if (map.IsZoomed()) {
    if (recognised) {
      SwipeState = 1;
      Host->SetCursor("");
    }
  } else if (paging) {
    const double pi = std::numbers::pi;
    // The angle, shifted into 0..2π and by half a sector, falls into one of 16 sectors of 22.5
    // degrees. For dx -300 and dy 0, (π + π + π/16)·8/π = 16.5 gives sector 0 (leftward). For dx
    // 300 and dy 0, 8.5 gives sector 8 (rightward).
    const int sector = static_cast<int>((std::atan2(dy, dx) + pi + pi / 16) * 8 / pi) % 16;
    int candidate = 0;
    if (sector == 15 || sector == 0 || sector == 1) candidate = 2;
    if (sector == 7 || sector == 8 || sector == 9) candidate = 3;
    if (candidate != 0) {
      // Only an undecided swipe takes a direction; a swipe that changes direction is dropped.
      if (SwipeState == 0) {
        SwipeState = candidate;
        Host->SetCursor("CURDROFF");
      } else if ((SwipeState == 2 || SwipeState == 3) && SwipeState != candidate)
        SwipeState = 1;
    }
  }
  // A leftward swipe brings the next page, a rightward one the previous.
  if (SwipeState == 2 || SwipeState == 3) Host->BeginPageTurn(ClampToInt(x), ClampToInt(y), SwipeState == 3 ? 2 : 1);
}

void TSwipeGesture::Follow(double x, double y) {
  const TLayerMapping map = Host->Mapping();
  // Guards the divisions by the board's size below.
  if (map.BoardWidth <= 0 || map.BoardHeight <= 0) return;
  TPageTurn& turn = *Turn;
  const double s = turn.PosAtPress;
  const double w = map.BoardWidth, h = map.BoardHeight;
  const double ox = x - turn.Start.x, oy = y - turn.Start.y;
  double pos = s;
  // Moving back the way the turn goes shifts the position by twice the drag over the board width.
  // For example, with w 900 and ox -225 under Direction 1, pos is s + 0.5.
  if ((turn.Direction == 2 && ox > 0) || (turn.Direction == 1 && ox < 0))
    pos = s - 2 * ox / w;
  else if (turn.Direction != 1 && turn.Direction != 2)
    pos = s + 2 * std::sqrt(ox * ox + oy * oy) / std::sqrt(w * w + h * h);
  // Held between trunc(s) - 1 (and not below 0) and just under s + 1. For example, s 3 and pos 4.2
  // give 3.9999999999.
  pos = std::min(std::max({pos, 0.0, std::trunc(s) - 1}), s + 1 - 1e-10);
  // The board repaints only when the position actually changes.
  if (pos != turn.DragPos) {
    turn.DragPos = pos;
    Host->RepaintBoard();
  }
}

bool TSwipeGesture::Release() const {
  if (!Host) return false;
  // True only once the drag has ruled out or given back the swipe, a direction of 1 or 2 is set,
  // and the press is no longer a page turn.
  return Host->DragTurnsPages() && SwipeState == 1 && (Turn->Direction == 1 || Turn->Direction == 2) &&
         Pressed->Mode() == TPointerMode::None;
}
