/*
 * Tests for taking the background out of images. ColorToAlpha separates one colour out of each
 * pixel's alpha. FloodMarkOutside marks the open cells reached from a start cell.
 * ClearOutsideBackground removes background that touches the image edge and softens the rim it
 * leaves. MakeBackgroundTransparent runs those two steps as its flags choose. Pixels are 32-bit
 * words with alpha in the top byte.
 */
#include "core/BackgroundRemoval.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/Img.h"

namespace {

// Pixels are stored row by row, Width words to a row.
uint32_t& At(TImg& image, int x, int y) { return image.Pixels[static_cast<size_t>(y) * image.Width + x]; }

TEST(ColorToAlpha, UnmixesTheBackgroundColour) {
  const struct {
    const char* what;
    uint32_t background, pixel, expected;
  } cases[] = {
      {"the colour itself", 0xFFFFFF, 0xFFFFFFFF, 0x00FFFFFF},
      {"black stays", 0xFFFFFF, 0xFF000000, 0xFF000000},
      {"one step off: below 4", 0xFFFFFF, 0xFFFFFFFE, 0x00FFFFFF},
      {"grey: a = 127 doubled", 0xFFFFFF, 0xFF808080, 0xFE808080},
      {"half-transparent black over white", 0xFFFFFF, 0x80000000, 0x80000000},
      {"transparent pixel", 0x00FF00, 0x00123456, 0x0000FF00},
      {"blue background, pure red", 0x0000FF, 0xFFFF0000, 0xFFFF0000},
      {"blue background, a quarter red", 0x0000FF, 0xFF4000FF, 0x807F00FF},
  };
  for (const auto& c : cases) {
    TImg image(1, 1);
    image.Pixels[0] = c.pixel;
    ColorToAlpha(image, c.background);
    EXPECT_EQ(image.Pixels[0], c.expected) << c.what;
  }
}

TEST(FloodMarkOutside, FillsFourConnectedOpenCells) {
  TImg image(5, 5);
  std::vector<uint8_t> cells(25, kFillOpen);
  // A cell lies above the wall when x + y < 4, which gives 4 + 3 + 2 + 1 = 10 cells on each side,
  // with the 5 wall cells between them.
  for (int y = 0; y < 5; ++y) cells[y * 5 + (4 - y)] = kFillBlocked;  // an anti-diagonal wall
  EXPECT_EQ(FloodMarkOutside(image, cells, 0, 0), 10);
  EXPECT_EQ(cells[0], kFillReached);
  EXPECT_EQ(cells[4 * 5 + 4], kFillOpen);  // diagonal steps do not pass the wall
  // The return value counts only newly reached cells: a second flood from the same start finds
  // nothing new. Starts outside the grid, and a cell vector whose size does not match the image,
  // both return 0.
  EXPECT_EQ(FloodMarkOutside(image, cells, 0, 0), 0);
  EXPECT_EQ(FloodMarkOutside(image, cells, 4, 4), 10);
  EXPECT_EQ(FloodMarkOutside(image, cells, 5, 0), 0);
  EXPECT_EQ(FloodMarkOutside(image, cells, -1, 2), 0);
  std::vector<uint8_t> wrongSize(24, kFillOpen);
  EXPECT_EQ(FloodMarkOutside(image, wrongSize, 0, 0), 0);
}

TEST(FloodMarkOutside, SpiralNeedsNoDeepRecursion) {
  // A one-pixel corridor winding through a large image.
  const int n = 401;
  TImg image(n, n);
  std::vector<uint8_t> cells(static_cast<size_t>(n) * n, kFillOpen);
  for (int y = 1; y < n; y += 2)
    for (int x = 0; x < n; ++x) cells[static_cast<size_t>(y) * n + x] = kFillBlocked;
  // Each blocked row keeps one gap, alternating between the right and left ends, which makes a
  // single winding path roughly 80,000 cells long.
  for (int y = 1; y < n; y += 2) cells[static_cast<size_t>(y) * n + ((y / 2) % 2 ? 0 : n - 1)] = kFillOpen;
  // 201 open rows of 401 cells plus the 200 gaps: (400 / 2 + 1) x 401 + 400 / 2.
  EXPECT_EQ(FloodMarkOutside(image, cells, 0, 0), static_cast<int64_t>(n / 2 + 1) * n + n / 2);
}

TEST(ClearOutsideBackground, DarkDiscOnOpaqueWhiteLosesTheWhite) {
  TImg image(40, 40);
  image.Fill(0xFFFFFFFF);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if ((x - 20) * (x - 20) + (y - 20) * (y - 20) < 100) At(image, x, y) = 0xFF101010;
  ClearOutsideBackground(image);
  EXPECT_EQ(At(image, 0, 0), 0u);
  EXPECT_EQ(At(image, 39, 39), 0u);
  EXPECT_EQ(At(image, 5, 20), 0u);
  EXPECT_EQ(At(image, 20, 20), 0xFF101010u);
  EXPECT_EQ(At(image, 14, 20), 0xFF101010u);
  int rim = 0, white = 0;
  for (int i = 0; i < 40 * 40; ++i) {
    const uint32_t p = image.Pixels[i];
    const uint32_t alpha = p >> 24;
    if (alpha > 0 && alpha < 255) ++rim;
    if (alpha > 0 && (p & 0xFFFFFF) == 0xFFFFFF) ++white;
  }
  EXPECT_GT(rim, 10);  // the disc's edge is softened
  // No pixel that keeps some alpha is still pure white.
  EXPECT_EQ(white, 0);
}

TEST(ClearOutsideBackground, HaloAroundACutOutGoesAndEnclosedWhiteStays) {
  TImg image(30, 30);
  for (int y = 5; y < 25; ++y)
    for (int x = 5; x < 25; ++x) {
      const bool halo = x < 8 || x >= 22 || y < 8 || y >= 22;
      const bool hole = x >= 13 && x < 17 && y >= 13 && y < 17;
      // A 20 x 20 square: a near-white band 3 pixels wide round its edge, red inside, and a 4 x 4
      // near-white hole at the centre that the red cuts off from the band.
      At(image, x, y) = halo || hole ? 0xFFFAFAFA : 0xFFC00000;
    }
  ClearOutsideBackground(image);
  EXPECT_EQ(At(image, 6, 15), 0u);
  EXPECT_EQ(At(image, 23, 23), 0u);
  EXPECT_EQ(At(image, 15, 15), 0xFFFAFAFAu);  // white enclosed by red
  EXPECT_EQ(At(image, 10, 10), 0xFFC00000u);
  // A red pixel at the halo: three of its nine pixels are background.
  EXPECT_EQ(At(image, 8, 15), (255u * 2 / 5) << 24 | 0xC00000);
}

TEST(ClearOutsideBackground, BackgroundAtTheEdgesClearsFully) {
  // Beyond the edge the edge pixel counts again: an all-background image
  // clears everywhere, corners included.
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{6, 1}, std::pair{2, 2}, std::pair{3, 3}}) {
    TImg image(w, h);
    image.Fill(0xFF808080);
    ClearOutsideBackground(image);
    for (int i = 0; i < w * h; ++i) EXPECT_EQ(image.Pixels[i], 0u) << w << "x" << h << " at " << i;
  }
  // A picture touching the edge does not fade there.
  TImg image(10, 10);
  image.Fill(0xFFFFFFFF);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 3; ++x) At(image, x, y) = 0xFF000000;
  ClearOutsideBackground(image);
  EXPECT_EQ(At(image, 0, 0), 0xFF000000u);
  EXPECT_EQ(At(image, 1, 9), 0xFF000000u);
  // Column 2 borders white column 3, so three of its nine neighbours are background, the same 255
  // x 2 / 5 alpha as the halo case, on black.
  EXPECT_EQ(At(image, 2, 0), (255u * 2 / 5) << 24);  // three of nine are background
  EXPECT_EQ(At(image, 9, 9), 0u);
}

