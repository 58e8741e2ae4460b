#pragma once

#include <array>

#include "board/gestures/Gesture.h"
#include "core/Geometry.h"

class TTmExeDM;

// The arrow's page-turn swipe: a sideways drag of a third of the board
// recognised as a swipe, the neighbouring page sliding in while the pointer
// moves, the turn given back when the pointer comes back past its start,
// and the turn posted (or the page quick buttons opened) at the release.
class TSwipeGesture : public TGesture {
 public:
  explicit TSwipeGesture(TTmExeDM& engine) : Engine(engine) {}

  void Press(const TPenSample& sample) override;
  // Only moves of a primary press (dx, dy from the press point).
  void Move(const TPenSample& sample) override;
  // A turn that had begun and was given back opens the page quick buttons;
  // a turn still going is posted to finish from the command queue.
  void Release(const TPenSample& sample) override;
  // The pointer gave back a turn that had begun.
  bool GivenBack() const;

  // 0 undecided, 1 no swipe, 2 leftward (next page), 3 rightward.
  int SwipeState = 0;
  // Least and greatest dx, least and greatest dy from the press.
  std::array<int, 4> SwipeExtents{};
  // The turn's direction once it began (1 next page, 2 previous page; -1
  // none), where it began, and the board's page position at the press and
  // as the drag shows it.
  int PageTurnDirection = -1;
  TIntPoint PageTurnStart;
  double PagePosAtPress = 0;
  double PageDragPos = 0;

 private:
  // Recognises the swipe while nothing else took the press.
  void Track(const TPenSample& sample);
  // The page position the turn shows for the pointer.
  void Follow(double x, double y);

  TTmExeDM& Engine;
};
