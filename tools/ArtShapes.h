#pragma once

// The shapes the artwork tools draw with: a shape answers whether a point
// (pixel units, y downward) lies inside it.

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

struct P {
  double x, y;
};

inline P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
inline P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
inline P operator*(double k, P a) { return {k * a.x, k * a.y}; }

using Shape = std::function<bool(P)>;

inline double SegmentDistance(P p, P a, P b) {
  const P ab = b - a, ap = p - a;
  const double len2 = ab.x * ab.x + ab.y * ab.y;
  double t = len2 > 0 ? (ap.x * ab.x + ap.y * ab.y) / len2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const P q = a + t * ab;
  return std::hypot(p.x - q.x, p.y - q.y);
}

// The inside of a polygon, by the even-odd rule.
inline Shape Poly(std::vector<P> pts) {
  return [pts](P p) {
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
      if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
          p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
        in = !in;
    return in;
  };
}
// The points within r of the segment ab.
inline Shape Capsule(P a, P b, double r) { return [=](P p) { return SegmentDistance(p, a, b) <= r; }; }
inline Shape Disc(P c, double r) { return [=](P p) { return std::hypot(p.x - c.x, p.y - c.y) <= r; }; }
// A ring between radii r0 and r1, from angle a0 to a1 (degrees, y downward).
inline Shape Arc(P c, double r0, double r1, double a0, double a1) {
  return [=](P p) {
    const double d = std::hypot(p.x - c.x, p.y - c.y);
    if (d < r0 || d > r1) return false;
    double a = std::atan2(p.y - c.y, p.x - c.x) * 180 / M_PI;
    while (a < a0) a += 360;
    return a <= a1;
  };
}