// There are no expectations here: the test only checks that both calls return on an image with no
// pixels.
TEST(ClearOutsideBackground, EmptyImage) {
  TImg empty(0, 10);
  ClearOutsideBackground(empty);
  MakeBackgroundTransparent(empty, 3, 0xFFFFFF);
}

TEST(MakeBackgroundTransparent, FlagsChooseTheStepsInOrder) {
  const auto picture = [] {
    TImg image(20, 20);
    image.Fill(0xFFFFFFFF);
    for (int y = 5; y < 15; ++y)
      for (int x = 5; x < 15; ++x) At(image, x, y) = x < 10 ? 0xFF808080 : 0xFF0000FF;
    return image;
  };
  // Bit 2 runs ClearOutsideBackground first, then bit 1 runs ColorToAlpha. The expected image
  // repeats the same steps in the same order, and all 400 pixels are compared.
  for (int flags = 0; flags < 4; ++flags) {
    TImg image = picture();
    MakeBackgroundTransparent(image, flags, 0x0000FF);
    TImg expected = picture();
    if (flags & 2) ClearOutsideBackground(expected);
    if (flags & 1) ColorToAlpha(expected, 0x0000FF);
    EXPECT_EQ(std::vector<uint32_t>(image.Pixels, image.Pixels + 400),
              std::vector<uint32_t>(expected.Pixels, expected.Pixels + 400))
        << flags;
  }
}

}  // namespace
