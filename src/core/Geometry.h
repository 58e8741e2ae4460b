#pragma once

#include <cmath>
#include <span>

// Floating-point guards and circle geometry of figure parts and part geometry.

struct TIntPoint {
  int x = 0;
  int y = 0;
};

// A point of a figure outline, as far as the circle geometry reads it.
struct TOutlinePoint {
  double x = 0;
  double y = 0;
};

// atan2, 0 when both are 0.
double SafeAtan2(double y, double x);
// sqrt, 0 when x <= 0.
double SafeSqrt(double x);
// hypot, 0 when both are 0.
double SafeHypot(double a, double b);

// Square roots of sums of squares for the hot paths of figure drawing: below
// 32768 the root of the integer part to 15 fractional bits from a table,
// otherwise the exact root. Negative x gives 0. The table is filled on first
// use; InitFastSqrtTable fills it ahead of time. Inline: a stroke takes
// several a pixel.
void InitFastSqrtTable();
inline constexpr int kFastSqrtTableSize = 32768;
extern int FastSqrtTable[kFastSqrtTableSize];
extern bool FastSqrtTableFilled;
inline double FastSqrt(double x) {
  if (x < 0) return 0;
  if (x < kFastSqrtTableSize) {
    if (!FastSqrtTableFilled) InitFastSqrtTable();
    return FastSqrtTable[static_cast<int>(x)] * 0x1p-15;
  }
  return std::sqrt(x);  // also for a NaN
}

// Whether (dx, dy) lies farther than reach from the origin, exactly as
// std::hypot(dx, dy) > reach tells it. The square settles every point but
// those within a billionth of the reach (its rounding is a million times
// finer), where hypot decides: a stroke's joins ask this of many pixels.
inline bool FartherThan(double dx, double dy, double reach) {
  if (reach >= 1e-100 && reach <= 1e100) {
    const double square = dx * dx + dy * dy, edge = reach * reach;
    if (square < edge * (1 - 1e-9)) return false;
    if (square > edge * (1 + 1e-9)) return true;
  }
  return std::hypot(dx, dy) > reach;
}

// The largest or smallest element; 0 for an empty list.
double MaxOfDoubles(std::span<const double> values);
double MinOfDoubles(std::span<const double> values);

void SwapPoints(TIntPoint& a, TIntPoint& b);
void SwapInts(int& a, int& b);

// Centre (cx, cy) of the circle through p1, p2 and p3. Answers 1 when the path
// p1 -> p2 -> p3 has p3 on the positive-y side of the line from p1 through p2,
// else 0. Collinear points give the midpoint of p1 and p2 and answer 0; when
// p1 equals p2 the centre is the midpoint of p2 and p3, when p2 equals p3 the
// midpoint of p1 and p2.
int CircleCenterOf3Points(double x1, double y1, double x2, double y2, double x3, double y3,
                          double& cx, double& cy);

// CircleCenterOf3Points of the points at index - 1, index and index + 1. At the
// ends of the list the missing neighbour is the point itself (the midpoint rule
// then applies); an index outside the list or an empty list gives (0, 0) and 0.
int ArcCenterAtListPoint(std::span<const TOutlinePoint> points, std::size_t index, double& cx, double& cy);
