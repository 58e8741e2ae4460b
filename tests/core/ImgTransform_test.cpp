#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <vector>

#include "core/Img.h"

namespace {

std::vector<uint32_t> Picture(const TImg& image) {
  return std::vector<uint32_t>(image.Pixels, image.Pixels + int64_t{image.Width} * image.Height);
}

constexpr double kIdentity[6] = {1, 0, 0, 0, 1, 0};

TEST(ImgSample, BilinearEdgeRule) {
  TImg image(TRect{0, 0, 3, 2});
  image.Fill(0xFF204060);
  image.Pixels[0] = 0xFF112233;
  image.Pixels[2] = 0xFFA0B0C0;  // top-right
  TImg holey(TRect{0, 0, 2, 1});
  holey.Pixels[0] = 0xFFFF0000;  // opaque red beside a transparent pixel
  struct Case {
    const TImg* image;
    int32_t x, y;
    uint32_t expected;
  };
  const Case cases[] = {
      {&image, 512, 512, 0xFF112233},     // a pixel centre gives the pixel exactly
      {&holey, 1536, 512, 0},             // ... and a transparent one 0
      {&image, 0, 0, 0x40112233},         // corner: (255 * 256 + 512) / 1024 = 64
      {&image, -1, 0, 0},
      {&image, 0, -1, 0},
      {&image, 3 * 1024, 0, 0x40A0B0C0},  // right edge: the top-right pixel's colour, alpha 64
      {&image, 3 * 1024 + 512, 0, 0},
      {&image, 0, 2 * 1024 + 512, 0},
      // Halfway between red and transparent: still red, half the alpha.
      {&holey, 1024, 512, 0x80FF0000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.image->SampleBilinear(c.x, c.y), c.expected) << c.x << "," << c.y;
  }
  // Between two opaque pixels the colours are averaged with rounding.
  TImg pair(TRect{0, 0, 2, 1});
  pair.Pixels[0] = 0xFF000000;
  pair.Pixels[1] = 0xFF0000FF;
  EXPECT_EQ(pair.SampleBilinear(1024, 512), 0xFF000080u);  // (255 * 512 * 255 + W / 2) / W
  EXPECT_EQ(pair.SampleBilinear(768, 512), 0xFF000040u);   // weights 768 : 256
  TImg empty(0, 0);
  EXPECT_EQ(empty.SampleBilinear(0, 0), 0u);
}

TEST(ImgSample, ClampedSamplerRefusesFarPoints) {
  TImg image(TRect{0, 0, 2, 2});
  image.Fill(0xFF808080);
  struct Case {
    int32_t x, y;
    bool inside;
  };
  for (const Case& c : {Case{-1024, 0, true}, Case{-1025, 0, false}, Case{2048, 2048, true},
                        Case{2049, 0, false}, Case{0, 2049, false}, Case{1000, 1000, true}}) {
    const uint32_t expected = c.inside ? image.SampleBilinear(c.x, c.y) : 0;
    EXPECT_EQ(image.SampleBilinearClamped(c.x, c.y), expected) << c.x << "," << c.y;
  }
  // Far outside and at the extremes of the coordinate range: 0, no overflow.
  EXPECT_EQ(image.SampleBilinear(INT32_MAX, INT32_MAX), 0u);
  EXPECT_EQ(image.SampleBilinear(INT32_MIN, 0), 0u);
}

// The sampler's steps written out plainly, with integer divisions.
uint32_t ReferenceSample(const TImg& image, int32_t x, int32_t y) {
  if (x < 0 || y < 0) return 0;
  const int64_t xs = int64_t{x} + 512, ys = int64_t{y} + 512;
  const int64_t i = xs / 1024, j = ys / 1024;
  const uint32_t fx = xs % 1024, fy = ys % 1024;
  if (i > image.Width || j > image.Height) return 0;
  auto pixel = [&](int64_t px, int64_t py) -> uint32_t {
    if (px < 0 || py < 0 || px >= image.Width || py >= image.Height) return 0;
    return image.Pixels[py * image.Width + px];
  };
  const uint32_t p[4] = {pixel(i - 1, j - 1), pixel(i, j - 1), pixel(i - 1, j), pixel(i, j)};
  if (p[0] == p[1] && p[0] == p[2] && p[0] == p[3]) return p[0];
  const uint32_t w[4] = {((1024 - fx) * (1024 - fy)) >> 10, (fx * (1024 - fy)) >> 10,
                         ((1024 - fx) * fy) >> 10, (fx * fy) >> 10};
  uint32_t sum = 0, total = 0, b[4];
  for (int k = 0; k < 4; ++k) {
    sum += w[k];
    b[k] = (p[k] >> 24) * w[k];
    total += b[k];
  }
  if (total == 0) return 0;
  uint32_t out = ((total + sum / 2) / sum) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t c = 0;
    for (int k = 0; k < 4; ++k) c += b[k] * ((p[k] >> shift) & 0xFF);
    out |= ((c + total / 2) / total) << shift;
  }
  return out;
}

