#pragma once

#include <QTimer>

// The 10 ms timer of the main loop: ticks the run engine while its loop is
// switched on. Beside it the 100 ms timer of the sound modules, which keeps
// sound going while the main loop waits (a modal dialog).
class TRunLoopTimer {
 public:
  TRunLoopTimer();
  TRunLoopTimer(const TRunLoopTimer&) = delete;
  TRunLoopTimer& operator=(const TRunLoopTimer&) = delete;

 private:
  QTimer Timer;
  QTimer MediaTimer;
};
