/*
 * Reads the platform clock and takes differences between times of day.
 */
#include "core/Clock.h"

#include "platform/ClockSource.h"

namespace {
constexpr int kDay = 86400000;

// Only below minus half a day counts as crossing midnight: 100 - 86399900 = -86399800 becomes 200.
int ApplyMidnightRule(int difference) {
  return difference < -kDay / 2 ? difference + kDay : difference;
}
}  // namespace

int MillisecondsOfDay() { return ReadClockSource(); }

int MillisecondsSince(int start) { return ApplyMidnightRule(MillisecondsOfDay() - start); }

int MillisecondsBetween(int later, int earlier) { return ApplyMidnightRule(later - earlier); }

std::int64_t SteadyMilliseconds() { return ReadSteadyClock(); }