TEST(ImgSample, MatchesThePlainIntegerStepsEverywhere) {
  std::mt19937 random(17);
  TImg image(TRect{0, 0, 7, 5});
  const uint32_t alphas[] = {0, 255, 1, 128};
  for (int i = 0; i < 35; ++i) {
    const uint32_t a = random() % 3 == 0 ? alphas[random() % 4] : random() % 256;
    image.Pixels[i] = a << 24 | (random() & 0x00FFFFFF);
  }
  for (int n = 0; n < 300000; ++n) {
    const int32_t x = static_cast<int32_t>(random() % (9 * 1024)) - 1024;
    const int32_t y = static_cast<int32_t>(random() % (7 * 1024)) - 1024;
    ASSERT_EQ(image.SampleBilinear(x, y), ReferenceSample(image, x, y)) << x << "," << y;
  }
}

TImg RandomImage(std::mt19937& random, TRect bounds) {
  TImg image(bounds);
  for (int64_t i = 0; i < int64_t{image.Width} * image.Height; ++i) {
    const uint32_t p = random();
    // Transparent pixels are blank so that a copy is recognisable bit for bit.
    image.Pixels[i] = (p >> 24) < 40 ? 0 : p;
  }
  return image;
}

TEST(ImgTransform, IdentityCopiesBitExactly) {
  std::mt19937 random(3);
  // Also far from the origin, where positions in 1/32768 pixel pass 32 bits.
  for (TRect bounds : {TRect{-5, -4, 6, 5}, TRect{100000, -200000, 100013, -199991}}) {
    TImg source = RandomImage(random, bounds);
    TImg destination(source.Bounds);
    source.DrawTransformedTo(destination, destination.Bounds, kIdentity, 255, 0, 0);
    EXPECT_EQ(Picture(destination), Picture(source)) << bounds.left;
    // An opaque source covers whatever was there.
    TImg opaque(source);
    for (int64_t i = 0; i < int64_t{opaque.Width} * opaque.Height; ++i) opaque.Pixels[i] |= 0xFF000000;
    TImg filled = RandomImage(random, bounds);
    opaque.DrawTransformedTo(filled, filled.Bounds, kIdentity, 255, 0, 0);
    EXPECT_EQ(Picture(filled), Picture(opaque));
  }
}

TEST(ImgTransform, OffsetsAndFlipsTakeTheNearestPath) {
  TImg source(TRect{0, 0, 3, 1});
  source.Pixels[0] = 0xFF000001;
  source.Pixels[1] = 0xFF000002;
  source.Pixels[2] = 0xFF000003;
  // Horizontal flip about x = 1.5: x = -X + 3 (offset 3 given through ox).
  const double flip[6] = {-1, 0, 0, 0, 1, 0};
  TImg flipped(TRect{0, 0, 3, 1});
  source.DrawTransformedTo(flipped, flipped.Bounds, flip, 255, 2.5, 0);
  EXPECT_EQ(Picture(flipped), (std::vector<uint32_t>{0xFF000003, 0xFF000002, 0xFF000001}));
  // A shift by one pixel; the destination column left without source stays blank.
  TImg shifted(TRect{0, 0, 3, 1});
  source.DrawTransformedTo(shifted, shifted.Bounds, kIdentity, 255, -1, 0);
  EXPECT_EQ(Picture(shifted), (std::vector<uint32_t>{0, 0xFF000001, 0xFF000002}));
  // A quarter turn: x = Y, y = -X maps the row into a column.
  const double turn[6] = {0, 1, 0, -1, 0, 0};
  TImg column(TRect{0, 0, 1, 3});
  source.DrawTransformedTo(column, column.Bounds, turn, 255, 0, 0);
  EXPECT_EQ(Picture(column), (std::vector<uint32_t>{0xFF000001, 0xFF000002, 0xFF000003}));
}

