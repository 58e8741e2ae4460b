#include "support/FakeClock.h"

#include "platform/ClockSource.h"

TFakeClock::TFakeClock(int start) : now_(start) {
  SetClockSource([this] { return now_; });
}

TFakeClock::~TFakeClock() { SetClockSource(nullptr); }

void TFakeClock::Advance(int ms) { now_ = (now_ + ms) % 86400000; }
