/*
 * Implements the shared pixel primitives: dash patterns, solid and gradient rectangle fills,
 * axis-aligned styled lines and HSV colour steps. The routines that write pixels clip to the image
 * and return early when it has no pixels. All of them keep to integer arithmetic with fixed-point
 * factors: 1/65536 for fills, 1/1024 for line slopes and 1/4096 for colour steps.
 */
#include "parts/table/TableDrawing.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/Colors.h"
#include "core/Img.h"
#include "parts/table/TableFault.h"
#include "parts/table/TableRecords.h"

// Dashed draws 8 of every 10 positions and dotted 2 of every 4. Dash-dot leaves gaps at 16..18 and
// 22..24 of 27, and dash-dot-dot adds a third at 28..30 of 33. A value outside the listed types
// draws.
bool LineTypeDraws(std::int32_t type, std::int64_t k) {
  switch (static_cast<TLineType>(type)) {
    case TLineType::None: return false;
    case TLineType::Solid: return true;
    case TLineType::Dashed: return k % 10 <= 7;
    case TLineType::Dotted: return k % 4 <= 1;
    case TLineType::DashDot: {
      const std::int64_t m = k % 27;
      return !(m >= 16 && m <= 18) && !(m >= 22 && m <= 24);
    }
    case TLineType::DashDotDot: {
      const std::int64_t m = k % 33;
      return !(m >= 16 && m <= 18) && !(m >= 22 && m <= 24) && !(m >= 28 && m <= 30);
    }
  }
  return true;
}

namespace {

// One pixel of a gradient at factor f (0 ... 65536, in 1/65536) from c1 to
// c2. The products stay below 2^24, so 32 bits hold them.
std::uint32_t Mix(std::uint32_t c1, std::uint32_t c2, std::uint32_t f) {
  // Alpha is set opaque and each colour byte is mixed separately: f 0 gives c1, 65536 gives c2 and
  // 32768 the midpoint.
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
    out |= (((f * b + (65536 - f) * a) >> 16) & 0xFF) << shift;
  }
  return out;
}

}  // namespace

void FillBackground(TImg& image, std::int64_t left, std::int64_t top, std::int64_t w, std::int64_t h,
                    std::int32_t type, std::uint32_t c1, std::uint32_t c2) {
  const auto fill = static_cast<TBackgroundType>(type);
  if (type < static_cast<std::int32_t>(TBackgroundType::Solid) || type >= static_cast<std::int32_t>(TBackgroundType::Picture) ||
      !image.HasPixels())
    return;
  // The box is clipped first, but the factors still use the unclipped left, top, w and h, so a
  // partly visible box shows only its share of the gradient.
  const std::int64_t x0 = std::max<std::int64_t>(left, 0), x1 = std::min<std::int64_t>(left + w, image.Width);
  const std::int64_t y0 = std::max<std::int64_t>(top, 0), y1 = std::min<std::int64_t>(top + h, image.Height);
  if (x0 >= x1 || y0 >= y1) return;
  if (fill == TBackgroundType::Solid) {
    for (std::int64_t y = y0; y < y1; ++y) std::fill(image.Pixels + y * image.Width + x0, image.Pixels + y * image.Width + x1, Opaque(c1));
    return;
  }
  // The factor is a part by the column plus a part by the row; x0 and y0
  // lie inside the box, so each part is from 0 to below 65536 (or 32768).
  const auto rowOf = [&](std::int64_t y) { return image.Pixels + y * image.Width; };
  // A top-down gradient is constant along each row, so every row is a single fill.
  if (fill == TBackgroundType::FromTop) {
    for (std::int64_t y = y0; y < y1; ++y)
      std::fill(rowOf(y) + x0, rowOf(y) + x1, Mix(c1, c2, static_cast<std::uint32_t>(Divide((y - top) << 16, h))));
    return;
  }
  // Column parts are computed once per column and reused on every row. The diagonal types give
  // half weight to the column and half to the row, and top right counts columns from the right
  // edge.
  std::vector<std::uint32_t> across(static_cast<std::size_t>(x1 - x0), 0);
  for (std::int64_t x = x0; x < x1; ++x) {
    std::int64_t f = 0;
    if (fill == TBackgroundType::FromLeft) f = Divide((x - left) << 16, w);
    if (fill == TBackgroundType::FromTopLeft) f = Divide((x - left) << 15, w);
    if (fill == TBackgroundType::FromTopRight) f = Divide((w + left - x - 1) << 15, w);
    across[static_cast<std::size_t>(x - x0)] = static_cast<std::uint32_t>(f);
  }
  if (fill == TBackgroundType::FromLeft) {
    // Every row is the first one.
    for (std::int64_t x = x0; x < x1; ++x) rowOf(y0)[x] = Mix(c1, c2, across[static_cast<std::size_t>(x - x0)]);
    // Rows after the first are copies of it.
    for (std::int64_t y = y0 + 1; y < y1; ++y) std::copy(rowOf(y0) + x0, rowOf(y0) + x1, rowOf(y) + x0);
    return;
  }
  for (std::int64_t y = y0; y < y1; ++y) {
    const auto down = static_cast<std::uint32_t>(Divide((y - top) << 15, h));
    std::uint32_t* row = rowOf(y);
    for (std::int64_t x = x0; x < x1; ++x) row[x] = Mix(c1, c2, across[static_cast<std::size_t>(x - x0)] + down);
  }
}

