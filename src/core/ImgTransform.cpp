#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/Img.h"
#include "core/ImgComposeRow.h"

bool NearestSampling = false;

namespace {

// floor(n / d) for 0 <= n < 2^40 and 0 < d, given inverse = 1.0 / d: the
// quotient taken at n + 0.5 lies at least 0.5 / d from an integer, far more
// than the rounding error of the product, so its floor is exact. One division
// per sample instead of four.
inline uint32_t Quotient(uint32_t n, double inverse) {
  return static_cast<uint32_t>((n + 0.5) * inverse);
}

// The weights lose at most 3 in their truncations: their sum is 1021 ... 1024.
constexpr double kInverseWeightSum[4] = {1.0 / 1021, 1.0 / 1022, 1.0 / 1023, 1.0 / 1024};

// Alpha-weighted bilinear sample of a width x height picture at (x, y) in
// 1/1024 pixel; neighbours outside the picture count as transparent.
uint32_t Sample(const uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y) {
  if (x < 0 || y < 0) return 0;
  const int64_t xs = int64_t{x} + 512;
  const int64_t ys = int64_t{y} + 512;
  const int64_t i = xs >> 10;
  const int64_t j = ys >> 10;
  if (i > width || j > height) return 0;
  const uint32_t fx = static_cast<uint32_t>(xs & 1023);
  const uint32_t fy = static_cast<uint32_t>(ys & 1023);
  const int64_t at = j * width + i;  // index of the lower right neighbour
  uint32_t p00, p10, p01, p11;
  if (i > 0 && j > 0 && i < width && j < height) {
    p00 = pixels[at - width - 1];
    p10 = pixels[at - width];
    p01 = pixels[at - 1];
    p11 = pixels[at];
  } else {
    const bool left = i > 0;
    const bool right = i < width;
    const bool up = j > 0;
    const bool down = j < height;
    p00 = up && left ? pixels[at - width - 1] : 0;
    p10 = up && right ? pixels[at - width] : 0;
    p01 = down && left ? pixels[at - 1] : 0;
    p11 = down && right ? pixels[at] : 0;
  }
  if (p00 == p10 && p00 == p01 && p00 == p11) return p00;
  if (((p00 | p10 | p01 | p11) >> 24) == 0) return 0;
  const uint32_t w00 = ((1024 - fx) * (1024 - fy)) >> 10;
  const uint32_t w10 = (fx * (1024 - fy)) >> 10;
  const uint32_t w01 = ((1024 - fx) * fy) >> 10;
  const uint32_t w11 = (fx * fy) >> 10;
  const uint32_t sum = w00 + w10 + w01 + w11;
  const uint32_t b00 = (p00 >> 24) * w00;
  const uint32_t b10 = (p10 >> 24) * w10;
  const uint32_t b01 = (p01 >> 24) * w01;
  const uint32_t b11 = (p11 >> 24) * w11;
  const uint32_t total = b00 + b10 + b01 + b11;
  if (total == 0) return 0;
  const double inverse = 1.0 / total;
  uint32_t out = Quotient(total + sum / 2, kInverseWeightSum[sum - 1021]) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = b00 * ((p00 >> shift) & 0xFF) + b10 * ((p10 >> shift) & 0xFF) +
                       b01 * ((p01 >> shift) & 0xFF) + b11 * ((p11 >> shift) & 0xFF);
    out |= Quotient(c + total / 2, inverse) << shift;
  }
  return out;
}

constexpr int64_t kOne = 32768;  // transform positions are in 1/32768 pixel

using int128 = __int128;

// Fixed-point value of a coefficient or offset; false when it is not a
// finite number that fits comfortably in 64 bits (such a transform places no
// pixel of any picture a board can hold).
bool ToFixed(double scaled, bool round, int64_t& out) {
  const double f = round ? std::floor(scaled + 0.5) : std::trunc(scaled);
  if (!(std::fabs(f) <= 0x1p62)) return false;
  out = static_cast<int64_t>(f);
  return true;
}

