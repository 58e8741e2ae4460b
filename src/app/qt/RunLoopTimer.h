#pragma once

#include "app/qt/PacedTimer.h"

// One tick of the main loop, when its loop is switched on.
void RunMainLoopTick();

// The 10 ms timer of the main loop: ticks the run engine while its loop is
// switched on and something waits for a tick; an idle board's engine ticks
// only after an event (its step clock counts the quiet stretch at once), and
// a board whose loop is off not at all.
// Beside it the sound's own timers, each running only while it has work:
// the mixer's 10 ms timer, which keeps the playing sounds mixed ahead of the
// output; the 100 ms timer of the sound modules (the MIDI player follows its
// part); and the 100 ms timer of the record parts' microphone, which takes
// what it captured while a board runs.

class TRunLoopTimer {
 public:
  TRunLoopTimer();
  TRunLoopTimer(const TRunLoopTimer&) = delete;
  TRunLoopTimer& operator=(const TRunLoopTimer&) = delete;

  int CurrentInterval() const { return Timer.CurrentInterval(); }

 private:
  TPacedTimer Timer;
  TPacedTimer MixerTimer;
  TPacedTimer MediaTimer;
  TPacedTimer RecSoundTimer;
};
