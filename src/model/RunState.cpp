#include "model/RunState.h"

namespace {

// A plain pointer, so that a state registered while the program's statics
// are made finds it ready.
const TRunState* Registered = nullptr;

}  // namespace

const TRunState* SetRunState(const TRunState* state) {
  const TRunState* previous = Registered;
  Registered = state;
  return previous;
}

bool RunInProgress() { return Registered && Registered->IsRunInProgress(); }

bool RunLive() { return Registered && Registered->IsRunLive(); }