void DrawStyledLine(TImg& image, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                    std::int32_t width, std::int32_t type, std::uint32_t colour) {
  // A type of 0 or below draws no line.
  if (type <= 0 || !image.HasPixels()) return;
  // Far beyond the image a line only clips: the arithmetic stays in range.
  for (std::int64_t* v : {&x1, &y1, &x2, &y2}) *v = std::clamp<std::int64_t>(*v, INT32_MIN, INT32_MAX);
  // Sorting each axis lets the walk always go forward from start to end.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 && y1 == y2) return;
  // The line walks along its longer axis. The slope is the shorter extent per step in 1/1024: 10
  // across over 40 down gives 256, and adding 512 rounds the cross position.
  const bool alongY = x2 - x1 < y2 - y1;
  const std::int64_t start = alongY ? y1 : x1, end = alongY ? y2 : x2;
  const std::int64_t minor = alongY ? x1 : y1;
  const std::int64_t slope = Divide((alongY ? x2 - x1 : y2 - y1) * 1024, end - start);
  const std::int64_t size = alongY ? image.Height : image.Width;
  const std::int64_t minorSize = alongY ? image.Width : image.Height;
  // Width spreads around the centre: width 4 covers 2 pixels before and 1 after, while widths 0
  // and 1 draw a single pixel.
  const std::int64_t before = width >= 2 ? width / 2 : 0;
  const std::int64_t after = width >= 2 ? (width + 1) / 2 - 1 : 0;
  for (std::int64_t i = std::max<std::int64_t>(start, 0); i <= std::min(end, size - 1); ++i) {
    // The dash pattern counts from the line's start rather than from its first visible pixel, so
    // clipping does not shift the dashes.
    if (!LineTypeDraws(type, i - start)) continue;
    const std::int64_t at = minor + Divide(slope * (i - start) + 512, 1024);
    const std::int64_t from = std::max<std::int64_t>(at - before, 0), to = std::min(at + after, minorSize - 1);
    for (std::int64_t j = from; j <= to; ++j) {
      const std::int64_t x = alongY ? j : i, y = alongY ? i : j;
      image.Pixels[y * image.Width + x] = colour;
    }
  }
}

std::uint32_t ColorStep(std::uint32_t c1, std::uint32_t c2, std::int64_t step, std::int64_t count) {
  // Otherwise the HSV fields are interpolated linearly in 1/4096 and held to their ranges. Hue
  // goes up to 3599 and is mixed as a plain number. Step 1 of 3 gives f = 2048, halfway, and a
  // count below 2 keeps c1's HSV.
  if (step == 0) return Opaque(c1);
  const std::uint32_t a = RgbToHsv(c1 & 0xFFFFFF, 0), b = RgbToHsv(c2 & 0xFFFFFF, 0);
  const std::int64_t f = count < 2 ? 0 : Divide(step * 4096, count - 1);
  const std::int64_t g = 4096 - f;
  const auto mix = [&](int shift, std::int64_t mask, std::int64_t top) {
    const std::int64_t first = (a >> shift) & mask, second = (b >> shift) & mask;
    return std::clamp<std::int64_t>((second * f + first * g) / 4096, 0, top);
  };
  const std::int64_t hue = mix(16, 0xFFFF, 3599), saturation = mix(8, 0xFF, 255), value = mix(0, 0xFF, 255);
  return Opaque(HsvToRgb(static_cast<std::uint32_t>(hue << 16 | saturation << 8 | value)));
}
