/*
 * Checks that every available row-sampling kernel reproduces the bilinear sampler bit for bit on
 * interior rows, and that transformed drawing matches a reference computed pixel by pixel.
 * Pictures come from FillPicture, and Kernels lists only the kernels the machine offers. The first
 * test compares SampleInteriorRowWith with SampleBilinear. The second builds TDrawCase placements,
 * turns each into a destination-to-source map with MapFor, then has ExpectDrawnLikeTheReference
 * compare DrawTransformedTo with ReferenceDraw. One seeded generator is threaded through every
 * call, so the pictures depend on the order of the calls.
 */
#include "core/ImgSampleRow.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/Img.h"
#include "core/ImgComposeRow.h"

namespace {

using int128 = __int128;

// The product is taken in 64 bits so that large pictures cannot overflow int32 when counting
// pixels, such as the 70000-wide ones.
std::vector<uint32_t> Picture(const TImg& image) {
  return std::vector<uint32_t>(image.Pixels, image.Pixels + int64_t{image.Width} * image.Height);
}

// What the pictures hold: each kind takes the samplers through other short
// cuts (equal neighbours, opaque neighbours, no visible weight).
enum class TFill {
  Mixed,             // runs of transparent (with colour), opaque and partly transparent pixels
  Opaque,            // opaque, in flat blocks and noise
  HalfTransparent,   // alpha 128, random colours
  ClearWithColour,   // alpha 0 everywhere, colours kept
};

// Writes pixels in runs of 1 to 40, where one run in three repeats a single colour to give equal
// neighbours. In Mixed each run also picks a kind: 0 is transparent, 1 opaque, 2 a random alpha
// from 1 to 254, and 3 an alpha shared by the whole run. Colour channels are always kept, even
// where alpha is 0.
void FillPicture(TImg& image, TFill fill, std::mt19937& random) {
  const int64_t count = int64_t{image.Width} * image.Height;
  int64_t i = 0;
  while (i < count) {
    const int kind = fill == TFill::Mixed ? static_cast<int>(random() % 4) : 0;
    // The run is clamped to the pixels left, so i never passes count.
    const int64_t run = std::min<int64_t>(count - i, 1 + random() % 40);
    const uint32_t flat = random();
    const bool isFlat = random() % 3 == 0;
    for (int64_t k = 0; k < run; ++k, ++i) {
      const uint32_t colour = (isFlat ? flat : random()) & 0x00FFFFFF;
      uint32_t alpha = 0;
      switch (fill) {
        case TFill::Mixed:
          // Kind 3 takes the top byte of the run's flat value, so the whole run shares one alpha
          // that can be anywhere from 0 to 255.
          alpha = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? 1 + random() % 254 : flat >> 24;
          break;
        case TFill::Opaque:
          alpha = 255;
          break;
        case TFill::HalfTransparent:
          alpha = 128;
          break;
        case TFill::ClearWithColour:
          alpha = 0;
          break;
      }
      image.Pixels[i] = alpha << 24 | colour;
    }
  }
}

// Keeps only the kernels HasRowKernel accepts, in the order Plain, Sse2, Avx2, so the test still
// runs where SIMD is missing.
std::vector<TRowKernel> Kernels() {
  std::vector<TRowKernel> kernels;
  for (TRowKernel k : {TRowKernel::Plain, TRowKernel::Sse2, TRowKernel::Avx2}) {
    if (HasRowKernel(k)) kernels.push_back(k);
  }
  return kernels;
}

// Rows of samples that stay half a pixel inside pictures of every kind and
// shape, at steps from a hundredth of a pixel to hundreds of pixels in every
// direction, from starts anywhere inside and on the inner border: every
// kernel gives the sampler's values bit for bit.
TEST(ImgSampleRow, InteriorKernelsMatchTheSampler) {
  // A fixed seed makes every failure reproducible.
  std::mt19937 random(20240917);
  struct Shape {
    int32_t width, height;
  };
  // 70000 wide takes the plain kernel whatever is asked for.
  const Shape shapes[] = {{2, 2}, {3, 40}, {40, 3}, {37, 29}, {256, 128}, {70000, 3}};
  const TFill fills[] = {TFill::Mixed, TFill::Opaque, TFill::HalfTransparent,
                         TFill::ClearWithColour};
  // Positions are in 1/32768 pixel, so kOne is one pixel and kHalf lands on a pixel centre.
  constexpr int64_t kOne = 32768;
  constexpr int64_t kHalf = kOne / 2;
  std::uniform_real_distribution<double> angle(0, 2 * std::numbers::pi);
  // The step length is log-uniform between 0.01 and 300 pixels, so tiny and huge steps are equally
  // likely.
  std::uniform_real_distribution<double> logScale(std::log(0.01), std::log(300.0));
  for (const Shape& shape : shapes) {
    for (TFill fill : fills) {
      TImg image(shape.width, shape.height);
      FillPicture(image, fill, random);
      // For width 2: 2 * 32768 - 16384 = 49152, so x runs from the first pixel's centre up to just
      // before the last one's.
      const int64_t hiX = int64_t{shape.width} * kOne - kHalf;  // interior: [kHalf, hi)
      const int64_t hiY = int64_t{shape.height} * kOne - kHalf;
      for (int trial = 0; trial < 150; ++trial) {
        int64_t h, m;
        switch (trial % 5) {
          case 0:  // exact pixel steps, also straight down or across
            h = kOne * static_cast<int64_t>(random() % 3);
            m = kOne * static_cast<int64_t>(random() % 2);
            break;
          case 1:  // the smallest steps
            // Steps of -1, 0 or 1 units; when both are 0 every sample of the row falls on the same
            // point.
            h = static_cast<int64_t>(random() % 3) - 1;
            m = static_cast<int64_t>(random() % 3) - 1;
            break;
          default: {
            const double a = angle(random);
            const double step = std::exp(logScale(random)) * kOne;
            h = std::llround(std::cos(a) * step);
            m = std::llround(std::sin(a) * step);
          }
        }
        int64_t sx, sy;
        // Every seventh trial starts on a corner of the interior, at either kHalf or hi - 1.
        if (trial % 7 == 0) {  // on the inner border
          sx = random() % 2 ? kHalf : hiX - 1;
          sy = random() % 2 ? kHalf : hiY - 1;
        } else {
          // hiX - kHalf is at least 32768 because every shape is at least 2 wide and 2 high, so
          // the modulus is never 0.
          sx = kHalf + static_cast<int64_t>(random() % static_cast<uint64_t>(hiX - kHalf));
          sy = kHalf + static_cast<int64_t>(random() % static_cast<uint64_t>(hiY - kHalf));
        }
        int64_t count = 0;
        const int64_t cap = 1 + random() % 300;
        // The row grows only while each sample stays inside the interior. The start is already
        // inside, so count is at least 1, and the kernel is never asked for an edge sample.
        while (count < cap && sx + count * h >= kHalf && sx + count * h < hiX &&
               sy + count * m >= kHalf && sy + count * m < hiY) {
          ++count;
        }
        std::vector<uint32_t> expected(static_cast<size_t>(count));
        for (int64_t n = 0; n < count; ++n) {
          // Dividing by 32 turns 1/32768 into the sampler's 1/1024 units; positions here are
          // non-negative, so this is a floor, for example 16384 / 32 = 512.
          expected[n] = image.SampleBilinear(static_cast<int32_t>((sx + n * h) / 32),
                                             static_cast<int32_t>((sy + n * m) / 32));
        }
        for (TRowKernel kernel : Kernels()) {
          // One extra slot holds a sentinel that catches any write past count.
          std::vector<uint32_t> out(static_cast<size_t>(count) + 1, 0xDEADBEEF);
          SampleInteriorRowWith(kernel, out.data(), image.Pixels, image.Width, image.Height, sx,
                                sy, h, m, count);
          EXPECT_EQ(out.back(), 0xDEADBEEF) << "wrote past the row";
          out.pop_back();
          ASSERT_EQ(out, expected) << "kernel " << int(kernel) << " picture " << shape.width
                                   << "x" << shape.height << " fill " << int(fill) << " start "
                                   << sx << "," << sy << " step " << h << "," << m;
        }
      }
    }
  }
}

// Transformed drawing computed pixel by pixel from its definition: fixed-point
// coefficients, positions in 128 bits, the sampler and the plain over rule.
void ReferenceDraw(const TImg& source, TImg& destination, const TRect& rect,
                   const std::array<double, 6>& map, int opacity, double ox, double oy, TSampling sampling) {
  // Nothing is drawn for opacity 0 or below, and opacity above 255 counts as 255.
  if (opacity <= 0) return;
  opacity = std::min(opacity, 255);
  constexpr double kOne = 32768;
  // Rounds to the nearest 1/32768, with ties going up: 0.7 gives floor(22937.6 + 0.5) = 22938.
  auto coefficient = [](double v) { return static_cast<int64_t>(std::floor(v * kOne + 0.5)); };
  const int64_t h = coefficient(map[0]), l = coefficient(map[1]);
  const int64_t m = coefficient(map[3]), o = coefficient(map[4]);
  // The translation is truncated toward zero and taken relative to the source's bounds, so source
  // positions start at 0.
  const auto r = static_cast<int64_t>(std::trunc((ox + map[2] - source.Bounds.left) * kOne));
  const auto t = static_cast<int64_t>(std::trunc((oy + map[5] - source.Bounds.top) * kOne));
  // Nearest is used when asked for, or when the rounded matrix just swaps or flips axes by whole
  // pixels. For example, the quarter turn {0, 1, -1, 0} gives h = 0, l = 32768, m = -32768, o = 0.
  const bool nearest = sampling == TSampling::Nearest ||
                       ((h == 0 || l == 0) && std::abs(h) + std::abs(l) == 32768 &&
                        (m == 0 || o == 0) && std::abs(m) + std::abs(o) == 32768);
  // Limits and products are kept in 128 bits because l * y and h * x overflow 64-bit arithmetic
  // nowhere here, yet pass 32 bits when far from the origin.
  const int128 limitX = int128{source.Width} * 32768;
  const int128 limitY = int128{source.Height} * 32768;
  // The bilinear path accepts positions up to one pixel before the left or top edge, while nearest
  // accepts them only from 0.
  const int128 low = nearest ? 0 : -32768;
  const TRect area = IntersectRects(rect, destination.Bounds);
  for (int64_t y = area.top; y < area.bottom; ++y) {
    for (int64_t x = area.left; x < area.right; ++x) {
      // Destination coordinates are absolute, so the map's offsets already include the
      // destination's position.
      const int128 sx = r + int128{l} * y + int128{h} * x;
      const int128 sy = t + int128{o} * y + int128{m} * x;
      if (sx < low || sy < low || sx >= limitX || sy >= limitY) continue;
      uint32_t p;
      if (nearest) {
        // sx and sy are non-negative here, so shifting right by 15 floors them to pixel indices.
        p = source.Pixels[static_cast<int64_t>(sy >> 15) * source.Width +
                          static_cast<int64_t>(sx >> 15)];
      } else {
        // sx and sy can be negative down to -32768, and division truncates toward zero: -32767 /
        // 32 = -1023.
        p = source.SampleBilinear(static_cast<int32_t>(sx / 32), static_cast<int32_t>(sy / 32));
      }
      // The pixel's offset is counted from the destination's top-left bound.
      uint32_t* d = destination.Pixels + (y - destination.Bounds.top) * destination.Width +
                    (x - destination.Bounds.left);
      // Composes one pixel with the plain kernel; the rounding term is 0 on the nearest path and
      // 127 on the bilinear path.
      ComposeOverRowWith(TOverKernel::Plain, d, &p, 1, opacity,
                         TOverRounding{0, nearest ? 0 : 127});
    }
  }
}

// Describes one placement of a source picture on a destination, with the angle in radians and the
// mirror flag negating the first row of the inverse map.
struct TDrawCase {
  std::string name;
  TRect source;                     // the picture's bounds
  TFill fill;
  TRect destination;                // the destination's bounds
  TRect rect;                       // drawn rectangle; empty: the whole destination
  double angle, scaleX, scaleY;     // the placement of the picture on the destination
  bool mirror;
  double shiftX, shiftY;            // of the picture's centre from the destination's
  int opacity;
  bool nearestFlag;
};

// The placement's inverse, destination point to source point.
std::array<double, 6> MapFor(const TDrawCase& c) {
  // The rotation is inverted and divided by the scales, giving rows {h, l} and {m, o} in the order
  // ReferenceDraw reads them from the map.
  const double cs = std::cos(c.angle), sn = std::sin(c.angle);
  const double m0 = (c.mirror ? -cs : cs) / c.scaleX, m1 = (c.mirror ? -sn : sn) / c.scaleX;
  const double m2 = -sn / c.scaleY, m3 = cs / c.scaleY;
  const double cxS = (c.source.left + c.source.right) / 2.0;
  const double cyS = (c.source.top + c.source.bottom) / 2.0;
  const double cxD = (c.destination.left + c.destination.right) / 2.0 + c.shiftX;
  const double cyD = (c.destination.top + c.destination.bottom) / 2.0 + c.shiftY;
  // The offsets are chosen so the destination's shifted centre maps onto the source's centre.
  return {m0, m1, cxS - (m0 * cxD + m1 * cyD), m2, m3, cyS - (m2 * cxD + m3 * cyD)};
}

// The source is filled before the destination from the same generator, and expected copies the
// destination before anything is drawn on it.
void ExpectDrawnLikeTheReference(const TDrawCase& c, std::mt19937& random) {
  TImg source(c.source);
  FillPicture(source, c.fill, random);
  TImg destination(c.destination);
  FillPicture(destination, TFill::Mixed, random);
  TImg expected(destination);
  // An empty rectangle stands for the whole destination.
  const TRect rect = c.rect.IsEmpty() ? c.destination : c.rect;
  const auto map = MapFor(c);
  // Half the offset goes through ox and oy, which add to the map's.
  const double ox = std::trunc(c.shiftX / 2), oy = std::trunc(c.shiftY / 2);
  auto adjusted = map;
  adjusted[2] -= ox;
  adjusted[5] -= oy;
  const TSampling sampling = c.nearestFlag ? TSampling::Nearest : TSampling::Smooth;
  // Both draws receive identical arguments, so any difference comes from DrawTransformedTo alone.
  source.DrawTransformedTo(destination, rect, adjusted, c.opacity, ox, oy, sampling);
  ReferenceDraw(source, expected, rect, adjusted, c.opacity, ox, oy, sampling);
  EXPECT_EQ(Picture(destination), Picture(expected)) << c.name;
}

TEST(ImgSampleRow, TransformedDrawingMatchesItsDefinition) {
  const double deg = std::numbers::pi / 180;
  // A 64 by 48 destination centred on the origin.
  const TRect d64{-32, -24, 32, 24};
  // clang-format off
  const TDrawCase cases[] = {
      {"rotated and reduced", {0, 0, 40, 30}, TFill::Mixed, d64, {}, 30 * deg, 0.7, 0.7, false, 0, 0, 255, false},
      {"turned over, enlarged", {0, 0, 40, 30}, TFill::HalfTransparent, d64, {}, 200 * deg, 1.3, 1.3, false, 3, -2, 255, false},
      {"mirrored", {-7, -5, 13, 11}, TFill::Mixed, d64, {}, 10 * deg, 2, 2, true, 0, 0, 255, false},
      {"mirrored, unequal scales", {0, 0, 30, 20}, TFill::Opaque, d64, {}, 75 * deg, 1.5, 0.6, true, 1.5, 0.25, 255, false},
      {"reduced a hundred times", {0, 0, 3000, 2000}, TFill::Mixed, d64, {}, 15 * deg, 0.01, 0.01, false, 0, 0, 255, false},
      {"enlarged forty times", {0, 0, 3, 2}, TFill::Mixed, {-80, -60, 80, 60}, {}, 5 * deg, 40, 40, false, 0, 0, 255, false},
      {"enlarged twice, unrotated", {0, 0, 20, 15}, TFill::Mixed, d64, {}, 0, 2, 2, false, 0.5, 0, 255, false},
      {"barely rotated", {0, 0, 60, 40}, TFill::Opaque, d64, {}, 0.001, 1.01, 1.01, false, 0, 0, 255, false},
      {"quarter turn, enlarged", {0, 0, 20, 15}, TFill::Mixed, d64, {}, 90 * deg, 1.5, 1.5, false, 0, 0, 255, false},
      {"far from the origin", {100000, -90000, 100040, -89970}, TFill::Mixed, {-200000, 70000, -199936, 70048}, {}, 40 * deg, 1.2, 1.2, false, 0, 0, 255, false},
      {"far, beyond 65536 pixels of offset", {0, 0, 40, 30}, TFill::Opaque, {150000, 150000, 150064, 150048}, {}, 120 * deg, 0.9, 0.9, false, -4, 7, 255, false},
      {"clipped by the rectangle", {0, 0, 40, 30}, TFill::Mixed, d64, {-10, -30, 20, 5}, 33 * deg, 1.1, 1.1, false, 0, 0, 255, false},
      {"rectangle beyond the destination", {0, 0, 40, 30}, TFill::Mixed, d64, {-100, 10, 100, 100}, 33 * deg, 1.1, 1.1, false, 0, 0, 255, false},
      {"picture over the destination's edges", {0, 0, 80, 60}, TFill::Mixed, d64, {}, 20 * deg, 1.4, 1.4, false, 25, 18, 255, false},
      {"partly opaque", {0, 0, 40, 30}, TFill::Opaque, d64, {}, 50 * deg, 0.8, 0.8, false, 0, 0, 100, false},
      {"nearly invisible", {0, 0, 40, 30}, TFill::HalfTransparent, d64, {}, 50 * deg, 0.8, 0.8, false, 0, 0, 1, false},
      {"transparent with colour", {0, 0, 40, 30}, TFill::ClearWithColour, d64, {}, 50 * deg, 0.8, 0.8, false, 0, 0, 255, false},
      {"one pixel", {0, 0, 1, 1}, TFill::Opaque, d64, {}, 30 * deg, 20, 20, false, 0, 0, 255, false},
      {"one column", {0, 0, 1, 30}, TFill::Mixed, d64, {}, 30 * deg, 1.5, 1.5, false, 0, 0, 255, false},
      {"one row", {0, 0, 30, 1}, TFill::Mixed, d64, {}, -30 * deg, 1.5, 1.5, false, 0, 0, 255, false},
      {"wider than 65536 pixels", {0, 0, 70000, 2}, TFill::Mixed, d64, {}, 1 * deg, 0.001, 20, false, 0, 0, 255, false},
      {"nearest by the flag", {0, 0, 40, 30}, TFill::Mixed, d64, {}, 30 * deg, 1.3, 1.3, false, 0, 0, 255, true},
      {"nearest by the matrix: flip", {0, 0, 40, 30}, TFill::Mixed, d64, {}, 0, 1, 1, true, 0.5, 0, 180, false},
      {"nearest by the matrix: quarter turn", {0, 0, 40, 30}, TFill::Mixed, d64, {}, 270 * deg, 1, 1, false, 0, 0, 255, false},
  };
  // clang-format on
  std::mt19937 random(4242);
  for (const TDrawCase& c : cases) ExpectDrawnLikeTheReference(c, random);

  // And transforms of every kind at random.
  std::uniform_real_distribution<double> angle(-std::numbers::pi, std::numbers::pi);
  // Scales are log-uniform between 1/64 and 64.
  std::uniform_real_distribution<double> logScale(std::log(1.0 / 64), std::log(64.0));
  std::uniform_real_distribution<double> shift(-40, 40);
  const TFill fills[] = {TFill::Mixed, TFill::Opaque, TFill::HalfTransparent,
                         TFill::ClearWithColour};
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t sw = 1 + static_cast<int32_t>(random() % 60);
    const int32_t sh = 1 + static_cast<int32_t>(random() % 60);
    // Every third trial moves the source to (-far, far) and the destination to (far, -far), up to
    // 400000 pixels apart.
    const int32_t far = trial % 3 == 0 ? static_cast<int32_t>(random() % 400000) - 200000 : 0;
    const int32_t dx = far + static_cast<int32_t>(random() % 50);
    const int32_t dy = -far + static_cast<int32_t>(random() % 50);
    // Destinations are 20 to 69 wide and 20 to 59 high.
    const TRect dest{dx, dy, dx + 20 + static_cast<int32_t>(random() % 50),
                     dy + 20 + static_cast<int32_t>(random() % 40)};
    TRect rect{};
    // Every fourth trial draws through a random rectangle that may hang over the destination's
    // edges.
    if (trial % 4 == 0) {
      rect = TRect{dest.left - 10 + static_cast<int32_t>(random() % 40),
                   dest.top - 10 + static_cast<int32_t>(random() % 30), 0, 0};
      rect.right = rect.left + 1 + static_cast<int32_t>(random() % 60);
      rect.bottom = rect.top + 1 + static_cast<int32_t>(random() % 50);
    }
    const double scale = std::exp(logScale(random));
    // Braced initialisation evaluates its elements from left to right, so the calls to random()
    // happen in a fixed order and each trial can be reproduced.
    const TDrawCase c{"random " + std::to_string(trial),
                      TRect{-far, far, -far + sw, far + sh},
                      fills[random() % 4],
                      dest,
                      rect,
                      angle(random),
                      scale,
                      trial % 5 == 0 ? scale * std::exp(logScale(random) / 4) : scale,
                      random() % 2 == 0,
                      shift(random),
                      shift(random),
                      random() % 3 == 0 ? 1 + static_cast<int>(random() % 255) : 255,
                      random() % 10 == 0};
    ExpectDrawnLikeTheReference(c, random);
  }
}

}  // namespace
