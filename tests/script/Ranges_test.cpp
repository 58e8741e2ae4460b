// The count and the values of a range at its edges: empty and reversed
// ranges, a step of 0, a NaN bound, the end of the int range.

#include "script/Ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();

TEST(Ranges, CountFollowsTheFloorRuleUpToTheIntRange) {
  const double nan = std::nan("");
  struct Case {
    double s, e, d;
    std::int64_t count;
    double step;  // the step after the count (0 is set toward the end)
  } cases[] = {
      {0, 4, 0, 5, 1},
      {4, 0, 0, 5, -1},
      {0, 0, 0, 1, -1},
      {0, 1, 0.25, 5, 0.25},
      {0.5, 2, 0, 2, 1},
      {0, 0.995, 1, 2, 1},           // 0.995 + 0.01 reaches the next value
      {0, 0.985, 1, 1, 1},
      {0, 4, -1, 1, -1},             // a step away from the end
      {0, nan, 1, 1, 1},
      {0, 2147483645, 1, kMost - 1, 1},
      {0, 2147483646, 1, kMost, 1},
      {0, 2147483646.99, 1, kMost, 1},  // floor + 1 is just beyond the int range
      {0, 2147483647, 1, kMost, 1},
      {0, 1e300, 1e-300, kMost, 1e-300},
  };
  for (const Case& c : cases) {
    double d = c.d;
    EXPECT_EQ(RangeCount(c.s, c.e, d), c.count) << c.s << ":" << c.e << " step " << c.d;
    EXPECT_EQ(d, c.step) << c.s << ":" << c.e << " step " << c.d;
  }
}

TEST(Ranges, ValuesStopAtTheEndEitherWay) {
  EXPECT_EQ(RangeValue(0, 1, 0.25, 2), 0.5);
  EXPECT_EQ(RangeValue(0, 1, 0.3, 4), 1);
  EXPECT_EQ(RangeValue(4, 0, -1, 3), 1);
  EXPECT_EQ(RangeValue(4, 0, -1, 9), 0);
}

}  // namespace
