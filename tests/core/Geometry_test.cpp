#include "core/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Geometry, SafeFunctionsAvoidTheUndefinedPoints) {
  EXPECT_EQ(SafeAtan2(0, 0), 0);
  EXPECT_EQ(SafeAtan2(-0.0, -0.0), 0);
  EXPECT_DOUBLE_EQ(SafeAtan2(1, 0), std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(SafeAtan2(0, -1), std::numbers::pi);
  EXPECT_EQ(SafeSqrt(-4), 0);
  EXPECT_EQ(SafeSqrt(0), 0);
  EXPECT_EQ(SafeSqrt(6.25), 2.5);
  EXPECT_TRUE(std::isnan(SafeSqrt(kNaN)));
  EXPECT_EQ(SafeHypot(0, 0), 0);
  EXPECT_EQ(SafeHypot(3, -4), 5);
}

TEST(Geometry, FastSqrt) {
  InitFastSqrtTable();
  const double rootOfTwo = std::trunc(std::sqrt(2.0) * 32768) / 32768;
  struct Case {
    double x, expected;
  } cases[] = {
      {0, 0},
      {0.99, 0},
      {4, 2},
      {2.0, rootOfTwo},
      {2.9, rootOfTwo},  // the integer part decides
      {32767.9, std::trunc(std::sqrt(32767.0) * 32768) / 32768},
      {32768, std::sqrt(32768.0)},
      {40000, 200},
      {-5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FastSqrt(c.x), c.expected) << c.x;
  }
  EXPECT_TRUE(std::isnan(FastSqrt(kNaN)));
  for (double x = 1; x < 32768; x += 97.3) {
    EXPECT_LE(FastSqrt(x), std::sqrt(x)) << x;
    EXPECT_GE(FastSqrt(x), std::sqrt(std::floor(x)) - 0x1p-15) << x;
  }
}

// The square's short cut answers as hypot does everywhere, above all at the
// reach itself: points on the circle of the reach and a few units in the
// last place either side of it, points off every axis, reaches of every
// size, and what is not a number or infinite.
TEST(Geometry, FartherThanAnswersAsHypot) {
  std::mt19937 random(909);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  int beyond = 0, within = 0;
  for (int i = 0; i < 200000; ++i) {
    const double reach = i % 5 == 0 ? std::ldexp(uniform(1, 2), static_cast<int>(random() % 400) - 200)
                                    : uniform(0.5, 40);
    const double angle = uniform(-M_PI, M_PI);
    double dx = reach * std::cos(angle), dy = reach * std::sin(angle);
    // On the circle, or nudged a few units in the last place, or well off.
    const int nudge = static_cast<int>(random() % 9) - 4;
    for (int k = 0; k < std::abs(nudge); ++k) {
      dx = std::nextafter(dx, nudge > 0 ? HUGE_VAL : -HUGE_VAL);
      dy = std::nextafter(dy, nudge > 0 ? HUGE_VAL : -HUGE_VAL);
    }
    if (i % 7 == 0) dx *= uniform(0.5, 1.5), dy *= uniform(0.5, 1.5);
    if (i % 11 == 0) dx = std::round(dx), dy = std::round(dy);
    const bool expected = std::hypot(dx, dy) > reach;
    ASSERT_EQ(FartherThan(dx, dy, reach), expected) << dx << ", " << dy << " against " << reach;
    (expected ? beyond : within) += 1;
  }
  // Both answers were asked of often.
  EXPECT_GT(beyond, 50000);
  EXPECT_GT(within, 50000);
  const double inf = HUGE_VAL;
  const double odd[][3] = {{kNaN, 1, 5},  {1, 1, kNaN}, {inf, 0, 5},  {0, -inf, 1e300}, {3, 4, 5},
                           {3, 4, -1},    {0, 0, 0},    {1e-200, 0, 0}, {1e-160, 0, 1e-160}, {1e200, 1e200, 1e200}};
  for (const auto& c : odd)
    EXPECT_EQ(FartherThan(c[0], c[1], c[2]), std::hypot(c[0], c[1]) > c[2]) << c[0] << ", " << c[1] << ", " << c[2];
}

