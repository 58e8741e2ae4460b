/*
 * Draws a picture onto another under an affine transform, and also rescales a picture by bilinear
 * sampling and shrinks one by box averaging. DrawTransformedTo turns the six coefficients into
 * fixed-point numbers in 1/32768 pixel and walks the destination rows. For each row it finds the
 * columns whose source position falls in the picture, using NarrowColumns, and takes nearest or
 * bilinear samples 256 at a time into a stack buffer. It composes each buffer over the destination
 * with ComposeOverRow. Bilinear columns whose four neighbours all lie inside the picture go to
 * SampleInteriorRow, and the edge columns go to SampleBilinearRow.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/Img.h"
#include "core/ImgComposeRow.h"
#include "core/ImgSampleRow.h"

namespace {

// A shift right by 15 gives the whole pixel, and a division by 32 gives the 1/1024 pixel units of
// the samplers.
constexpr int64_t kOne = 32768;  // transform positions are in 1/32768 pixel
constexpr int64_t kHalf = kOne / 2;

using int128 = __int128;

// Fixed-point value of a coefficient or offset; false when it is not a
// finite number that fits comfortably in 64 bits (such a transform places no
// pixel of any picture a board can hold).
bool ToFixed(double scaled, bool round, int64_t& out) {
  // Coefficients are rounded to the nearest unit and offsets are truncated; the negated comparison
  // below also rejects NaN.
  const double f = round ? std::floor(scaled + 0.5) : std::trunc(scaled);
  if (!(std::fabs(f) <= 0x1p62)) return false;
  out = static_cast<int64_t>(f);
  return true;
}

int128 FloorDiv(int128 a, int128 b) {  // b > 0
  if (a == static_cast<int64_t>(a) && b == static_cast<int64_t>(b)) {
    // Most rows' numbers fit 64 bits, whose division is many times faster.
    const auto a64 = static_cast<int64_t>(a);
    const auto b64 = static_cast<int64_t>(b);
    const int64_t q = a64 / b64;
    // Truncating division is corrected to floor when there is a remainder and a is negative: a =
    // -7, b = 2 gives q = -3, remainder -1, result -4.
    return (a64 % b64 != 0 && a64 < 0) ? q - 1 : q;
  }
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
    // From and to are ceil and floor bounds taken through FloorDiv. For start -40000, step 32768,
    // lo 0 and hi 65536: from = 72767 / 32768 = 2 and to = 105535 / 32768 + 1 = 4, so columns 2
    // and 3 are kept (positions 25536 and 58304).
    from = FloorDiv(lo - start + step - 1, step);
    to = FloorDiv(hi - 1 - start, step) + 1;
  } else {
    // With step negative the position falls as n grows: it is below hi for n > (start - hi) /
    // |step| and at least lo for n <= (start - lo) / |step|.
    from = FloorDiv(start - hi, -int128{step}) + 1;
    to = FloorDiv(start - lo, -int128{step}) + 1;
  }
  // Both bounds are clamped into [first, last], so each cast fits 64 bits and an empty result
  // leaves first == last.
  if (from > first) first = from > last ? last : static_cast<int64_t>(from);
  if (to < last) last = to < first ? first : static_cast<int64_t>(to);
}

constexpr int64_t kChunk = 256;

}  // namespace

uint32_t TImg::SampleBilinear(int32_t x, int32_t y) const {
  // A picture without pixels samples as transparent 0.
  if (!Pixels) return 0;
  return SampleBilinearPixels(Pixels, Width, Height, x, y);
}

uint32_t TImg::SampleBilinearClamped(int32_t x, int32_t y) const {
  // Positions more than one pixel (1024 units) outside the picture give 0 without calling the
  // sampler.
  if (x < -1024 || y < -1024 || int64_t{x} > int64_t{Width} * 1024 ||
      int64_t{y} > int64_t{Height} * 1024) {
    return 0;
  }
  return SampleBilinear(x, y);
}

void TImg::DrawTransformedTo(TImg& destination, const TRect& rect,
                             std::span<const double, 6> transform, int opacity, double ox,
                             double oy, TSampling sampling) const {
  if (!Pixels || !destination.Pixels || opacity <= 0) return;
  opacity = std::min(opacity, 255);
  const TRect& db = destination.Bounds;
  const TRect area = IntersectRects(rect, db);
  if (area.IsEmpty()) return;
  int64_t h, l, m, o, r, t;
  // The source x position of destination pixel (X, Y) is h X + l Y + r and its y position is m X +
  // o Y + t, measured from the source Bounds corner. Any coefficient that cannot be made fixed
  // point leaves the destination unchanged.
  if (!ToFixed(transform[0] * kOne, true, h) || !ToFixed(transform[1] * kOne, true, l) ||
      !ToFixed(transform[3] * kOne, true, m) || !ToFixed(transform[4] * kOne, true, o) ||
      !ToFixed((ox + transform[2] - Bounds.left) * kOne, false, r) ||
      !ToFixed((oy + transform[5] - Bounds.top) * kOne, false, t)) {
    return;
  }
  // A transform that moves exactly one source pixel per destination pixel along each axis,
  // including 90-degree turns and mirrorings, is drawn by nearest sampling even when bilinear
  // sampling was asked for.
  const bool wholePixels = (h == 0 || l == 0) && std::abs(h) + std::abs(l) == kOne && (m == 0 || o == 0) &&
                           std::abs(m) + std::abs(o) == kOne;
  const bool nearest = sampling == TSampling::Nearest || wholePixels;
  // Positions drawn: [0, size) on the nearest path, [-1, size) pixel on the bilinear one.
  const int64_t low = nearest ? 0 : -kOne;
  const int64_t limitX = int64_t{Width} * kOne;
  const int64_t limitY = int64_t{Height} * kOne;
  const TOverRounding rounding{0, nearest ? 0 : 127};

  const int64_t width = int64_t{area.right} - area.left;
  uint32_t chunk[kChunk];
  for (int64_t y = area.top; y < area.bottom; ++y) {
    // The row's position at column area.left is taken in 128 bits, since l y or h left can
    // overflow 64 bits.
    const int128 sxRow = r + int128{l} * y + int128{h} * area.left;
    const int128 syRow = t + int128{o} * y + int128{m} * area.left;
    int64_t first = 0;
    int64_t last = width;
    NarrowColumns(sxRow, h, low, limitX, first, last);
    NarrowColumns(syRow, m, low, limitY, first, last);
    if (first >= last) continue;
    // The pointer addresses destination column area.left, and `first` and `column` are offsets
    // from it.
    uint32_t* to = destination.Pixels + (y - db.top) * destination.Width + (area.left - db.left);
    // Positions of the drawn columns fit 64 bits.
    const auto sx = static_cast<int64_t>(sxRow + int128{h} * first);
    const auto sy = static_cast<int64_t>(syRow + int128{m} * first);
    // The source row is sy >> 15, and the run is read straight from the picture with no buffer.
    if (nearest && h == kOne && m == 0) {
      // Unrotated rows at scale 1 read consecutive source pixels.
      ComposeOverRow(to + first, Pixels + (sy >> 15) * Width + (sx >> 15), last - first, opacity,
                     rounding);
      continue;
    }
    // Bilinear samples at least half a pixel inside the picture have their
    // four neighbours in it and go to the row kernels.
    int64_t inFirst = first;
    int64_t inLast = last;
    if (!nearest) {
      NarrowColumns(sxRow, h, kHalf, limitX - kHalf, inFirst, inLast);
      NarrowColumns(syRow, m, kHalf, limitY - kHalf, inFirst, inLast);
    }
    for (int64_t column = first; column < last; column += kChunk) {
      const int64_t n = std::min(kChunk, last - column);
      const int64_t px = sx + h * (column - first);
      const int64_t py = sy + m * (column - first);
      if (nearest) {
        for (int64_t i = 0; i < n; ++i) {
          // Within the narrowed columns both positions are non-negative, so the shift is a floor
          // to the pixel that contains the position.
          chunk[i] = Pixels[((py + m * i) >> 15) * Width + ((px + h * i) >> 15)];
        }
      } else {
        // The chunk is split into edge, interior and edge parts. For column 256, n 256, inFirst 10
        // and inLast 300: a = 0 and b = 44, so samples 0 to 43 go to the interior kernel and 44 to
        // 255 to the edge sampler.
        const int64_t a = std::clamp(inFirst - column, int64_t{0}, n);
        const int64_t b = std::clamp(inLast - column, a, n);
        SampleBilinearRow(chunk, Pixels, Width, Height, px, py, h, m, a);
        SampleInteriorRow(chunk + a, Pixels, Width, Height, px + h * a, py + m * a, h, m, b - a);
        SampleBilinearRow(chunk + b, Pixels, Width, Height, px + h * b, py + m * b, h, m, n - b);
      }
      ComposeOverRow(to + column, chunk, n, opacity, rounding);
    }
  }
}

void DrawImageTransformed(const TImg& source, TImg& destination, const TRect& rect,
                          std::span<const double, 6> transform, int opacity, double ox,
                          double oy, TSampling sampling) {
  source.DrawTransformedTo(destination, rect, transform, opacity, ox, oy, sampling);
}

// Pixels are allocated anew, filled by bilinear samples of the old buffer, and the old buffer is
// then freed. When allocation gives no pixels the picture stays empty and Bounds is not changed.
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
        // Source positions are in 1/1024 pixel: old width 100, new width 50 and x = 1 give 102400
        // / 50 = 2048, which is source pixel 2.
        const auto sx = static_cast<int32_t>(oldWidth * 1024.0 * x / Width);
        row[x] = SampleBilinearPixels(old, oldWidth, oldHeight, sx, sy);
      }
    }
  }
  std::free(old);
  Quality = 0;
  if (Width > 0) {
    // The new bounds are centred on the origin: width 5 gives left -2 and right 3.
    const int32_t left = -(Width / 2);
    const int32_t top = -(Height / 2);
    Bounds = Area = TRect{left, top, left + Width, top + Height};
  }
}

// Box-averages the source into a destination no larger than it. Source column x adds into
// destination column dw x / sw, and source row y belongs to destination row y dh / sh. A
// destination row is written once the next source row maps past it: with sh 5 and dh 2, rows 0 to
// 2 make row 0 and rows 3 and 4 make row 1.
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
    // The last source row always flushes, so the final destination row is written.
    if (n == c && y != sh - 1) continue;
    uint32_t* out = destination.Pixels + c * dw;
    for (int64_t x = 0; x < dw; ++x) {
      TSums& s = sums[static_cast<size_t>(x)];
      if (s.count > 0) {
        // The rounded mean adds half the count before dividing.
        auto avg = [&](uint64_t v) { return static_cast<uint32_t>((v + s.count / 2) / s.count); };
        out[x] = avg(s.a) << 24 | avg(s.r) << 16 | avg(s.g) << 8 | avg(s.b);
      }
      // The sums are cleared for the next band, and a destination column that received no source
      // pixel is left untouched.
      s = TSums{};
    }
    c = n;
  }
}
