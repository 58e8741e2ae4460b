#include "parts/TextColourSpread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "core/Img.h"

namespace {

constexpr std::uint32_t kRed = 0xFFC00000, kBlue = 0x800040C0;

std::uint32_t& At(TImg& image, int x, int y) { return image.Pixels[static_cast<std::size_t>(y) * image.Width + x]; }

int Steps(int x, int y, int tx, int ty) { return std::abs(x - tx) + std::abs(y - ty); }

// Two dots of text far apart on one row: every transparent pixel within three
// steps (across plus down) of a dot takes its colour and stays transparent,
// the rest is left as it was. The picture is spread a band of rows at a time:
// dots on and beside the bands' edges reach across them both ways.
TEST(TextColourSpread, TransparencyWithinThreeStepsOfTextTakesItsColour) {
  const int w = 48, h = 200;
  for (const int row : {0, 2, 60, 62, 63, 64, 65, 66, 67, 68, 71, 127, 128, 130, 196, 199}) {
    SCOPED_TRACE(row);
    TImg image(w, h);
    image.Fill(0x00123456);
    At(image, 10, row) = kRed;
    At(image, 36, row) = kBlue;
    SpreadColoursIntoTransparency(image);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint32_t expected = 0x00123456;
        if (x == 10 && y == row) expected = kRed;
        else if (x == 36 && y == row) expected = kBlue;
        else if (Steps(x, y, 10, row) <= 3) expected = kRed & 0x00FFFFFF;
        else if (Steps(x, y, 36, row) <= 3) expected = kBlue & 0x00FFFFFF;
        ASSERT_EQ(At(image, x, y), expected) << x << "," << y;
      }
  }
}

// Halfway between two texts the left one, or the upper one, wins.
TEST(TextColourSpread, ATieGoesToTheLeftOrUpperText) {
  TImg across(20, 5), down(5, 140);
  At(across, 5, 2) = kRed;
  At(across, 11, 2) = kBlue;
  At(down, 2, 61) = kRed;
  At(down, 2, 67) = kBlue;
  SpreadColoursIntoTransparency(across);
  SpreadColoursIntoTransparency(down);
  EXPECT_EQ(At(across, 8, 2), kRed & 0x00FFFFFF);
  EXPECT_EQ(At(across, 9, 2), kBlue & 0x00FFFFFF);
  EXPECT_EQ(At(down, 2, 64), kRed & 0x00FFFFFF);
  EXPECT_EQ(At(down, 2, 65), kBlue & 0x00FFFFFF);
}

TEST(TextColourSpread, TextOfOneColourIsLeftAsItIs) {
  TImg image(30, 30);
  At(image, 3, 3) = kRed;
  At(image, 20, 20) = (kRed & 0x00FFFFFF) | 0x40000000;
  SpreadColoursIntoTransparency(image);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if ((x != 3 || y != 3) && (x != 20 || y != 20)) {
        ASSERT_EQ(At(image, x, y), 0u) << x << "," << y;
      }
}

// Dots and strokes of text in several colours and alphas, on pictures whose
// widths end inside a vector and a span and whose heights end inside a band:
// the sweeps of every instruction set give the same pixels.
TEST(TextColourSpread, EveryInstructionSetSpreadsAlike) {
  if (!HasRowKernel(TRowKernel::Avx2)) GTEST_SKIP() << "no AVX2 here";
  std::mt19937 random(12);
  const std::uint32_t colours[] = {0xC00000, 0x0040C0, 0x00A000, 0xFFFFFF};
  for (const auto& [w, h] : {std::pair{1, 1}, {7, 3}, {33, 70}, {64, 64}, {129, 131}, {301, 200}}) {
    TImg image(w, h);
    image.Fill(0x00123456);
    for (int i = 0; i < w * h / 40 + 1; ++i) {
      const int x = static_cast<int>(random() % static_cast<unsigned>(w));
      const int y = static_cast<int>(random() % static_cast<unsigned>(h));
      const std::uint32_t pixel = (1 + random() % 255) << 24 | colours[random() % 4];
      for (int k = 0; k < static_cast<int>(random() % 9) && x + k < w; ++k) At(image, x + k, y) = pixel;
    }
    TImg plain = image, wide = image;
    SpreadColoursIntoTransparency(plain, TRowKernel::Plain);
    SpreadColoursIntoTransparency(wide, TRowKernel::Avx2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(At(wide, x, y), At(plain, x, y)) << w << "x" << h << " at " << x << "," << y;
  }
}

}  // namespace
