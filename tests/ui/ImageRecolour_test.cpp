// The colour dialog's image work: averages, recolouring and the fitting of
// alphas and opacities.

#include "ui/editors/ImageRecolour.h"

#include <gtest/gtest.h>

#include "core/Colors.h"
#include "core/Img.h"

namespace {

// Builds a w by h image with every pixel set to the same ARGB value.
TImg Filled(int w, int h, std::uint32_t pixel) {
  TImg image(w, h);
  image.Fill(pixel);
  return image;
}

// The alpha byte is masked off first, and the hue is read from bit 16 up of RgbToHsv's result. The
// tests read it in tenths of a degree: green is 1200 and blue is 2400.
int HueOf(std::uint32_t rgb) { return static_cast<int>(RgbToHsv(rgb & 0xFFFFFF, 0) >> 16); }

// Red (hue 0) to blue (2400) shifts every hue by +2400. Pink's hue of about 3495 becomes 5895 −
// 3600 = 2295, within 30 of 2300.
TEST(ImageRecolour, RedToBlueTurnsRedBlueAndPinkLightBlueKeepingAlphas) {
  TImg source(2, 1);
  source.Pixels[0] = 0xFFFF0000;  // red, opaque
  source.Pixels[1] = 0x80FFC0CB;  // pink, half
  TImg target(source);
  RecolourPixels(source, target, 0xFF0000, 0x0000FF, false);
  EXPECT_EQ(target.Pixels[0], 0xFF0000FFu);
  const std::uint32_t pink = target.Pixels[1];
  // The recolour changes only the colour; the half alpha 0x80 passes through.
  EXPECT_EQ(pink >> 24, 0x80u);
  // Light blue: blue the strongest channel, red and green well above 0.
  EXPECT_GT(pink & 0xFF, (pink >> 16) & 0xFF);
  EXPECT_GT((pink >> 16) & 0xFF, 0x80u);
  EXPECT_NEAR(HueOf(pink), 2300, 30);
}

// With the last argument true, the reference colour's hue is ignored and every pixel takes the
// target's hue, green 1200, whatever hue it had before.
TEST(ImageRecolour, OneHueGivesEveryPixelTheTargetsHue) {
  TImg source(3, 1);
  source.Pixels[0] = 0xFFFF0000;
  source.Pixels[1] = 0xFF00C000;
  source.Pixels[2] = 0xFF4040FF;
  TImg target(source);
  RecolourPixels(source, target, 0x808080, 0x00FF00, true);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(HueOf(target.Pixels[i]), 1200) << i;
}

TEST(ImageRecolour, AHueShiftPast3599Wraps) {
  TImg source = Filled(1, 1, 0xFF0000FF);  // blue, hue 2400
  TImg target(source);
  // From green (1200) to blue (2400): + 1200, so 2400 becomes 3600 = 0 (red).
  RecolourPixels(source, target, 0x00FF00, 0x0000FF, false);
  EXPECT_EQ(target.Pixels[0], 0xFFFF0000u);
}

// Only the pixels the source has are written: pixel 0 turns blue, and pixel 1 keeps the target's
// own green.
TEST(ImageRecolour, ATargetLargerThanItsSourceReadsNothingPastIt) {
  TImg source = Filled(1, 1, 0xFFFF0000);
  TImg target = Filled(4, 4, 0xFF00FF00);
  RecolourPixels(source, target, 0xFF0000, 0x0000FF, false);
  EXPECT_EQ(target.Pixels[0], 0xFF0000FFu);
  EXPECT_EQ(target.Pixels[1], 0xFF00FF00u);
}

// A pixel with alpha 0 is left out of the average, so the one transparent black pixel does not
// darken the white. When no pixel is visible, the result is 0 and the flag is false.
TEST(ImageRecolour, AveragesCountVisiblePixelsOnly) {
  bool visible = false;
  TImg white = Filled(3, 2, 0xFFFFFFFF);
  white.Pixels[0] = 0x00000000;
  EXPECT_EQ(AverageColour(white, visible), 0xFFFFFFu);
  EXPECT_TRUE(visible);
  TImg none = Filled(2, 2, 0x00FF0000);
  EXPECT_EQ(AverageColour(none, visible), 0u);
  EXPECT_FALSE(visible);
  TImg two(2, 1);
  two.Pixels[0] = 0xFF000000;
  two.Pixels[1] = 0xFF0000FF;
  EXPECT_EQ(AverageColour(two, visible), 0x000080u);  // (255 + 1) / 2
}

// Every alpha is 255 and the goal is 128; the offset from FitOffset brings each pixel to alpha
// 0x80 and leaves the RGB untouched.
TEST(ImageRecolour, FittingAnOpaqueImageTo128GivesAlpha128Throughout) {
  TImg before = Filled(4, 4, 0xFF336699);
  std::vector<int> alphas(16, 255);
  const int offset = FitOffset(alphas, 128, MeanAlpha(before));
  TImg target(before);
  ASSERT_TRUE(ApplyAlphaOffset(before, target, offset, 2));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(target.Pixels[i], 0x80336699u);
}

// A visible pixel fitted to 0 stops at the minimum passed in, here 2 or 5. A pixel that was
// already transparent stays at 0.
TEST(ImageRecolour, FittingToZeroKeepsVisiblePixelsAtTheBoardsMinimum) {
  for (int minimum : {2, 5}) {
    TImg before = Filled(2, 1, 0xFF112233);
    before.Pixels[1] = 0x00112233;
    std::vector<int> alphas = {255, 0};
    const int offset = FitOffset(alphas, 0, MeanAlpha(before));
    TImg target(before);
    ASSERT_TRUE(ApplyAlphaOffset(before, target, offset, minimum));
    EXPECT_EQ(static_cast<int>(target.Pixels[0] >> 24), minimum);
    EXPECT_EQ(target.Pixels[1] >> 24, 0u);
  }
}

// With offset 224, 255 + 224 = 479 and 55 + 224 = 279, and both clamp to 255.
TEST(ImageRecolour, ChildrenOf255And55FittedTo255AreBoth255) {
  const std::vector<int> opacities = {255, 55};
  const int offset = FitOffset(opacities, 255, 155);
  EXPECT_EQ(offset, 224);
  for (int v : opacities) EXPECT_EQ(std::clamp(v + offset, 0, 255), 255);
}

// An empty list gives offset 0. An image of a different size (3x3 against 2x2) makes
// ApplyAlphaOffset return false without touching it.
TEST(ImageRecolour, NoPixelsMeanNothingAndAnImageOfAnotherSizeIsLeft) {
  EXPECT_EQ(FitOffset({}, 100, 0), 0);
  TImg before = Filled(2, 2, 0xFF000000);
  TImg other = Filled(3, 3, 0xFF000000);
  EXPECT_FALSE(ApplyAlphaOffset(before, other, -100, 2));
  EXPECT_EQ(other.Pixels[0], 0xFF000000u);
}

}  // namespace
