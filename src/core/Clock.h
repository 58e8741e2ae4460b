#pragma once

#include <cstdint>

// Millisecond-of-day clock: the time base of every timed behaviour.
int MillisecondsOfDay();
// Differences wrap the short way across midnight; a small negative difference
// (clock set back, or stamps in the other order) stays negative.
int MillisecondsSince(int start);
int MillisecondsBetween(int later, int earlier);
// Milliseconds of a counter that only moves forward: for durations that must
// be measured cheaply and often.
std::int64_t SteadyMilliseconds();
