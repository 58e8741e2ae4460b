#pragma once

#include <cstdint>
#include <limits>

// The values of a range s..e step d, as element reads and element stores walk
// them. Inline: a range in a repeating statement is read once a repetition.

// How many values: floor((e - s) / d + 0.01) + 1, at least 1; a step of 0
// goes toward the end (and is set so). Bounded to the int range so that a
// huge range repeats until the time limit rather than overflowing.
inline std::int64_t RangeCount(double s, double e, double& d) {
  if (d == 0) d = s < e ? 1 : -1;
  const double q = (e - s) / d + 0.01;
  // floor(q) + 1 is below 1 for a negative q (and NaN); for q up to the int
  // range truncation is the floor.
  if (!(q >= 0)) return 1;
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  if (q >= kMost) return kMost;
  return static_cast<std::int64_t>(q) + 1;
}

// The m-th value, never beyond the end.
inline double RangeValue(double s, double e, double d, std::int64_t m) {
  const double x = s + static_cast<double>(m) * d;
  if ((d > 0 && x > e) || (d < 0 && x < e)) return e;
  return x;
}