int128 FloorDiv(int128 a, int128 b) {  // b > 0
  const int128 q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The columns n of [first, last) for which lo <= start + n * step < hi.
// Positions are taken in 128 bits, so strongly reduced pictures and far
// offsets cannot overflow; inside the range they fit 64 bits again.
void NarrowColumns(int128 start, int64_t step, int64_t lo, int64_t hi, int64_t& first,
                   int64_t& last) {
  if (step == 0) {
    if (start < lo || start >= hi) last = first;
    return;
  }
  int128 from, to;  // n in [from, to)
  if (step > 0) {
    from = FloorDiv(lo - start + step - 1, step);
    to = FloorDiv(hi - 1 - start, step) + 1;
  } else {
    from = FloorDiv(start - hi, -int128{step}) + 1;
    to = FloorDiv(start - lo, -int128{step}) + 1;
  }
  if (from > first) first = from > last ? last : static_cast<int64_t>(from);
  if (to < last) last = to < first ? first : static_cast<int64_t>(to);
}

constexpr int64_t kChunk = 256;

}  // namespace

uint32_t TImg::SampleBilinear(int32_t x, int32_t y) const {
  if (!Pixels) return 0;
  return Sample(Pixels, Width, Height, x, y);
}

uint32_t TImg::SampleBilinearClamped(int32_t x, int32_t y) const {
  if (x < -1024 || y < -1024 || int64_t{x} > int64_t{Width} * 1024 ||
      int64_t{y} > int64_t{Height} * 1024) {
    return 0;
  }
  return SampleBilinear(x, y);
}

void TImg::DrawTransformedTo(TImg& destination, const TRect& rect,
                             std::span<const double, 6> transform, int opacity, double ox,
                             double oy) const {
  if (!Pixels || !destination.Pixels || opacity <= 0) return;
  opacity = std::min(opacity, 255);
  const TRect& db = destination.Bounds;
  const TRect area = IntersectRects(rect, db);
  if (area.IsEmpty()) return;
  int64_t h, l, m, o, r, t;
  if (!ToFixed(transform[0] * kOne, true, h) || !ToFixed(transform[1] * kOne, true, l) ||
      !ToFixed(transform[3] * kOne, true, m) || !ToFixed(transform[4] * kOne, true, o) ||
      !ToFixed((ox + transform[2] - Bounds.left) * kOne, false, r) ||
      !ToFixed((oy + transform[5] - Bounds.top) * kOne, false, t)) {
    return;
  }
  const bool nearest = NearestSampling || ((h == 0 || l == 0) && std::abs(h) + std::abs(l) == kOne &&
                                           (m == 0 || o == 0) && std::abs(m) + std::abs(o) == kOne);
  // Positions drawn: [0, size) on the nearest path, [-1, size) pixel on the bilinear one.
  const int64_t low = nearest ? 0 : -kOne;
  const int64_t limitX = int64_t{Width} * kOne;
  const int64_t limitY = int64_t{Height} * kOne;
  const TOverRounding rounding{0, nearest ? 0 : 127};

  const int64_t width = int64_t{area.right} - area.left;
  auto row = [&](int64_t y) {
    return destination.Pixels + (y - db.top) * destination.Width + (area.left - db.left);
  };

  if (nearest && h == kOne && m == 0) {
    // Unrotated rows at scale 1 read consecutive source pixels.
    for (int64_t y = area.top; y < area.bottom; ++y) {
      const int128 sxRow = r + int128{l} * y + int128{h} * area.left;
      const int128 syRow = t + int128{o} * y;
      int64_t first = 0;
      int64_t last = width;
      NarrowColumns(sxRow, h, low, limitX, first, last);
      NarrowColumns(syRow, 0, low, limitY, first, last);
      if (first >= last) continue;
      const auto sx = static_cast<int64_t>(sxRow + int128{h} * first);
      const auto sy = static_cast<int64_t>(syRow);
      ComposeOverRow(row(y) + first, Pixels + (sy >> 15) * Width + (sx >> 15), last - first,
                     opacity, rounding);
    }
    return;
  }

  uint32_t chunk[kChunk];
  for (int64_t y = area.top; y < area.bottom; ++y) {
    uint32_t* to = row(y);
    for (int64_t column = 0; column < width; column += kChunk) {
      const int64_t x0 = area.left + column;
      const int128 sxRow = r + int128{l} * y + int128{h} * x0;
      const int128 syRow = t + int128{o} * y + int128{m} * x0;
      int64_t first = 0;
      int64_t last = std::min<int64_t>(kChunk, width - column);
      NarrowColumns(sxRow, h, low, limitX, first, last);
      NarrowColumns(syRow, m, low, limitY, first, last);
      if (first >= last) continue;
      int64_t sx = static_cast<int64_t>(sxRow + int128{h} * first);
      int64_t sy = static_cast<int64_t>(syRow + int128{m} * first);
      const int64_t n = last - first;
      if (nearest) {
        for (int64_t i = 0; i < n; ++i, sx += h, sy += m) {
          chunk[i] = Pixels[(sy >> 15) * Width + (sx >> 15)];
        }
      } else {
        for (int64_t i = 0; i < n; ++i, sx += h, sy += m) {
          chunk[i] = Sample(Pixels, Width, Height, static_cast<int32_t>(sx / 32),
                            static_cast<int32_t>(sy / 32));
        }
      }
      ComposeOverRow(to + column + first, chunk, n, opacity, rounding);
    }
  }
}