TEST(ImgTransform, NearestPathTruncatesTheMix) {
  TImg source(TRect{0, 0, 3, 1});
  source.Pixels[0] = 0xFFFF0000;
  source.Pixels[1] = 0xFF000000;
  source.Pixels[2] = 0xFFC80000;
  TImg destination(TRect{0, 0, 3, 1});
  destination.Pixels[0] = 0xFF000000;
  destination.Pixels[1] = 0xFFFF0000;
  destination.Pixels[2] = 0xFF640000;
  source.DrawTransformedTo(destination, destination.Bounds, kIdentity, 100, 0, 0);
  // (100 * s + 155 * d) / 255, truncated: 100, 155, (20000 + 15500) / 255 = 139.
  EXPECT_EQ(Picture(destination), (std::vector<uint32_t>{0xFF640000, 0xFF9B0000, 0xFF8B0000}));
}

TEST(ImgTransform, EnlargementBlendsThroughTheBilinearPath) {
  TImg source(TRect{0, 0, 2, 1});
  source.Pixels[0] = 0xFFFF0000;
  source.Pixels[1] = 0xFF0000FF;
  TImg destination(TRect{0, 0, 4, 2});
  const double twice[6] = {0.5, 0, 0, 0, 0.5, 0};
  source.DrawTransformedTo(destination, destination.Bounds, twice, 255, 0, 0);
  // Row 0 samples y = 0, the top edge: alpha 128 (or 64 at the corner), colours by coverage.
  // Row 1 samples y = 512, the pixel centres' row.
  EXPECT_EQ(Picture(destination), (std::vector<uint32_t>{0x40FF0000, 0x80FF0000, 0x80800080,
                                                         0x800000FF, 0x80FF0000, 0xFFFF0000,
                                                         0xFF800080, 0xFF0000FF}));
}

TEST(ImgTransform, NearestRotationHoldsOnlySourceColours) {
  std::mt19937 random(11);
  const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  TImg source(16, 16);
  for (int i = 0; i < 256; ++i) source.Pixels[i] = colours[random() % 4];
  const double angle = std::numbers::pi / 6;
  const double rotate[6] = {std::cos(angle), std::sin(angle), 0, -std::sin(angle), std::cos(angle), 0};
  auto coloursOf = [](const TImg& image) {
    std::set<uint32_t> found;
    for (uint32_t p : Picture(image)) found.insert(p);
    return found;
  };
  TImg destination(24, 24);
  source.DrawTransformedTo(destination, destination.Bounds, rotate, 255, 0, 0, TSampling::Nearest);
  std::set<uint32_t> allowed(std::begin(colours), std::end(colours));
  allowed.insert(0);
  const auto found = coloursOf(destination);
  EXPECT_GT(found.size(), 4u);  // the picture was drawn
  for (uint32_t p : found) EXPECT_TRUE(allowed.count(p)) << std::hex << p;
  // Smooth sampling, the default, interpolates the same rotation.
  TImg blended(24, 24);
  source.DrawTransformedTo(blended, blended.Bounds, rotate, 255, 0, 0);
  EXPECT_GT(coloursOf(blended).size(), 20u);
}

TEST(ImgTransform, StrongReductionAndFarOffsetsStayExact) {
  // One destination pixel per 100000 source columns: positions in 1/32768
  // pixel pass 2^31 from the second destination pixel on.
  TImg source(TRect{0, 0, 400001, 1});
  for (int i = 0; i < 400001; ++i) source.Pixels[i] = 0xFF000000u + i;
  TImg destination(TRect{0, 0, 5, 1});
  const double reduce[6] = {100000, 0, 0, 0, 1, 0};
  source.DrawTransformedTo(destination, destination.Bounds, reduce, 255, 0.5, 0, TSampling::Nearest);
  EXPECT_EQ(Picture(destination),
            (std::vector<uint32_t>{0xFF000000, 0xFF000000u + 100000, 0xFF000000u + 200000,
                                   0xFF000000u + 300000, 0xFF000000u + 400000}));
  // A destination 300000 pixels from the origin; the offset brings the source there.
  TImg far(TRect{300000, 0, 300005, 1});
  source.DrawTransformedTo(far, far.Bounds, std::array<double, 6>{1, 0, -299998, 0, 1, 0}, 255,
                           0, 0);
  EXPECT_EQ(Picture(far), (std::vector<uint32_t>{0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005,
                                                 0xFF000006}));
  // The same far away on the bilinear path: pixel centres sampled exactly.
  TImg farBlend(TRect{300000, 0, 300005, 1});
  source.DrawTransformedTo(farBlend, farBlend.Bounds,
                           std::array<double, 6>{1.0 + 1.0 / 65536, 0, -299998, 0, 1, 0}, 255, 0,
                           0.5);
  // Source x is about 11.16 pixels: between pixels 10 and 11, both opaque.
  EXPECT_EQ(farBlend.Pixels[0] >> 24, 0xFFu);
  EXPECT_GE(farBlend.Pixels[0] & 0xFF, 10u);
  EXPECT_LE(farBlend.Pixels[0] & 0xFF, 11u);
}

