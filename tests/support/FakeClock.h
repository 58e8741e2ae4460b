#pragma once

#include <vector>

// Installs a clock that stands still until the test moves it, and a sleeper
// that only notes the pauses asked for; the system clock and the real pause
// come back when the object goes.
class TFakeClock {
 public:
  explicit TFakeClock(int start = 36000000);
  ~TFakeClock();
  TFakeClock(const TFakeClock&) = delete;
  TFakeClock& operator=(const TFakeClock&) = delete;

  void Set(int millisecondOfDay) { now_ = millisecondOfDay; }
  // Moves forward and wraps at midnight, as the real clock does.
  void Advance(int ms);
  int Now() const { return now_; }

  // The pauses asked for, in milliseconds, oldest first.
  std::vector<int> Sleeps;

 private:
  int now_;
};
