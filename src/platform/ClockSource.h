#pragma once

#include <functional>

// The program's one reading of the local time of day, in milliseconds since
// midnight (0 .. 86,399,999). Tests install their own source so that timed
// rules ("shown only after a second") run without sleeping.
using TClockSource = std::function<int()>;

int ReadClockSource();
// An empty source restores the system clock.
void SetClockSource(TClockSource source);
int SystemMillisecondsOfDay();
