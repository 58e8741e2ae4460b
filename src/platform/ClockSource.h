#pragma once

#include <cstdint>
#include <ctime>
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

// The local date and time of day, to the second, for names that carry them
// (dated saves). While a source is installed its time of day replaces the
// system's, so that two saves a test makes "in the same second" are, and
// each midnight it passes moves the date on by a day.
std::tm LocalDateTime();
