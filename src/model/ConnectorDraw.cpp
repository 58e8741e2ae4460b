// The handle of a connector, as the editors and the connector display show it.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Img.h"
#include "model/Connector.h"
#include "model/PartTransform.h"

namespace {

// 2^30 bounds the radius and the centre, keeping squared distances well inside int64.
constexpr double kLimit = 1 << 30;

// Integer source-over of straight ARGB with the source's alpha given.
std::uint32_t Over(std::uint32_t dst, std::uint32_t colour, int sa) {
  const int da = static_cast<int>(dst >> 24);
  // The destination keeps the share k that the source leaves; e.g. sa 0x40 over an opaque pixel
  // gives k 191 and t 255, and each channel is the rounded mean weighted by sa and k. The output
  // alpha is the larger of the two.
  const int k = da * (255 - sa) / 255;
  const int t = sa + k;
  // Both fully transparent: the pixel stays.
  if (t == 0) return dst;
  std::uint32_t out = static_cast<std::uint32_t>(std::max(sa, da)) << 24;
  for (int shift : {16, 8, 0}) {
    const int s = static_cast<int>((colour >> shift) & 0xFF);
    const int d = static_cast<int>((dst >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>((s * sa + d * k + t / 2) / t) << shift;
  }
  return out;
}

// The kind's mark across the handle: joining kinds a diagonal, deforming ones
// a horizontal or vertical stroke, fixed ones the other diagonal.
bool OnMark(int kind, std::int64_t dx, std::int64_t dy) {
  switch (kind) {
    case kConnectorDeform: return dy == 0;
    case kConnectorDeformRotate: return dx == 0;
    case kConnectorFixedInput:
    case kConnectorFixedOutput: return dx == -dy;
    // Kinds not listed get the diagonal only when joining.
    default: return kind % 5 == 0 && dy == dx;
  }
}

}  // namespace

TRect TConnector::Draw(TImg* image, const TPartTransform& transform, double scale) const {
  const double radius = std::trunc(Radius * scale);
  const double x = std::floor(transform.fa * X + transform.fb * Y + transform.fc + 0.5);
  // The radius is truncated after scaling, and the centre is rounded to the nearest pixel through
  // the forward map.
  const double y = std::floor(transform.fd * X + transform.fe * Y + transform.ff + 0.5);
  // Stored radii and scales come from files: out-of-range values draw nothing.
  for (double v : {radius, x, y})
    if (!std::isfinite(v) || std::fabs(v) > kLimit) return TRect{};
  if (radius < 0) return TRect{};
  const auto r = static_cast<std::int64_t>(radius);
  const auto cx = static_cast<std::int64_t>(x);
  const auto cy = static_cast<std::int64_t>(y);
  // The square spans cx - r to cx + r inclusive, hence the +1 on the right and bottom edges.
  const TRect whole{static_cast<std::int32_t>(cx - r), static_cast<std::int32_t>(cy - r),
                    static_cast<std::int32_t>(cx + r + 1), static_cast<std::int32_t>(cy + r + 1)};
  if (!image) return whole;
  const TRect rect = IntersectRects(whole, image->Bounds);
  if (rect.IsEmpty() || !image->HasPixels()) return rect;

  // Fixed outputs get a dark centre and other kinds a light one, both laid at alpha 0x40.
  const std::uint32_t centre = Kind == kConnectorFixedOutput ? 0x40000000u : 0x40FFFFFFu;
  const std::uint32_t ring = 0xC0FF0000u;
  const std::int64_t inner = r * r;
  const std::int64_t outer = (r + 1) * (r + 1);
  const std::int64_t core = (r - 1) * (r - 1);
  for (std::int32_t py = rect.top; py < rect.bottom; ++py) {
    std::uint32_t* row = image->Pixels + static_cast<std::int64_t>(py - image->Bounds.top) * image->Width;
    for (std::int32_t px = rect.left; px < rect.right; ++px) {
      const std::int64_t dx = px - cx;
      const std::int64_t dy = py - cy;
      const std::int64_t d2 = dx * dx + dy * dy;
      // Pixels at distance r + 1 or more are outside the ring.
      if (d2 >= outer) continue;
      std::uint32_t& pixel = row[px - image->Bounds.left];
      const double d = std::sqrt(static_cast<double>(d2));
      double coverage;
      if (d2 < inner) {
        pixel = Over(pixel, centre, 0x40);
        if (OnMark(Kind, dx, dy))
          coverage = 255;
        else if (Kind == kConnectorFixedOutput || d2 < core)
          coverage = 0;
        else
          coverage = 255 - (static_cast<double>(r) - d) * 255;
      } else {
        // Beyond r, coverage falls to 0 at r + 1; e.g. d = r + 0.5 gives 127.5, truncated to 127.
        coverage = 255 - (d - static_cast<double>(r)) * 255;
      }
      int c = static_cast<int>(std::trunc(coverage));
      // Coverage outside 0 to 255 is drawn as 255.
      if (c < 0 || c > 255) c = 255;
      // The ring alpha is scaled by coverage; e.g. c 127 gives 0xC0 * 127 / 255 = 95.
      if (c > 0) pixel = Over(pixel, ring, 0xC0 * c / 255);
    }
  }
  return rect;
}
