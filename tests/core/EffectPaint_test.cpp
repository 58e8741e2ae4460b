/*
 * Checks TEffect's picture stages (shadow, blur, colour, deformation and frame) on small TImg
 * images of 32-bit pixels with alpha in the top byte. Apply runs the enabled stages, colour after
 * shadow; otherwise each stage is called alone through its own Apply method on a fresh TEffect, so
 * the expected values also pin down the defaults. ReferenceBlur restates the blur as a direct
 * kernel sum that the real blur must match bit for bit. The tests with extreme or non-finite
 * settings only need a stage to finish and, where they check, to leave the picture pixel as it
 * was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/Effect.h"
#include "core/Img.h"

namespace {

// Row-major indexing; the cast makes y * Width a size_t product rather than an int one.
uint32_t& At(TImg& image, int x, int y) { return image.Pixels[static_cast<size_t>(y) * image.Width + x]; }

std::vector<uint32_t> PixelsOf(const TImg& image) {
  return std::vector<uint32_t>(image.Pixels, image.Pixels + static_cast<size_t>(image.Width) * image.Height);
}

// Mixed alpha and colours, fully transparent pixels included.
void FillRandom(TImg& image, unsigned seed) {
  std::mt19937 random(seed);
  for (int i = 0; i < image.Width * image.Height; ++i) {
    const uint32_t v = random();
    // Values divisible by 5, about one in five, become fully transparent zeros.
    image.Pixels[i] = (v % 5 == 0) ? 0 : v;
  }
}

TEST(EffectApply, AllEffectsOffLeaveTheImageUntouched) {
  TImg image(7, 5);
  FillRandom(image, 1);
  const auto before = PixelsOf(image);
  TEffect().Apply(image);
  EXPECT_EQ(PixelsOf(image), before);
}

TEST(EffectApply, ColourRunsAfterShadow) {
  TImg image(10, 10);
  At(image, 2, 2) = 0xFFFF0000;
  TEffect e;
  e.ShadowOn = true;
  e.ColorOn = true;
  // With every scale parameter at -100 the colour stage inverts all four channels, alpha included.
  e.ColorMode = TEffect::kColorScale;
  e.ColorParams = {-100, -100, -100, -100};
  e.Apply(image);
  // The shadow (red, alpha 128) is inverted with the picture.
  EXPECT_EQ(At(image, 5, 5), 0x7F00FFFFu);
  // The opaque red picture pixel inverts to alpha 0 with cyan colour, which shows the colour stage
  // worked on the finished shadowed image.
  EXPECT_EQ(At(image, 2, 2), 0x0000FFFFu);
}

TEST(EffectShadow, OffsetsAndAlphaFollowAngleDistanceAndScale) {
  const struct {
    // The offset is distance times scale, split by the angle with y growing downward, then
    // rounded: 4 at 45 degrees gives 2.83, so (3, 3); 8 at 45 degrees gives 5.66, so (6, 6); a
    // negative distance at angle 0 points left.
    int angle, distance, scale, dx, dy;
  } cases[] = {
      {45, 4, 1, 3, 3},    // the default
      {180, 4, 1, -4, 0},  // to the left
      {90, 4, 1, 0, 4},    // downward
      {45, 4, 2, 6, 6},    // scale doubles the distance
      {0, -3, 1, -3, 0},
  };
  for (const auto& c : cases) {
    TImg image(15, 15);
    At(image, 7, 7) = 0xFFFF0000;
    At(image, 6, 7) = 0x64112233;  // alpha 100
    TEffect e;
    e.ShadowAngle = c.angle;
    e.ShadowDistance = c.distance;
    e.Scale = c.scale;
    e.ApplyShadow(image);
    EXPECT_EQ(At(image, 7 + c.dx, 7 + c.dy), 0x80FF0000u) << c.angle << " " << c.scale;
    // Under the default settings the shadow keeps each pixel's colour and scales its alpha by 128
    // / 255: 100 * 128 / 255 = 50.
    EXPECT_EQ(At(image, 6 + c.dx, 7 + c.dy), (100u * 128 / 255) << 24 | 0x112233u);
    EXPECT_EQ(At(image, 7, 7), 0xFFFF0000u);  // the picture stays on top
  }
}

TEST(EffectShadow, SetColourAndPixelsLeavingTheImage) {
  TImg image(6, 6);
  At(image, 4, 1) = 0xFF0000FF;
  At(image, 1, 1) = 0xFF0000FF;
  TEffect e;
  e.ShadowColorSet = true;
  // A set shadow colour replaces the pixels' own colour, and opacity 255 leaves the shadow as
  // opaque as its source.
  e.ShadowColor = 0x00FF00;
  e.ShadowOpacity = 255;
  e.ApplyShadow(image);
  EXPECT_EQ(At(image, 4, 4), 0xFF00FF00u);
  // (4, 1) + (3, 3) lies outside: dropped, nothing wraps around.
  int visible = 0;
  for (uint32_t p : PixelsOf(image)) visible += p != 0;
  // Two picture pixels plus the one shadow pixel that stays inside.
  EXPECT_EQ(visible, 3);
}

TEST(EffectShadow, ExtremeSettingsStayInsideTheImage) {
  // Distances at both int limits and at zero, with the largest scale: the picture pixel must come
  // out unchanged whether its shadow lands far outside or right beneath it.
  for (int distance : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0}) {
    TImg image(5, 5);
    At(image, 2, 2) = 0xFFFFFFFF;
    TEffect e;
    e.ShadowDistance = distance;
    e.ShadowOpacity = 100000;  // kept to 255
    e.Scale = std::numeric_limits<int>::max();
    e.ApplyShadow(image);
    EXPECT_EQ(At(image, 2, 2), 0xFFFFFFFFu);
  }
  for (int angle : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    TImg image(5, 5);
    At(image, 2, 2) = 0xFFFFFFFF;
    TEffect e;
    e.ShadowAngle = angle;
    e.ApplyShadow(image);
    EXPECT_EQ(At(image, 2, 2), 0xFFFFFFFFu);
  }
  TImg image(5, 5);
  At(image, 0, 0) = 0xFF123456;
  TEffect e;
  e.ShadowOpacity = 1000;
  e.ShadowDistance = 1;
  e.ShadowAngle = 0;
  e.ApplyShadow(image);
  // Opacity 1000 is kept to 255, and without a set colour the shadow keeps the pixel's own, so the
  // one-pixel shift to the right is an exact copy.
  EXPECT_EQ(At(image, 1, 0), 0xFF123456u);
}

// The blur as a plain kernel sum over a widened copy: the definition the
// fast path must match exactly.
std::vector<uint32_t> ReferenceBlur(const TImg& image, int r, int rate) {
  const int w = image.Width, h = image.Height;
  // Pixels outside the image read as transparent zero.
  const auto source = [&](int x, int y) -> uint32_t {
    return x < 0 || y < 0 || x >= w || y >= h ? 0 : image.Pixels[static_cast<size_t>(y) * w + x];
  };
  int64_t sum = 0;
  // The window spans dx and dy from -r up to r - 1, 2r by 2r entries, so it reaches one pixel
  // further left and up than right and down.
  std::vector<int64_t> kernel(4 * r * r);
  for (int dy = -r; dy < r; ++dy)
    for (int dx = -r; dx < r; ++dx) {
      // Entries inside the disc of radius r weigh 255 and the rest 0; for r = 1 only the left
      // neighbour, the upper neighbour and the centre remain.
      int64_t k = dx * dx + dy * dy <= r * r ? 255 : 0;
      // The centre weight carries the rate: rate 10 gives 255, lower rates more and higher rates
      // less, and a negative rate gives -1020 * r * r, which makes the sum negative so the filter
      // sharpens. At r = 1, rate 13 gives 255 * (1 - 3) = -510 and a kernel sum of 0.
      if (dx == 0 && dy == 0) k = rate >= 0 ? 255 * (1 + (10 - int64_t{rate}) * r * r) : -1020 * int64_t{r} * r;
      kernel[(dy + r) * 2 * r + dx + r] = k;
      sum += k;
    }
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = 0;
      for (int c = 0; c < 32; c += 8) {
        int64_t total = 0;
        for (int dy = -r; dy < r; ++dy)
          for (int dx = -r; dx < r; ++dx)
            total += kernel[(dy + r) * 2 * r + dx + r] * ((source(x + dx, y + dy) >> c) & 0xFF);
        // Each channel, alpha too, is its weighted total divided by the kernel sum, truncated
        // toward zero, then clamped to 0..255.
        p |= static_cast<uint32_t>(std::clamp<int64_t>(total / sum, 0, 255)) << c;
      }
      out[static_cast<size_t>(y) * w + x] = p;
    }
  return out;
}

TEST(EffectBlur, RadiusOneAveragesWithLeftAndUpperNeighbours) {
  TImg image(3, 2);
  At(image, 0, 0) = 0xFF303030;
  At(image, 1, 0) = 0xFF606060;
  At(image, 1, 1) = 0xFF0000F0;
  TEffect e;
  // The defaults act as radius 1 and rate 10: weight 255 for the pixel, its left and its upper
  // neighbour, sum 765, so each result is the plain mean of three.
  e.ApplyBlur(image);
  EXPECT_EQ(At(image, 0, 0), 0x55101010u);  // itself and two transparent neighbours
  EXPECT_EQ(At(image, 1, 0), 0xAA303030u);  // (0x30 + 0x60 + 0) / 3, alpha 510 / 3
  EXPECT_EQ(At(image, 1, 1), 0xAA202070u);  // itself, the one above, nothing on the left
}

TEST(EffectBlur, NegativeRateSharpens) {
  TImg image(3, 3);
  image.Fill(0xFF646464);
  TEffect e;
  e.BlurRate = -1;
  // At radius 1 and rate -1 the centre weighs -1020 and the sum is -510, which turns the kernel
  // into 2c - (left + upper) / 2.
  e.ApplyBlur(image);
  EXPECT_EQ(At(image, 1, 1), 0xFF646464u);  // 2c - (left + upper) / 2 on flat ground
  EXPECT_EQ(At(image, 0, 0), 0xFFC8C8C8u);  // no neighbours: 2c
  EXPECT_EQ(At(image, 1, 0), 0xFF969696u);  // 2c - c / 2
}

TEST(EffectBlur, MatchesTheKernelForRadiiRatesAndScales) {
  const struct {
    int radius, scale, rate;
  } cases[] = {{1, 1, 10}, {2, 1, 10}, {3, 1, 5}, {5, 1, 0}, {2, 1, -1}, {3, 1, -4},
               {4, 1, 11}, {1, 3, 10}, {6, 1, 10}, {2, 2, 7}};
  for (const auto& c : cases) {
    TImg image(11, 8);
    FillRandom(image, static_cast<unsigned>(c.radius * 100 + c.rate));
    const auto expected = ReferenceBlur(image, c.radius * c.scale, c.rate);
    TEffect e;
    e.BlurRadius = c.radius;
    e.Scale = c.scale;
    e.BlurRate = c.rate;
    e.ApplyBlur(image);
    EXPECT_EQ(PixelsOf(image), expected) << "radius " << c.radius << " scale " << c.scale << " rate " << c.rate;
  }
}

TEST(EffectBlur, RadiusIsLimitedTo160) {
  TImg image(4, 3);
  FillRandom(image, 7);
  // Radius 1000 on a 4 x 3 image must give the same pixels as radius 160.
  const auto expected = ReferenceBlur(image, 160, 10);
  TEffect e;
  e.BlurRadius = 1000;
  e.ApplyBlur(image);
  EXPECT_EQ(PixelsOf(image), expected);
}

TEST(EffectBlur, NothingForRadiusBelowOneOrAZeroKernelSum) {
  const struct {
    int radius, rate;
  } cases[] = {{0, 10}, {-5, 10}, {1, 13}};  // rate 13 at radius 1: 510 - 510 = 0
  for (const auto& c : cases) {
    TImg image(5, 5);
    FillRandom(image, 3);
    const auto before = PixelsOf(image);
    TEffect e;
    e.BlurRadius = c.radius;
    e.BlurRate = c.rate;
    e.ApplyBlur(image);
    EXPECT_EQ(PixelsOf(image), before) << c.radius << " " << c.rate;
  }
}

TEST(EffectBlur, ExtremeRatesAndScalesDoNotOverflow) {
  // No expectations: both rate limits, with radius and scale at their maximum, only have to run
  // through.
  for (int rate : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    TImg image(5, 4);
    FillRandom(image, 11);
    TEffect e;
    e.BlurRadius = std::numeric_limits<int>::max();
    e.Scale = std::numeric_limits<int>::max();
    e.BlurRate = rate;
    e.ApplyBlur(image);
  }
}

// Runs only the colour stage on a one-pixel image and returns the result.
uint32_t ColourOnce(int mode, std::array<double, 4> params, uint32_t pixel) {
  TImg image(1, 1);
  image.Pixels[0] = pixel;
  TEffect e;
  e.ColorMode = mode;
  e.ColorParams = params;
  e.ApplyColor(image);
  return image.Pixels[0];
}

TEST(EffectColor, ModesGiveTheirFormulas) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // In the add and scale modes the four parameters go alpha, red, green, blue: 0x80 + 10 = 0x8A,
  // 0x10 + 300 is clamped to 0xFF, 0x20 - 50 to 0, and 0x30 + 0.9 truncates back to 0x30. Scale
  // -100 maps v to 255 - v, and scale 50 halves with truncation, 0x33 to 0x19. In the hue,
  // saturation and brightness modes the first parameter is a percentage of the current value and
  // the second is added: 500% of green's 120 degrees is 600, which wraps to 240, blue.
  const struct {
    const char* what;
    int mode;
    std::array<double, 4> params;
    uint32_t pixel, expected;
  } cases[] = {
      {"add, clamped and truncated", 0, {10, 300, -50, 0.9}, 0x80102030, 0x8AFF0030},
      {"scale 100 keeps", 1, {100, 100, 100, 100}, 0x80102030, 0x80102030},
      {"scale -100 inverts", 1, {-100, -100, -100, -100}, 0x80102030, 0x7FEFDFCF},
      {"scale 50 halves", 1, {100, 50, 50, 50}, 0xFF112233, 0xFF081119},
      {"hue 180 turns red into cyan", 2, {100, 180, 0, 0}, 0xC0FF0000, 0xC000FFFF},
      {"hue increment beyond a turn wraps", 2, {100, 900, 0, 0}, 0xFFFF0000, 0xFF00FFFF},
      {"hue decrement beyond a turn wraps", 2, {100, -540, 0, 0}, 0xFFFF0000, 0xFF00FFFF},
      {"hue percent beyond a turn wraps", 2, {500, 0, 0, 0}, 0xFF00FF00, 0xFF0000FF},
      {"saturation to half", 3, {100, -50, 0, 0}, 0xFFFF0000, 0xFFFF8080},
      {"saturation clamped at 0", 3, {0, -30, 0, 0}, 0xFFFF0000, 0xFFFFFFFF},
      {"brightness to half", 4, {50, 0, 0, 0}, 0xFFFF0000, 0xFF7F0000},
      {"brightness clamped at 100", 4, {1000, 0, 0, 0}, 0x40800000, 0x40FF0000},
      {"unknown mode does nothing", 7, {100, 100, 100, 100}, 0x12345678, 0x12345678},
      {"damaged add parameters count as 0", 0, {nan, inf, -inf, nan}, 0x80102030, 0x80102030},
      {"damaged hue parameters count as 0", 2, {nan, inf, 0, 0}, 0xFF00FF00, 0xFFFF0000},
      {"damaged percent counts as 0, huge increment is clamped", 4, {nan, 1e308, 0, 0}, 0xFF804020, 0xFFFF8040},
  };
  for (const auto& c : cases) EXPECT_EQ(ColourOnce(c.mode, c.params, c.pixel), c.expected) << c.what;
}

TEST(EffectDeformation, SlantWithoutParametersSamplesEachPixelAtItsTopLeftCorner) {
  TImg image(3, 3);
  image.Fill(0xFF000000);
  At(image, 0, 0) = 0xFF000000;
  At(image, 1, 0) = 0xFF280000;  // 40
  At(image, 0, 1) = 0xFF500000;  // 80
  At(image, 1, 1) = 0xFF780000;  // 120
  TImg wave(image);
  TEffect e;
  e.DeformMode = TEffect::kDeformSlant;
  // Slant with all-zero parameters reads each pixel at its top-left corner, where four pixels meet
  // and each weighs a quarter; pixels outside the image count as transparent.
  e.ApplyDeformation(image);
  EXPECT_EQ(At(image, 1, 1), 0xFF3C0000u);  // the mean of the four
  EXPECT_EQ(At(image, 0, 0), 0x40000000u);  // alone at the corner: alpha 64
  // A wave without amplitude samples the same points.
  e.DeformMode = TEffect::kDeformWave;
  e.DeformParams = {50, 0, 70, 0};
  e.ApplyDeformation(wave);
  EXPECT_EQ(PixelsOf(wave), PixelsOf(image));
}

TEST(EffectDeformation, TrapezoidShrinksRowsTowardTheMiddle) {
  TImg image(4, 1);
  image.Fill(0xFF204060);
  TEffect e;
  e.DeformMode = TEffect::kDeformTrapezoid;
  e.ApplyDeformation(image);
  // Column 0 samples at x = trunc(1024 * 0.8 * -2 + 2048) = 409, y = 0:
  // one neighbour of weight 460 out of 1022.
  EXPECT_EQ(At(image, 0, 0), 0x73204060u);
}

// A default TEffect and one with Scale 0 must deform identical pictures identically.
TEST(EffectDeformation, ScaleBelowOneCountsAsOne) {
  TImg a(6, 5), b(6, 5);
  FillRandom(a, 5);
  FillRandom(b, 5);
  TEffect e;
  e.DeformMode = TEffect::kDeformWave;
  e.DeformParams = {40, 1.5, 30, 2};
  e.ApplyDeformation(a);
  e.Scale = 0;
  e.ApplyDeformation(b);
  EXPECT_EQ(PixelsOf(a), PixelsOf(b));
}

TEST(EffectDeformation, UnknownModeClearsAndDamagedParametersStayInside) {
  TImg image(4, 4);
  FillRandom(image, 9);
  TEffect e;
  e.DeformMode = 3;
  e.ApplyDeformation(image);
  // An unknown mode leaves every pixel transparent zero.
  for (uint32_t p : PixelsOf(image)) EXPECT_EQ(p, 0u);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Huge, NaN and mixed parameters in modes 0 to 2 have no expectation beyond finishing.
  for (int mode : {0, 1, 2}) {
    for (const std::array<double, 4>& params : {std::array<double, 4>{1e300, -1e300, 1e300, 1e300},
                                                std::array<double, 4>{nan, nan, nan, nan},
                                                std::array<double, 4>{-100, 1e9, 3, -1e9}}) {
      TImg picture(5, 4);
      FillRandom(picture, 2);
      e.DeformMode = mode;
      e.DeformParams = params;
      e.ApplyDeformation(picture);
    }
  }
}

// A single opaque pixel in the middle of an 11 x 11 image.
TImg Dot(uint32_t colour) {
  TImg image(11, 11);
  At(image, 5, 5) = colour;
  return image;
}

TEST(EffectFrame, OuterFrameFillsTheDiscAroundTheOutline) {
  TImg image = Dot(0xFFFF0000);
  TEffect e;  // outer 2 (effective 3), inner 0 (made 1)
  e.FrameColorSet = true;
  e.FrameColor = 0x0000FF;
  e.ApplyFrame(image);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 11; ++x) {
      const int d2 = (x - 5) * (x - 5) + (y - 5) * (y - 5);
      // The default outer width reaches squared distance 9 from the dot, so the disc of radius 3
      // takes the frame colour while the dot keeps its own.
      const uint32_t expected = d2 == 0 ? 0xFFFF0000 : d2 <= 9 ? 0xFF0000FF : 0;
      EXPECT_EQ(At(image, x, y), expected) << x << "," << y;
    }
}

TEST(EffectFrame, FadingEdgeLowersAlphaBeyondOuterWidthLessBlur) {
  TImg image = Dot(0xFF00FF00);
  TEffect e;
  e.FrameBlur = 1;  // fade from distance 2 to 3
  e.ApplyFrame(image);
  // FrameBlur 1 makes alpha fall as 255 * (3 - d) for distances d between 2 and 3: d = sqrt(5)
  // gives 194, d = sqrt(8) gives 43, and d = 3 gives nothing.
  const struct {
    int dx, dy;
    uint32_t alpha;
  } cases[] = {{2, 0, 255},
               {1, 1, 255},
               {2, 1, static_cast<uint32_t>(std::floor(255 * (3 - std::sqrt(5.0))))},
               {2, 2, static_cast<uint32_t>(std::floor(255 * (3 - std::sqrt(8.0))))},
               {3, 0, 0}};
  for (const auto& c : cases) {
    // A pixel of alpha 0 is expected as 0 in full, colour included.
    const uint32_t expected = c.alpha == 0 ? 0 : c.alpha << 24 | 0x00FF00;
    EXPECT_EQ(At(image, 5 + c.dx, 5 + c.dy), expected) << c.dx << "," << c.dy;
  }
}

TEST(EffectFrame, LightRaisesOneSideAndLowersTheOther) {
  TImg image = Dot(0xFF000000);
  TEffect e;
  e.FrameColorSet = true;
  e.FrameColor = 0x808080;
  // Light 50 adds 50 to each channel on the lit side, 0x80 to 0xB2, and takes it away on the
  // other, 0x80 to 0x4E.
  e.FrameLight = 50;
  e.ApplyFrame(image);
  // Outer pixels take their side from the offset to the nearest picture pixel.
  EXPECT_EQ(At(image, 3, 5), 0xFFB2B2B2u);  // offset (2, 0): lit
  EXPECT_EQ(At(image, 7, 5), 0xFF4E4E4Eu);  // offset (-2, 0)
  EXPECT_EQ(At(image, 5, 3), 0xFFB2B2B2u);  // offset (0, 2)
  EXPECT_EQ(At(image, 5, 7), 0xFF4E4E4Eu);
}

TEST(EffectFrame, HollowFrameKeepsOnlyTheBand) {
  TImg image(9, 9);
  for (int y = 2; y < 7; ++y)
    for (int x = 2; x < 7; ++x) At(image, x, y) = 0xFF0000FF;
  TEffect e;
  e.FrameOuterWidth = 0;  // effective outer width 1: no outer band
  e.FrameInnerWidth = 1;
  e.FrameColorSet = true;
  e.FrameColor = 0x00FF00;
  e.FrameHollow = true;
  // Only the one-pixel border of the square keeps the frame colour; the hollow setting clears the
  // inside, and no outer band is drawn.
  e.ApplyFrame(image);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool square = x >= 2 && x < 7 && y >= 2 && y < 7;
      const bool band = square && (x == 2 || x == 6 || y == 2 || y == 6);
      EXPECT_EQ(At(image, x, y), band ? 0xFF00FF00u : 0u) << x << "," << y;
    }
}

TEST(EffectFrame, InnerBandTakesOwnColourBlendedByAlpha) {
  // An outer width with no inner width: the inner band, made one pixel wide,
  // turns opaque and mixes the frame colour with the pixel's own by the
  // pixel's alpha.
  TImg image(5, 5);
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 4; ++x) At(image, x, y) = 0x80FF0000;
  TEffect e;
  e.FrameOuterWidth = 1;
  e.FrameColorSet = true;
  e.FrameColor = 0x0000FF;
  e.ApplyFrame(image);
  // Colour (0, 0, 255) * 127 / 255 + (255, 0, 0) * 128 / 255.
  EXPECT_EQ(At(image, 1, 1), 0xFF80007Fu);
  EXPECT_EQ(At(image, 2, 2), 0x80FF0000u);  // two pixels in: untouched
}

// Widths, blur and light at int limits with scale 1000 must leave the dot itself unchanged.
TEST(EffectFrame, ExtremeWidthsAreLimited) {
  TImg image = Dot(0xFFFFFFFF);
  TEffect e;
  e.FrameOuterWidth = std::numeric_limits<int>::max();
  e.FrameInnerWidth = std::numeric_limits<int>::min();
  e.FrameBlur = std::numeric_limits<int>::max();
  e.FrameLight = std::numeric_limits<int>::min();
  e.Scale = 1000;
  e.ApplyFrame(image);
  EXPECT_EQ(At(image, 5, 5), 0xFFFFFFFFu);
}

}  // namespace
