#pragma once

#include <QTimer>

// The 10 ms timer of the main loop: ticks the run engine while its loop is
// switched on.
class TRunLoopTimer {
 public:
  TRunLoopTimer();
  TRunLoopTimer(const TRunLoopTimer&) = delete;
  TRunLoopTimer& operator=(const TRunLoopTimer&) = delete;

 private:
  QTimer Timer;
};
