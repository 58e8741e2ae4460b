#pragma once

// Whether a board run is going on. The run engine above owns the state and
// registers itself here; the part tree, the renderers and the savers only
// read it.
class TRunState {
 public:
  virtual ~TRunState() = default;
  // From the start of a board run to its end.
  virtual bool IsRunInProgress() const = 0;
  // While a run takes pointer input: from the start of a run until it
  // begins to stop.
  virtual bool IsRunLive() const = 0;
};

// Registers the run state; none puts back a process without runs. Answers
// the one registered before.
const TRunState* SetRunState(const TRunState* state);

// The registered state's answers; false while none is registered.
bool RunInProgress();
bool RunLive();
