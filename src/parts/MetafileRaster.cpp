// Hard-edged fills and strokes for the metafile player.
#include "parts/MetafileRaster.h"

#include <algorithm>
#include <cmath>

#include "core/Img.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Beyond this a coordinate lies outside any picture; kept finite so that
// the arithmetic below never overflows.
constexpr double kFar = 16777216.0;

// Turns NaN into 0 and clamps to ±kFar, so products such as X * Y in SignedArea stay finite; for
// example 1e30 becomes 16777216.
double Tame(double v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -kFar, kFar);
}

// One sloped edge of a contour, stored top to bottom whichever way it was drawn, with the image
// rows it crosses already clipped to the picture.
struct TEdge {
  double Top = 0, Bottom = 0;  // Top < Bottom
  double X = 0;                // at Top
  double Slope = 0;            // dx / dy
  int Direction = 0;           // +1 downwards, -1 upwards
  std::int64_t FirstRow = 0, LastRow = 0;
};

// Where an active edge meets the current row's centre line, with the edge's direction for the
// winding count.
struct TCrossing {
  double X;
  int Direction;
};

// Overwrites without blending; a pixel outside the picture is dropped.
void PlotPixel(TImg& image, std::int64_t x, std::int64_t y, std::uint32_t colour) {
  if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return;
  image.Pixels[y * image.Width + x] = colour;
}

// The span of columns whose centres lie in [from, to).
void FillSpan(TImg& image, std::int64_t row, double from, double to, std::uint32_t colour) {
  // Example: from 2.3 and to 5.5 give first = ceil(1.8) = 2 and end = ceil(5.0) = 5, so columns 2
  // to 4, whose centres 2.5 to 4.5 lie in the range. The row must already be inside the image.
  const std::int64_t first = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(from - 0.5)));
  const std::int64_t end = std::min<std::int64_t>(image.Width, static_cast<std::int64_t>(std::ceil(to - 0.5)));
  if (first >= end) return;
  std::uint32_t* line = image.Pixels + row * image.Width;
  std::fill(line + first, line + end, colour);
}

// Twice the shoelace area; StrokeContour uses only its sign, which tells which way the contour
// turns.
double SignedArea(const TRasterContour& c) {
  double area = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const TRasterPoint& p = c[i];
    const TRasterPoint& q = c[(i + 1) % c.size()];
    area += p.X * q.Y - q.X * p.Y;
  }
  return area;
}

// Cuts the segment to the rectangle (Liang-Barsky); false when nothing of
// it lies inside.
bool ClipSegment(TRasterPoint& a, TRasterPoint& b, double left, double top, double right, double bottom) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  double t0 = 0, t1 = 1;
  // Each pair stands for one side (left, right, top, bottom); p = 0 means the segment runs
  // parallel to that side, and then q < 0 puts it wholly outside.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.X - left, right - a.X, a.Y - top, bottom - a.Y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  // The new start is kept aside because b is computed from the old a.
  const TRasterPoint start{a.X + t0 * dx, a.Y + t0 * dy};
  b = {a.X + t1 * dx, a.Y + t1 * dy};
  a = start;
  return true;
}

// Clipping to the picture plus two pixels keeps the step count near the image size for far-off
// ends. One step per pixel of the longer axis leaves no gaps: (0,0) to (3,1) takes 3 steps and
// plots (0,0), (1,0), (2,0), (3,1).
void ThinSegment(TImg& image, TRasterPoint a, TRasterPoint b, std::uint32_t colour) {
  if (!ClipSegment(a, b, -2, -2, image.Width + 2.0, image.Height + 2.0)) return;
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const auto steps = static_cast<std::int64_t>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
  // Only a segment of zero length gives 0 steps; it plots one pixel.
  if (steps == 0) {
    PlotPixel(image, static_cast<std::int64_t>(std::floor(a.X)), static_cast<std::int64_t>(std::floor(a.Y)), colour);
    return;
  }
  for (std::int64_t i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(steps);
    PlotPixel(image, static_cast<std::int64_t>(std::floor(a.X + t * dx)),
              static_cast<std::int64_t>(std::floor(a.Y + t * dy)), colour);
  }
}

// Whether the bounding box of the segment, widened by margin, touches the picture.
bool Reaches(const TImg& image, double x0, double y0, double x1, double y1, double margin) {
  return std::max(x0, x1) + margin >= 0 && std::min(x0, x1) - margin <= image.Width &&
         std::max(y0, y1) + margin >= 0 && std::min(y0, y1) - margin <= image.Height;
}

}  // namespace

