#include "core/Geometry.h"

#include <cmath>
#include <utility>

int FastSqrtTable[kFastSqrtTableSize];
bool FastSqrtTableFilled = false;

double SafeAtan2(double y, double x) {
  if (y == 0 && x == 0) return 0;
  return std::atan2(y, x);
}

double SafeSqrt(double x) {
  if (x <= 0) return 0;
  return std::sqrt(x);
}

double SafeHypot(double a, double b) {
  if (a == 0 && b == 0) return 0;
  return std::hypot(a, b);
}

void InitFastSqrtTable() {
  if (FastSqrtTableFilled) return;
  for (int i = 0; i < kFastSqrtTableSize; ++i)
    FastSqrtTable[i] = static_cast<int>(std::sqrt(static_cast<double>(i)) * 32768);
  FastSqrtTableFilled = true;
}

double MaxOfDoubles(std::span<const double> values) {
  if (values.empty()) return 0;
  double result = values[0];
  for (const double v : values.subspan(1)) {
    if (v > result) result = v;
  }
  return result;
}

double MinOfDoubles(std::span<const double> values) {
  if (values.empty()) return 0;
  double result = values[0];
  for (const double v : values.subspan(1)) {
    if (v < result) result = v;
  }
  return result;
}

void SwapPoints(TIntPoint& a, TIntPoint& b) { std::swap(a, b); }

void SwapInts(int& a, int& b) { std::swap(a, b); }

int CircleCenterOf3Points(double x1, double y1, double x2, double y2, double x3, double y3,
                          double& cx, double& cy) {
  const double m1x = (x1 + x2) / 2, m1y = (y1 + y2) / 2;
  const double m2x = (x2 + x3) / 2, m2y = (y2 + y3) / 2;
  if (x1 == x2 && y1 == y2) {
    cx = m2x, cy = m2y;
    return 0;
  }
  const double a = SafeAtan2(m1y - y1, m1x - x1);
  if (x2 == x3 && y2 == y3) {
    cx = m1x, cy = m1y;
    return 0;
  }
  // In the frame with origin p2 and x axis from p1 towards p2 the centre lies
  // at x = P (bisector of p1 p2) and on the bisector of p2 p3 through (Q, R).
  const double c = std::cos(a), s = std::sin(a);
  const double P = c * (m1x - x2) + s * (m1y - y2);
  const double Q = c * (m2x - x2) + s * (m2y - y2);
  const double R = -s * (m2x - x2) + c * (m2y - y2);
  // Within this distance the points count as collinear: no bisector crossing,
  // and no side either, however the rounding fell.
  constexpr double kCollinear = 1e-10;
  const bool collinear = std::fabs(R) <= kCollinear;
  const double U = collinear ? 0 : R + Q * (Q - P) / R;
  cx = x2 + P * c - U * s;
  cy = y2 + P * s + U * c;
  return !collinear && R > 0 ? 1 : 0;
}

int ArcCenterAtListPoint(std::span<const TOutlinePoint> points, std::size_t index, double& cx, double& cy) {
  if (index >= points.size()) {
    cx = cy = 0;
    return 0;
  }
  const TOutlinePoint& before = points[index == 0 ? 0 : index - 1];
  const TOutlinePoint& at = points[index];
  const TOutlinePoint& after = points[index + 1 < points.size() ? index + 1 : index];
  return CircleCenterOf3Points(before.x, before.y, at.x, at.y, after.x, after.y, cx, cy);
}
