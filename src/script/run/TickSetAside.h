#pragma once

// While it lives, the run loop's tick counts as not under way: what a modal
// form runs from inside a tick is not the tick's own work. A tick that was
// under way is so again when it goes.
class TTickSetAside {
 public:
  TTickSetAside();
  ~TTickSetAside();
  TTickSetAside(const TTickSetAside&) = delete;
  TTickSetAside& operator=(const TTickSetAside&) = delete;

  // The run loop's tick is under way (false without a run engine).
  static bool InTick();

 private:
  bool WasInTick;
};