TEST(ImgTransform, UnusableArgumentsDrawNothing) {
  TImg source(4, 4);
  source.Fill(0xFFFFFFFF);
  TImg destination(4, 4);
  const double nan = std::nan("");
  const double huge = 1e300;
  const std::array<double, 6> transforms[] = {
      {nan, 0, 0, 0, 1, 0}, {1, 0, huge, 0, 1, 0}, {huge, 0, 0, 0, 1, 0}, {1, 0, 0, 0, INFINITY, 0}};
  for (const auto& t : transforms) {
    source.DrawTransformedTo(destination, destination.Bounds, t, 255, 0, 0);
  }
  source.DrawTransformedTo(destination, destination.Bounds, kIdentity, 0, 0, 0);
  source.DrawTransformedTo(destination, TRect{0, 0, 0, 0}, kIdentity, 255, 0, 0);
  source.DrawTransformedTo(destination, destination.Bounds, kIdentity, 255, nan, 0);
  EXPECT_TRUE(IsImageTransparent(destination));
  // A rectangle reaching beyond the destination is clipped to it.
  source.DrawTransformedTo(destination, TRect{-100, -100, 100, 100}, kIdentity, 255, 0, 0);
  EXPECT_EQ(Picture(destination), std::vector<uint32_t>(16, 0xFFFFFFFF));
}

TEST(ImgTransform, RescaleSamplesAtTheCarriedCorners) {
  std::mt19937 random(5);
  TImg image = RandomImage(random, TRect{0, 0, 4, 4});
  const TImg original(image);
  image.Quality = 90;
  image.Rescale(2, 2);
  ASSERT_NE(image.Pixels, nullptr);
  EXPECT_EQ(Picture(image),
            (std::vector<uint32_t>{original.SampleBilinear(0, 0), original.SampleBilinear(2048, 0),
                                   original.SampleBilinear(0, 2048),
                                   original.SampleBilinear(2048, 2048)}));
  EXPECT_EQ(image.Bounds, (TRect{-1, -1, 1, 1}));
  EXPECT_EQ(image.Area, image.Bounds);
  EXPECT_EQ(image.Quality, 0);

  TImg empty(0, 0);
  empty.Rescale(3, 2);
  ASSERT_NE(empty.Pixels, nullptr);
  EXPECT_EQ(Picture(empty), std::vector<uint32_t>(6, 0));
  EXPECT_EQ(empty.Bounds, (TRect{-1, -1, 2, 1}));
}

TEST(ImgTransform, DownscaleAveragesBlocksWithRounding) {
  TImg source(TRect{0, 0, 4, 4});
  // Top-left block 0, 0, 0, 1 per channel; top-right 0, 1, 1, 1; bottom row of blocks mixed.
  const uint32_t v[16] = {0x00000000, 0x00000000, 0x00000000, 0x01010101,  //
                          0x00000000, 0x01010101, 0x01010101, 0x01010101,  //
                          0xFF000010, 0xFF000020, 0x80FFFFFF, 0x80FFFFFF,  //
                          0xFF000030, 0xFF000041, 0x00FFFFFF, 0x00FFFFFF};
  std::copy(std::begin(v), std::end(v), source.Pixels);
  TImg destination(TRect{0, 0, 2, 2});
  DownscaleAverageTo(source, destination);
  EXPECT_EQ(Picture(destination),
            (std::vector<uint32_t>{0x00000000, 0x01010101, 0xFF000028, 0x40FFFFFF}));
  // A destination larger than the source is refused.
  TImg larger(TRect{0, 0, 5, 2});
  DownscaleAverageTo(source, larger);
  EXPECT_TRUE(IsImageTransparent(larger));
  // Uneven: 3 columns onto 2 (columns 0, 0, 1) and 3 rows onto 1.
  TImg three(TRect{0, 0, 3, 3});
  for (int i = 0; i < 9; ++i) three.Pixels[i] = 0xFF000000u + i;
  TImg one(TRect{0, 0, 2, 1});
  DownscaleAverageTo(three, one);
  // Column 0 averages 0, 1, 3, 4, 6, 7 (21 / 6 -> 4 rounded); column 1 averages 2, 5, 8.
  EXPECT_EQ(Picture(one), (std::vector<uint32_t>{0xFF000004, 0xFF000005}));
}

}  // namespace