void DrawImageTransformed(const TImg& source, TImg& destination, const TRect& rect,
                          std::span<const double, 6> transform, int opacity, double ox,
                          double oy) {
  source.DrawTransformedTo(destination, rect, transform, opacity, ox, oy);
}

void TImg::Rescale(int32_t width, int32_t height) {
  if (AllocationFailed) return;
  uint32_t* old = Pixels;
  const int32_t oldWidth = Width;
  const int32_t oldHeight = Height;
  Pixels = nullptr;
  Allocate(width, height);
  if (Pixels && old) {
    for (int32_t y = 0; y < Height; ++y) {
      const auto sy = static_cast<int32_t>(oldHeight * 1024.0 * y / Height);
      uint32_t* row = Pixels + int64_t{y} * Width;
      for (int32_t x = 0; x < Width; ++x) {
        const auto sx = static_cast<int32_t>(oldWidth * 1024.0 * x / Width);
        row[x] = Sample(old, oldWidth, oldHeight, sx, sy);
      }
    }
  }
  std::free(old);
  Quality = 0;
  if (Width > 0) {
    const int32_t left = -(Width / 2);
    const int32_t top = -(Height / 2);
    Bounds = Area = TRect{left, top, left + Width, top + Height};
  }
}

void DownscaleAverageTo(const TImg& source, TImg& destination) {
  if (!source.Pixels || !destination.Pixels) return;
  const int64_t sw = source.Width;
  const int64_t sh = source.Height;
  const int64_t dw = destination.Width;
  const int64_t dh = destination.Height;
  if (dw > sw || dh > sh) return;
  struct TSums {
    uint64_t count, a, r, g, b;
  };
  std::vector<TSums> sums(static_cast<size_t>(dw));
  int64_t c = 0;
  for (int64_t y = 0; y < sh; ++y) {
    const uint32_t* row = source.Pixels + y * sw;
    for (int64_t x = 0; x < sw; ++x) {
      TSums& s = sums[static_cast<size_t>(dw * x / sw)];
      const uint32_t p = row[x];
      ++s.count;
      s.a += p >> 24;
      s.r += (p >> 16) & 0xFF;
      s.g += (p >> 8) & 0xFF;
      s.b += p & 0xFF;
    }
    const int64_t n = (y + 1) * dh / sh;
    if (n == c && y != sh - 1) continue;
    uint32_t* out = destination.Pixels + c * dw;
    for (int64_t x = 0; x < dw; ++x) {
      TSums& s = sums[static_cast<size_t>(x)];
      if (s.count > 0) {
        auto avg = [&](uint64_t v) { return static_cast<uint32_t>((v + s.count / 2) / s.count); };
        out[x] = avg(s.a) << 24 | avg(s.r) << 16 | avg(s.g) << 8 | avg(s.b);
      }
      s = TSums{};
    }
    c = n;
  }
}
