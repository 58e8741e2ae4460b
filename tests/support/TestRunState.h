#pragma once

#include "model/RunState.h"

// The run state that tests without a run engine set by hand.
struct TTestRunState final : TRunState {
  bool InProgress = false;
  bool Live = false;
  bool IsRunInProgress() const override { return InProgress; }
  bool IsRunLive() const override { return Live; }
};

// The tests' run state, registered again on every call, so that it answers
// even after a run engine of another test came and went. Never freed:
// statics freed at exit may still ask.
inline TTestRunState& TestRunState() {
  static TTestRunState* const state = new TTestRunState;
  SetRunState(state);
  return *state;
}
