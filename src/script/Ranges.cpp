/*
 * Counts the values of the range s..e step d, at least one, and gives the m-th value held at e.
 */
#include "script/Ranges.h"

#include <cmath>
#include <limits>

std::int64_t RangeCount(double s, double e, double& d) {
  if (d == 0) d = s < e ? 1 : -1;
  // The 0.01 absorbs rounding in the quotient: 0..1 step 0.1 divides to about 9.9999999, adds to
  // 10.0099999, floors to 10, and counts 11 values.
  const double c = std::floor((e - s) / d + 0.01) + 1;
  if (!(c >= 1)) return 1;
  return c > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                      : static_cast<std::int64_t>(c);
}

double RangeValue(double s, double e, double d, std::int64_t m) {
  const double x = s + static_cast<double>(m) * d;
  if ((d > 0 && x > e) || (d < 0 && x < e)) return e;
  return x;
}
