#pragma once

#include "app/qt/PacedTimer.h"

// The 10 ms timer of the main loop: ticks the run engine while its loop is
// switched on and something waits for a tick; an idle board's engine ticks
// once a second and within 10 ms of any event, and a board whose loop is off
// not at all.
// Beside it the 100 ms timer of the sound modules, which keeps sound going
// while the main loop waits (a modal dialog); it runs only while they play;
// and the 100 ms watchdog of the record parts' microphone, which runs while
// a board runs and what the microphone captures is kept.
// One tick of the main loop, when its loop is switched on.
void RunMainLoopTick();

class TRunLoopTimer {
 public:
  TRunLoopTimer();
  TRunLoopTimer(const TRunLoopTimer&) = delete;
  TRunLoopTimer& operator=(const TRunLoopTimer&) = delete;

  int CurrentInterval() const { return Timer.CurrentInterval(); }

 private:
  TPacedTimer Timer;
  TPacedTimer MediaTimer;
  TPacedTimer RecSoundTimer;
};