TEST(Geometry, MaxAndMinOfDoubles) {
  const double values[] = {3, -1, 7, 2};
  EXPECT_EQ(MaxOfDoubles(values), 7);
  EXPECT_EQ(MinOfDoubles(values), -1);
  const double one[] = {-4.5};
  EXPECT_EQ(MaxOfDoubles(one), -4.5);
  EXPECT_EQ(MinOfDoubles(one), -4.5);
  EXPECT_EQ(MaxOfDoubles({}), 0);
  EXPECT_EQ(MinOfDoubles({}), 0);
}

TEST(Geometry, Swaps) {
  TIntPoint a{1, 2}, b{3, 4};
  SwapPoints(a, b);
  EXPECT_EQ(a.x, 3);
  EXPECT_EQ(a.y, 4);
  EXPECT_EQ(b.x, 1);
  EXPECT_EQ(b.y, 2);
  int i = 5, j = -6;
  SwapInts(i, j);
  EXPECT_EQ(i, -6);
  EXPECT_EQ(j, 5);
}

TEST(Geometry, CircleCenterOf3Points) {
  struct Case {
    double x1, y1, x2, y2, x3, y3;
    double cx, cy;
    int side;
  } cases[] = {
      {0, 0, 1, 1, 2, 0, 1, 0, 0},
      {0, 0, 1, -1, 2, 0, 1, 0, 1},
      {1, 0, 0, 1, -1, 0, 0, 0, 1},
      {8, -2, 3, 3, -2, -2, 3, -2, 1},
      {6, 2, -1, 1, 3, -7, 3, -2, 1},
      {0, 0, 1, 1, 2, 2, 0.5, 0.5, 0},   // collinear: midpoint of the first two
      {0, 0, 2, 2, 1, 1, 1, 1, 0},       // collinear, turning back
      {0, 0, 1, 0, 3, 0, 0.5, 0, 0},
      {1, 1, 1, 1, 3, 5, 2, 3, 0},       // p1 = p2: midpoint of p2 and p3
      {0, 0, 2, 2, 2, 2, 1, 1, 0},       // p2 = p3: midpoint of p1 and p2
      {5, 5, 5, 5, 5, 5, 5, 5, 0},
  };
  for (const Case& c : cases) {
    double cx = -99, cy = -99;
    const int side = CircleCenterOf3Points(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, cx, cy);
    EXPECT_NEAR(cx, c.cx, 1e-9) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " " << c.x3 << "," << c.y3;
    EXPECT_NEAR(cy, c.cy, 1e-9) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " " << c.x3 << "," << c.y3;
    EXPECT_EQ(side, c.side) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " " << c.x3 << "," << c.y3;
  }
}

TEST(Geometry, CollinearPointsHaveNoSideWhateverTheDirection) {
  for (int step = 0; step < 360; ++step) {
    const double angle = step * std::numbers::pi / 180;
    const double dx = 3 * std::cos(angle), dy = 3 * std::sin(angle);
    double cx, cy;
    EXPECT_EQ(CircleCenterOf3Points(1, 2, 1 + dx, 2 + dy, 1 + 2.5 * dx, 2 + 2.5 * dy, cx, cy), 0) << step;
    EXPECT_NEAR(cx, 1 + dx / 2, 1e-9) << step;
    EXPECT_NEAR(cy, 2 + dy / 2, 1e-9) << step;
  }
}

TEST(Geometry, ArcCenterAtListPoint) {
  const std::vector<TOutlinePoint> points = {{8, -2}, {3, 3}, {-2, -2}, {3, -7}};
  struct Case {
    size_t index;
    double cx, cy;
    int side;
  } cases[] = {
      {1, 3, -2, 1},
      {2, 3, -2, 1},
      {0, 5.5, 0.5, 0},    // no point before: midpoint of the first two
      {3, 0.5, -4.5, 0},   // no point after: midpoint of the last two
      {4, 0, 0, 0},        // outside the list
  };
  for (const Case& c : cases) {
    double cx = -99, cy = -99;
    EXPECT_EQ(ArcCenterAtListPoint(points, c.index, cx, cy), c.side) << c.index;
    EXPECT_NEAR(cx, c.cx, 1e-9) << c.index;
    EXPECT_NEAR(cy, c.cy, 1e-9) << c.index;
  }
  double cx = -99, cy = -99;
  EXPECT_EQ(ArcCenterAtListPoint({}, 0, cx, cy), 0);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 0);
}

}  // namespace
