/*
 * Installs lambdas that read now_ as the clock and log each requested pause in Sleeps; the
 * destructor resets both to null.
 */
#include "support/FakeClock.h"

#include "platform/ClockSource.h"

TFakeClock::TFakeClock(int start) : now_(start) {
  SetClockSource([this] { return now_; });
  SetSleeper([this](int ms) { Sleeps.push_back(ms); });
}

TFakeClock::~TFakeClock() {
  SetSleeper(nullptr);
  SetClockSource(nullptr);
}

// For example, 86399000 + 2000 gives 1000.
void TFakeClock::Advance(int ms) { now_ = (now_ + ms) % 86400000; }
