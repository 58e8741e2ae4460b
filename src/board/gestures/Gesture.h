#pragma once

#include "board/PenSample.h"

// One family of the board tools' gestures: what a press starts, every move
// carries on and the release ends, each step given the pointer's sample.
// The engine's pointer entry points forward to the gesture its pointer mode
// selects; each gesture keeps the state only it needs.
class TGesture {
 public:
  virtual ~TGesture() = default;
  virtual void Press(const TPenSample& sample) = 0;
  virtual void Move(const TPenSample& sample) = 0;
  virtual void Release(const TPenSample& sample) = 0;
};
