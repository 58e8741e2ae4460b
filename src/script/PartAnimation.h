#pragma once

class TObj;

// The run engine's page animations and page moves of parts, and the page
// turns it hears of.
class TPartAnimation {
 public:
  virtual ~TPartAnimation() = default;
  // loops -1: the part's repeat count; wait -1: a random wait.
  virtual void StartPartAnimation(TObj* part, int loops, int wait, TObj* source) = 0;
  virtual void StopPartAnimation(TObj* part, TObj* source) = 0;
  // After @Set changed the part's animation switches.
  virtual void StartOrStopAnimation(TObj* part, TObj* source) = 0;
  // A scripted page move toward the position (at once outside a run).
  virtual void SetTargetPage(TObj* part, double target) = 0;
  virtual void StopPageMove(TObj* part) = 0;
  // The next-page (direction 1 or more) or previous-page action.
  virtual void StepPartPage(TObj* part, int direction, TObj* source) = 0;
  // The part turned from oldPage to another page.
  virtual void ChangePartPage(TObj* part, int oldPage) = 0;
};

// The run engine's part animation; while none exists, nothing moves.
TPartAnimation& PartAnimation();
