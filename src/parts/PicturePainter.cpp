#include "parts/PicturePainter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Img.h"

namespace {

// Offsets beyond this place no pixel of any picture a board can hold, and
// keep every sum below in range.
constexpr double kFar = 1073741824.0;  // 2^30

bool IsWhole(double v) { return std::fabs(v) < kFar && std::trunc(v) == v; }

struct TSpan {
  double Min = 0;
  double Max = 0;
};

// The extent of the four corners of (left, top, right, bottom) mapped by
// x' = a x + b y + c, y' = d x + e y + f.
void MapCorners(double left, double top, double right, double bottom, double a, double b, double c, double d,
                double e, double f, TSpan& x, TSpan& y) {
  const double xs[4] = {left, right, right, left};
  const double ys[4] = {top, top, bottom, bottom};
  x = {a * xs[0] + b * ys[0] + c, a * xs[0] + b * ys[0] + c};
  y = {d * xs[0] + e * ys[0] + f, d * xs[0] + e * ys[0] + f};
  for (int i = 1; i < 4; ++i) {
    const double mx = a * xs[i] + b * ys[i] + c;
    const double my = d * xs[i] + e * ys[i] + f;
    x = {std::min(x.Min, mx), std::max(x.Max, mx)};
    y = {std::min(y.Min, my), std::max(y.Max, my)};
  }
}

// [floor(min) - grow, ceil(max) + grow) cut to [lo, hi); false when nothing
// is left or the values are not numbers.
bool Cut(const TSpan& span, double grow, std::int32_t lo, std::int32_t hi, std::int32_t& from, std::int32_t& to) {
  const double a = std::max(std::floor(span.Min) - grow, static_cast<double>(lo));
  const double b = std::min(std::ceil(span.Max) + grow, static_cast<double>(hi));
  if (!(a < b)) return false;
  from = static_cast<std::int32_t>(a);
  to = static_cast<std::int32_t>(b);
  return true;
}

bool PlaceShifted(const TRect& rect, const TPartTransform& m, std::int32_t width, std::int32_t height,
                  TPicturePlacement& placement) {
  const std::int64_t dx = width / 2 + static_cast<std::int64_t>(m.ic);
  const std::int64_t dy = height / 2 + static_cast<std::int64_t>(m.if_);
  const std::int64_t left = std::max<std::int64_t>(rect.left + dx, 0);
  const std::int64_t top = std::max<std::int64_t>(rect.top + dy, 0);
  const std::int64_t right = std::min<std::int64_t>(rect.right + dx, width);
  const std::int64_t bottom = std::min<std::int64_t>(rect.bottom + dy, height);
  if (left >= right || top >= bottom) return false;
  placement.Plain = true;
  placement.Source = TRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                           static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
  placement.Target = TRect{static_cast<std::int32_t>(left - dx), static_cast<std::int32_t>(top - dy),
                           static_cast<std::int32_t>(right - dx), static_cast<std::int32_t>(bottom - dy)};
  return true;
}

}  // namespace

bool PlacePicture(const TRect& rect, const TPartTransform& transform, std::int32_t width, std::int32_t height,
                  TPicturePlacement& placement) {
  if (rect.IsEmpty() || width <= 0 || height <= 0) return false;
  const TPartTransform& m = transform;
  if (m.ia == 1 && m.ib == 0 && m.id == 0 && m.ie == 1 && IsWhole(m.ic) && IsWhole(m.if_))
    return PlaceShifted(rect, m, width, height, placement);

  const double det = m.ia * m.ie - m.ib * m.id;
  if (!std::isfinite(det) || det == 0) return false;
  const double hw = width * 0.5, hh = height * 0.5;
  // The picture pixels the rectangle's corners reach, one pixel more on every
  // side for the bilinear neighbours.
  TSpan x, y;
  MapCorners(rect.left, rect.top, rect.right, rect.bottom, m.ia, m.ib, m.ic + hw, m.id, m.ie, m.if_ + hh, x, y);
  TRect& s = placement.Source;
  if (!Cut(x, 1, 0, width, s.left, s.right) || !Cut(y, 1, 0, height, s.top, s.bottom)) return false;
  // Those pixels in the part's frame, and back into the target. An odd side
  // leaves the box's centre on a half pixel: one pixel more covers it.
  const double oddX = width % 2, oddY = height % 2;
  MapCorners(s.left - width / 2 - oddX, s.top - height / 2 - oddY, s.right - width / 2 + oddX,
             s.bottom - height / 2 + oddY, m.fa, m.fb, m.fc, m.fd, m.fe, m.ff, x, y);
  TRect& t = placement.Target;
  if (!Cut(x, 1, rect.left, rect.right, t.left, t.right) || !Cut(y, 1, rect.top, rect.bottom, t.top, t.bottom))
    return false;
  placement.Plain = false;
  return true;
}

void DrawPlacedPicture(const TImg& source, std::int32_t originX, std::int32_t originY, TImg& target,
                       const TPicturePlacement& placement, const TPartTransform& transform, int opacity,
                       std::int32_t width, std::int32_t height) {
  if (!source.HasPixels()) return;
  if (placement.Plain) {
    const std::int64_t column = std::int64_t{placement.Source.left} - originX;
    const std::int64_t row = std::int64_t{placement.Source.top} - originY;
    if (column < 0 || row < 0 || column >= source.Width || row >= source.Height) return;
    source.DrawPartTo(target, placement.Target, opacity, row * source.Width + column);
    return;
  }
  const std::array<double, 6> map = {transform.ia, transform.ib, transform.ic,
                                     transform.id, transform.ie, transform.if_};
  source.DrawTransformedTo(target, placement.Target, map, opacity, width * 0.5 - originX + source.Bounds.left,
                           height * 0.5 - originY + source.Bounds.top, transform.Sampling);
}
