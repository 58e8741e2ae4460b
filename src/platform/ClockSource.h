#pragma once

#include <cstdint>
#include <functional>

// The program's one reading of the local time of day, in milliseconds since
// midnight (0 .. 86,399,999). Tests install their own source so that timed
// rules ("shown only after a second") run without sleeping.
using TClockSource = std::function<int()>;

int ReadClockSource();
// An empty source restores the system clock.
void SetClockSource(TClockSource source);
int SystemMillisecondsOfDay();
// A millisecond count that only moves forward, for durations: far cheaper to
// read than the time of day. While a source is installed it counts that
// source's time of day instead (across midnight too), so that a test's
// clock moves durations as well.
std::int64_t ReadSteadyClock();

// Pauses the calling thread for ms milliseconds (nothing for ms <= 0). Tests
// install a sleeper of their own, which is asked instead; an empty one
// restores the real pause.
using TSleeper = std::function<void(int)>;
void SleepMilliseconds(int ms);
void SetSleeper(TSleeper sleeper);
