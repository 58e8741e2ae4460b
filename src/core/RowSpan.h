#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The stretch of one image row where a shape can lie, in pixel x: a
// rasteriser visits only these stretches instead of a whole box. Every
// bound here may be wider than the shape (callers add their own slack), never
// narrower; a bound that cannot be worked out (not a number) is the whole
// row. Row by row these run in a rasteriser's inner loop: they are inline.
struct TRowSpan {
  double Lo = -HUGE_VAL, Hi = HUGE_VAL;
  bool Empty() const { return Lo > Hi; }
};

// A bound that is not a number bounds nothing.
inline double LowBound(double v) { return std::isnan(v) ? -HUGE_VAL : v; }
inline double HighBound(double v) { return std::isnan(v) ? HUGE_VAL : v; }

inline constexpr TRowSpan kNoSpan{1, 0};

inline TRowSpan IntersectSpans(const TRowSpan& a, const TRowSpan& b) {
  if (a.Empty() || b.Empty()) return kNoSpan;
  return {std::max(LowBound(a.Lo), LowBound(b.Lo)), std::min(HighBound(a.Hi), HighBound(b.Hi))};
}

// Where the row y crosses the disc of radius r around (cx, cy).
inline TRowSpan DiscSpan(double cx, double cy, double r, double y) {
  const double dy = y - cy;
  const double reach = r * r - dy * dy;
  if (std::isnan(reach)) return {};
  if (reach < 0) return kNoSpan;
  const double half = std::sqrt(reach);
  return {cx - half, cx + half};
}

// Where the row y crosses the ring between the radii inner and outer around
// (cx, cy): the left and the right piece (the same piece twice when the row
// passes beyond the inner circle).
inline void RingSpans(double cx, double cy, double inner, double outer, double y, TRowSpan& left, TRowSpan& right) {
  left = right = DiscSpan(cx, cy, outer, y);
  if (left.Empty() || std::isnan(inner) || inner <= 0) return;
  const TRowSpan hole = DiscSpan(cx, cy, inner, y);
  if (hole.Empty() || std::isnan(hole.Lo) || std::isnan(hole.Hi)) return;
  left.Hi = std::min(left.Hi, hole.Lo);
  right.Lo = std::max(right.Lo, hole.Hi);
}

// The half-plane a * x + b0 + b1 * y >= 0, made once and asked row by row.
class THalfPlaneRows {
 public:
  THalfPlaneRows() = default;
  THalfPlaneRows(double a, double b0, double b1) : B0(b0), B1(b1) {
    if (std::isnan(a) || std::isnan(b0) || std::isnan(b1)) return;
    // A boundary (nearly) along the rows: each row is whole or left out.
    if (std::fabs(a) < 1e-12) {
      Side = 0;
      return;
    }
    Side = a > 0 ? 1 : -1;
    C0 = -b0 / a, C1 = -b1 / a;
    if (!std::isfinite(C0) || !std::isfinite(C1)) Side = 2;
  }
  TRowSpan At(double y) const {
    switch (Side) {
      case 0: return B0 + B1 * y >= -1e-9 ? TRowSpan{} : kNoSpan;
      case 1: return {C0 + C1 * y, HUGE_VAL};
      case -1: return {-HUGE_VAL, C0 + C1 * y};
      default: return {};
    }
  }

 private:
  // 1: x from the bound on; -1: x up to it; 0: the sign of b0 + b1 * y
  // decides the row; 2: no bound known.
  int Side = 2;
  double B0 = 0, B1 = 0, C0 = 0, C1 = 0;
};

// The pixels x0 <= x < x1 of a span, widened to whole pixels, within
// [from, to).
inline void PixelsOfSpan(const TRowSpan& span, std::int32_t from, std::int32_t to, std::int32_t& x0,
                         std::int32_t& x1) {
  // Beyond this no image lies; keeps the conversions to integers defined.
  constexpr double kFar = 2147483000.0;
  x0 = x1 = from;
  if (span.Empty()) return;
  const double lo = std::floor(std::clamp(LowBound(span.Lo), -kFar, kFar));
  const double hi = std::ceil(std::clamp(HighBound(span.Hi), -kFar, kFar)) + 1;
  x0 = static_cast<std::int32_t>(std::clamp<double>(lo, from, to));
  x1 = static_cast<std::int32_t>(std::clamp<double>(hi, from, to));
}