void FillContours(TImg& image, const std::vector<TRasterContour>& contours, TFillRule rule, std::uint32_t colour) {
  if (!image.HasPixels()) return;
  std::vector<TEdge> edges;
  for (const TRasterContour& c : contours) {
    const std::size_t n = c.size();
    if (n < 2) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const TRasterPoint p{Tame(c[i].X), Tame(c[i].Y)};
      const TRasterPoint& next = c[(i + 1) % n];
      const TRasterPoint q{Tame(next.X), Tame(next.Y)};
      // A level edge never crosses a row's centre line, and its slope would divide by zero.
      if (p.Y == q.Y) continue;
      TEdge e;
      e.Direction = q.Y > p.Y ? 1 : -1;
      const TRasterPoint& upper = q.Y > p.Y ? p : q;
      const TRasterPoint& lower = q.Y > p.Y ? q : p;
      e.Top = upper.Y, e.Bottom = lower.Y, e.X = upper.X;
      e.Slope = (lower.X - upper.X) / (lower.Y - upper.Y);
      // Rows whose centre y + 0.5 lies in [Top, Bottom).
      e.FirstRow = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(e.Top - 0.5)));
      // Example: Top 1.2 and Bottom 3.5 give rows 1 and 2 (centres 1.5 and 2.5). Row 3's centre
      // 3.5 is not below Bottom, so two edges meeting at a vertex do not both count it.
      e.LastRow = std::min<std::int64_t>(image.Height - 1, static_cast<std::int64_t>(std::ceil(e.Bottom - 0.5)) - 1);
      if (e.FirstRow <= e.LastRow) edges.push_back(e);
    }
  }
  if (edges.empty()) return;
  // Sorted by first row so the scan can add edges in order through next; active points into edges,
  // which does not change after this.
  std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.FirstRow < b.FirstRow; });
  std::int64_t lastRow = 0;
  for (const TEdge& e : edges) lastRow = std::max(lastRow, e.LastRow);

  std::vector<const TEdge*> active;
  std::vector<TCrossing> crossings;
  std::size_t next = 0;
  for (std::int64_t row = edges.front().FirstRow; row <= lastRow; ++row) {
    while (next < edges.size() && edges[next].FirstRow <= row) active.push_back(&edges[next++]);
    std::erase_if(active, [row](const TEdge* e) { return e->LastRow < row; });
    if (active.empty()) {
      if (next == edges.size()) break;
      // A gap with no edge jumps to the row before the next edge, because the loop's ++row
      // follows.
      row = edges[next].FirstRow - 1;
      continue;
    }
    const double y = static_cast<double>(row) + 0.5;
    crossings.clear();
    for (const TEdge* e : active) {
      // A nearly level edge may have a slope past any number.
      const double x = e->X + (y - e->Top) * e->Slope;
      // For example an infinite slope times a zero distance gives NaN.
      crossings.push_back({std::isnan(x) ? e->X : Tame(x), e->Direction});
    }
    std::sort(crossings.begin(), crossings.end(), [](const TCrossing& a, const TCrossing& b) { return a.X < b.X; });
    int winding = 0;
    // Crossings at x = 2 and x = 6 of one square give winding ±1 after the first, so [2, 6) is
    // filled. The last crossing never opens a span.
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += rule == TFillRule::Winding ? crossings[i].Direction : 1;
      const bool inside = rule == TFillRule::Winding ? winding != 0 : (winding & 1) != 0;
      if (inside) FillSpan(image, row, crossings[i].X, crossings[i + 1].X, colour);
    }
  }
}

void StrokeContour(TImg& image, const TRasterContour& points, bool closed, double width, std::uint32_t colour) {
  if (!image.HasPixels() || points.empty()) return;
  const std::size_t n = points.size();
  // A closed run of two points has no closing segment, since it would repeat the one segment. A
  // single point has none.
  const std::size_t segments = closed && n > 2 ? n : n - 1;
  auto at = [&](std::size_t i) { return TRasterPoint{Tame(points[i % n].X), Tame(points[i % n].Y)}; };
  // Widths up to 1.5, and a NaN width, draw the thin line.
  if (!(width > 1.5)) {
    if (n == 1) ThinSegment(image, at(0), at(0), colour);
    for (std::size_t i = 0; i < segments; ++i) ThinSegment(image, at(i), at(i + 1), colour);
    return;
  }
  const double half = std::min(width, kFar) / 2;
  // A band around each segment and a disc at each point, all turning the
  // same way so that their overlaps stay inside under the winding rule.
  std::vector<TRasterContour> pieces;
  // One side per pixel of diameter, between 8 and 64: width 10 gives half 5 and 10 sides.
  const int discSteps = static_cast<int>(std::clamp(std::ceil(half * 2), 8.0, 64.0));
  auto addDisc = [&](const TRasterPoint& c) {
    if (!Reaches(image, c.X, c.Y, c.X, c.Y, half + 1)) return;
    TRasterContour disc(static_cast<std::size_t>(discSteps));
    for (int k = 0; k < discSteps; ++k) {
      const double a = 2 * kPi * k / discSteps;
      disc[static_cast<std::size_t>(k)] = {c.X + half * std::cos(a), c.Y + half * std::sin(a)};
    }
    pieces.push_back(std::move(disc));
  };
  for (std::size_t i = 0; i < n; ++i) addDisc(at(i));
  for (std::size_t i = 0; i < segments; ++i) {
    const TRasterPoint a = at(i), b = at(i + 1);
    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
    // A zero-length segment is left to its discs, and its normal would divide by zero.
    if (length == 0 || !Reaches(image, a.X, a.Y, b.X, b.Y, half + 1)) continue;
    // The unit normal times half: a = (0,0), b = (4,0) and half 2 give (0,2) and the band (0,2),
    // (4,2), (4,-2), (0,-2).
    const double nx = -(b.Y - a.Y) / length * half, ny = (b.X - a.X) / length * half;
    pieces.push_back({{a.X + nx, a.Y + ny}, {b.X + nx, b.Y + ny}, {b.X - nx, b.Y - ny}, {a.X - nx, a.Y - ny}});
  }
  // Turning every piece the same way makes overlaps add to the winding rather than cancel to a
  // hole. A single fill then paints each pixel once.
  for (TRasterContour& piece : pieces)
    if (SignedArea(piece) < 0) std::reverse(piece.begin(), piece.end());
  FillContours(image, pieces, TFillRule::Winding, colour);
}
