#pragma once

#include <cstdint>

// The values of a range s..e step d, as element reads and element stores walk
// them.

// How many values: floor((e - s) / d + 0.01) + 1, at least 1; a step of 0
// goes toward the end (and is set so). Bounded to the int range so that a
// huge range repeats until the time limit rather than overflowing.
std::int64_t RangeCount(double s, double e, double& d);
// The m-th value, never beyond the end.
double RangeValue(double s, double e, double d, std::int64_t m);
