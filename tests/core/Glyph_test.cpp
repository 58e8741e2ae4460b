/*
 * Tests three glyph drawers. DrawGray4Glyph turns each 4 x 4 block of a mono bitmap into one pixel
 * whose alpha follows the block's clear bits, ORs it into the image, clips it and can turn it a
 * quarter clockwise. DrawGray2Glyph turns each 2 x 2 block into one of five levels by its set bits
 * and blends that over the pixel already there. DrawCaptionText renders a string in quarter-step
 * alphas. Blocks builds bitmaps with a chosen count of set bits per block, and Visible collects
 * the pixels with nonzero alpha.
 */
#include "core/Glyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include "core/Img.h"
#include "support/MonoBitmaps.h"

namespace {

// The index is computed in size_t, row-major: y * Width + x.
uint32_t& At(TImg& image, int x, int y) { return image.Pixels[static_cast<size_t>(y) * image.Width + x]; }

// A bitmap of blocks (block x block bits each) where block (j, i) has
// setBits(j, i) of its bits set, taken in reading order.
TMonoBitmap Blocks(int columns, int rows, int block, const std::function<int(int, int)>& setBits) {
  // The k-th set bit of a block goes to (k % block, k / block), filling the block's rows in
  // reading order. With block 4 and 6 bits, the top row is full and the second row has two.
  TMonoBitmap bitmap = Sized(columns * block, rows * block);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      for (int k = 0; k < setBits(j, i); ++k) bitmap.SetPixel(j * block + k % block, i * block + k / block, true);
  return bitmap;
}

std::set<std::pair<int, int>> Visible(const TImg& image) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      if (image.Pixels[static_cast<size_t>(y) * image.Width + x] >> 24) out.insert({x, y});
  return out;
}

// Alpha is 16 times the block's clear bits, or 255 when all 16 are clear. Inverted counts set bits
// instead, with 16 giving 255. An alpha of 0 leaves the whole pixel 0, colour included. The colour
// argument comes out byte-swapped, so 0x0000FF is stored as 0xFF0000.
TEST(Gray4Glyph, LevelsOfSixteenBitBlocks) {
  const struct {
    int set;
    bool inverted;
    uint32_t alpha;
  } cases[] = {{0, false, 255}, {1, false, 240}, {8, false, 128}, {15, false, 16}, {16, false, 0},
               {0, true, 0},    {1, true, 16},   {8, true, 128},  {15, true, 240}, {16, true, 255}};
  for (const auto& c : cases) {
    TImg image(3, 3);
    const TMonoBitmap bitmap = Blocks(1, 1, 4, [&](int, int) { return c.set; });
    // The arguments are colour, output x and y, output width and height in pixels, then the
    // vertical and inverted flags.
    DrawGray4Glyph(image, bitmap, 0x0000FF, 1, 1, 1, 1, false, c.inverted);  // red as a colour value
    EXPECT_EQ(At(image, 1, 1), c.alpha ? (c.alpha << 24 | 0xFF0000) : 0u) << c.set << " " << c.inverted;
    EXPECT_EQ(Visible(image).size(), c.alpha ? 1u : 0u);
  }
}

TEST(Gray4Glyph, HighNibbleIsTheEvenColumn) {
  TMonoBitmap bitmap = Sized(8, 4);
  // 0xF0 sets columns 0 to 3 of row 0, all in block 0. That block has 12 clear bits, giving alpha
  // 16 * 12 = 0xC0, and the untouched block 1 gives 255.
  bitmap.ScanLine(0)[0] = 0xF0;  // four set bits in the first block's top row
  TImg image(2, 1);
  DrawGray4Glyph(image, bitmap, 0, 0, 0, 2, 1, false, false);
  EXPECT_EQ(At(image, 0, 0), 0xC0000000u);
  EXPECT_EQ(At(image, 1, 0), 0xFF000000u);
}

TEST(Gray4Glyph, ValuesAreOredIntoTheImage) {
  const TMonoBitmap bitmap = Blocks(1, 1, 4, [](int, int) { return 8; });
  TImg image(1, 1);
  // Inverted, 8 set bits give alpha 128 with colour 0x000001 stored as 0x010000. The second draw
  // adds 128 with 0x000100 kept in place, so OR gives 0x80010100.
  DrawGray4Glyph(image, bitmap, 0x000001, 0, 0, 1, 1, false, false);
  DrawGray4Glyph(image, bitmap, 0x000100, 0, 0, 1, 1, false, true);
  EXPECT_EQ(At(image, 0, 0), 0x80010100u);
}

TEST(Gray4Glyph, VerticalTurnsAQuarterClockwise) {
  // Only output pixel (2, 0) is inked (its block has no set bit).
  const TMonoBitmap bitmap = Blocks(3, 2, 4, [](int j, int i) { return j == 2 && i == 0 ? 0 : 16; });
  TImg image(10, 10);
  // When vertical, block (j, i) lands at (imageW - 1 - (y + i), x + j). Block (2, 0) therefore
  // lands at (9, 2), while the full blocks have alpha 0 and stay invisible.
  DrawGray4Glyph(image, bitmap, 0, 0, 0, 3, 2, true, false);
  EXPECT_EQ(Visible(image), (std::set<std::pair<int, int>>{{9, 2}}));

  const TMonoBitmap solid = Blocks(3, 2, 4, [](int, int) { return 0; });
  TImg all(10, 10);
  DrawGray4Glyph(all, solid, 0, 0, 0, 3, 2, true, false);
  EXPECT_EQ(Visible(all), (std::set<std::pair<int, int>>{{9, 0}, {9, 1}, {9, 2}, {8, 0}, {8, 1}, {8, 2}}));
}

TEST(Gray4Glyph, ClippingAtEveryEdge) {
  // Block (j, i) has j + 4 i set bits, so each output pixel tells where it came from.
  const TMonoBitmap bitmap = Blocks(4, 4, 4, [](int j, int i) { return j + 4 * i; });
  // The same level rule as above: j + 4i set bits give 16 * (16 - n), except 255 when none are
  // set.
  const auto alphaOf = [](int j, int i) { return j + 4 * i == 0 ? 255u : 16u * (16 - (j + 4 * i)); };
  const struct {
    const char* what;
    int x, y;
    bool vertical;
    int imageW, imageH;
  } cases[] = {
      {"right and bottom", 3, 3, false, 5, 5}, {"left", -2, 1, false, 5, 5},    {"top", 1, -3, false, 5, 5},
      {"beyond right", 5, 0, false, 5, 5},     {"vertical", -1, -2, true, 3, 6}, {"vertical far", 0, 3, true, 3, 6},
  };
  for (const auto& c : cases) {
    TImg image(c.imageW, c.imageH);
    DrawGray4Glyph(image, bitmap, 0, c.x, c.y, 4, 4, c.vertical, false);
    std::set<std::pair<int, int>> expected;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        // The expected position uses the same placement as the drawer, so each block is checked
        // wherever it lands and dropped when it falls outside the image.
        const int px = c.vertical ? c.imageW - 1 - (c.y + i) : c.x + j;
        const int py = c.vertical ? c.x + j : c.y + i;
        if (px < 0 || py < 0 || px >= c.imageW || py >= c.imageH) continue;
        expected.insert({px, py});
        EXPECT_EQ(At(image, px, py) >> 24, alphaOf(j, i)) << c.what << " " << j << "," << i;
      }
    EXPECT_EQ(Visible(image), expected) << c.what;
  }
}

TEST(Gray4Glyph, SizeBeyondTheBitmapIsLimitedToIt) {
  const TMonoBitmap bitmap = Blocks(1, 1, 4, [](int, int) { return 0; });
  TImg image(10, 10);
  // A 10 x 10 request over a one-block bitmap draws one pixel. A zero-width image and an empty
  // bitmap draw nothing, so the earlier single pixel stays the only one visible.
  DrawGray4Glyph(image, bitmap, 0, 2, 2, 10, 10, false, false);
  EXPECT_EQ(Visible(image), (std::set<std::pair<int, int>>{{2, 2}}));
  TImg empty(0, 10);
  DrawGray4Glyph(empty, bitmap, 0, 0, 0, 1, 1, false, false);
  const TMonoBitmap none = Sized(0, 0);
  DrawGray4Glyph(image, none, 0, 0, 0, 1, 1, true, false);
  EXPECT_EQ(Visible(image).size(), 1u);
}

// Gray2 counts set bits, unlike Gray4: 0 to 4 give 0, 64, 128, 192 and 255. Inverted counts clear
// bits. The colour is stored unswapped.
TEST(Gray2Glyph, LevelsOfFourBitBlocksOverTransparent) {
  const uint32_t normal[5] = {0, 64, 128, 192, 255};
  for (int set = 0; set <= 4; ++set)
    for (const bool inverted : {false, true}) {
      TImg image(1, 1);
      const TMonoBitmap bitmap = Blocks(1, 1, 2, [&](int, int) { return set; });
      DrawGray2Glyph(image, bitmap, 0x123456, 0, 0, 1, 1, inverted);
      const uint32_t level = normal[inverted ? 4 - set : set];
      EXPECT_EQ(At(image, 0, 0), level ? (level << 24 | 0x123456) : 0u) << set << " " << inverted;
    }
}

TEST(Gray2Glyph, BlendsOverWhatIsThere) {
  const TMonoBitmap bitmap = Blocks(1, 1, 2, [](int, int) { return 2; });
  TImg image(1, 1);
  image.Fill(0xFFFFFFFF);
  // Over opaque white, level 128 gives t = 255 * 127 / 255 = 127. Each channel is then (128 * 0 +
  // 255 * 127) / (128 + 127) = 127 = 0x7F, and alpha is max(255, 128).
  DrawGray2Glyph(image, bitmap, 0x000000, 0, 0, 1, 1, false);
  EXPECT_EQ(At(image, 0, 0), 0xFF7F7F7Fu);

  image.Fill(0x40FF0000);  // half level over alpha 64: t = 64 * 127 / 255 = 31
  DrawGray2Glyph(image, bitmap, 0x0000FF, 0, 0, 1, 1, false);
  // The alpha is max(64, 128) = 0x80. Red becomes 255 * 31 / 159, with no ink share, and blue
  // becomes 128 * 255 / 159, where 159 = 128 + 31.
  EXPECT_EQ(At(image, 0, 0), (0x80u << 24) | ((255u * 31 / 159) << 16) | (128u * 255 / 159));
}

TEST(Gray2Glyph, FirstTwoBitsOfAByteAreTheFirstColumn) {
  TMonoBitmap bitmap = Sized(8, 2);
  // 0xC0 sets columns 0 and 1 of row 0, forming pixel 0's block. 0x03 sets columns 6 and 7 of row
  // 1, forming pixel 3's block. Each block holds 2 bits, so each pixel gets level 128.
  bitmap.ScanLine(0)[0] = 0xC0;
  bitmap.ScanLine(1)[0] = 0x03;
  TImg image(4, 1);
  DrawGray2Glyph(image, bitmap, 0, 0, 0, 4, 1, false);
  EXPECT_EQ(At(image, 0, 0), 0x80000000u);
  EXPECT_EQ(At(image, 1, 0), 0u);
  EXPECT_EQ(At(image, 3, 0), 0x80000000u);
}

TEST(Gray2Glyph, Clipping) {
  // Every block is full, so each output pixel of the 3 x 3 glyph inside the 4 x 4 image is visible
  // and the cases differ only in clipping.
  const TMonoBitmap bitmap = Blocks(3, 3, 2, [](int, int) { return 4; });
  const struct {
    int x, y;
    std::set<std::pair<int, int>> expected;
  } cases[] = {
      {4, 0, {}},                                        // x = Width
      {0, 4, {}},                                        // y = Height
      {3, 3, {{3, 3}}},                                  // cut at right and bottom
      {-2, -1, {{0, 0}, {0, 1}}},                        // left of and above
      {1, 1, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
  };
  for (const auto& c : cases) {
    TImg image(4, 4);
    DrawGray2Glyph(image, bitmap, 0, c.x, c.y, 3, 3, false);
    EXPECT_EQ(Visible(image), c.expected) << c.x << "," << c.y;
  }
}

TEST(Gray2Glyph, EveryPixelIsItsBlockOfFourBlendedOverWhatIsThere) {
  // Runs of full ink (whole bytes of both rows), single bits and clear bytes,
  // over grounds both opaque and translucent, at starts that cut the bytes'
  // groups of four pixels anywhere.
  TMonoBitmap bitmap = Sized(48, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 48; ++x) bitmap.SetPixel(x, y, (x >= 8 && x < 32) || (x * 7 + y * 3) % 5 == 0);
  const uint32_t levels[5] = {0, 64, 128, 192, 255};
  const uint32_t colour = 0x123456;
  for (const bool inverted : {false, true})
    for (const int x : {-5, -4, -1, 0, 1, 2, 3, 6}) {
      TImg image(24, 5);
      // The left 12 columns are opaque and the right 12 have alpha 0x40, so both blend paths run.
      for (int i = 0; i < 24 * 5; ++i) image.Pixels[i] = i % 24 < 12 ? 0xFFF0E0D0u : 0x40FF0000u;
      TImg expected(24, 5);
      std::copy_n(image.Pixels, 24 * 5, expected.Pixels);
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 24; ++j) {
          if (j + x < 0 || j + x >= 24) continue;
          // The reference model repeats the drawer's rule: count the block's bits, map the count
          // to a level, and skip level 0.
          const int n = bitmap.Pixel(2 * j, 2 * i) + bitmap.Pixel(2 * j + 1, 2 * i) + bitmap.Pixel(2 * j, 2 * i + 1) +
                        bitmap.Pixel(2 * j + 1, 2 * i + 1);
          const uint32_t level = levels[inverted ? 4 - n : n];
          if (level == 0) continue;
          uint32_t& pixel = At(expected, j + x, i);
          // t is the ground's share, shrunk by the ink's level. Alpha becomes the larger of the
          // two, and each channel is the weighted mean (level * ink + channel * t) / (level + t).
          const uint32_t da = pixel >> 24, t = da * (255 - level) / 255;
          uint32_t out = std::max(da, level) << 24;
          for (int c = 0; c < 24; c += 8)
            out |= ((level * ((colour >> c) & 0xFF) + ((pixel >> c) & 0xFF) * t) / (level + t)) << c;
          pixel = out;
        }
      // Eight bitmap rows give four output rows, so row 4 of the 5-row image must keep its ground.
      DrawGray2Glyph(image, bitmap, colour, x, 0, 24, 4, inverted);
      for (int y = 0; y < 5; ++y)
        for (int j = 0; j < 24; ++j)
          ASSERT_EQ(At(image, j, y), At(expected, j, y)) << inverted << " at " << x << ": " << j << "," << y;
    }
}

TEST(CaptionText, DrawsJapaneseTextWithQuarterSteps) {
  TImg image(120, 30);
  // The text mixes kana and full-width digits. Every inked pixel must carry the unswapped colour
  // and one of the four quarter alphas 63, 126, 189 and 255.
  DrawCaptionText(image, "ページ１２", 40, 0x0000FF, false);
  int visible = 0;
  for (int i = 0; i < image.Width * image.Height; ++i) {
    const uint32_t p = image.Pixels[i];
    if (p == 0) continue;
    ++visible;
    EXPECT_EQ(p & 0xFFFFFF, 0x0000FFu);
    const uint32_t alpha = p >> 24;
    EXPECT_TRUE(alpha == 63 || alpha == 126 || alpha == 189 || alpha == 255) << alpha;
  }
  EXPECT_GT(visible, 100);
}

// The scan goes column by column, so the first inked pixel found is in the leftmost column. An
// image with no ink gives -1.
int LeftmostInkColumn(const TImg& image) {
  for (int x = 0; x < image.Width; ++x)
    for (int y = 0; y < image.Height; ++y)
      if (image.Pixels[static_cast<size_t>(y) * image.Width + x] >> 24) return x;
  return -1;
}

TEST(CaptionText, CentredTextStartsHalfTheSpareWidthIn) {
  TImg left(200, 20), centred(200, 20);
  DrawCaptionText(left, "12", 24, 0, false);
  DrawCaptionText(centred, "12", 24, 0, true);
  const int start = LeftmostInkColumn(left);
  ASSERT_GE(start, 0);
  EXPECT_LT(start, 5);
  // With 200 columns and short text, half the spare width lands the start between 80 and 105.
  EXPECT_GT(LeftmostInkColumn(centred), 80);
  EXPECT_LT(LeftmostInkColumn(centred), 105);
}

TEST(CaptionText, BlendsOverThePictureAndRefusesBadSizes) {
  TImg image(60, 20);
  image.Fill(0xFFFFFFFF);
  DrawCaptionText(image, "頁", 30, 0x000000, false);
  int darker = 0;
  for (int i = 0; i < image.Width * image.Height; ++i) {
    // Blended over opaque white, every pixel stays opaque while some get darker.
    EXPECT_EQ(image.Pixels[i] >> 24, 0xFFu);
    darker += image.Pixels[i] != 0xFFFFFFFF;
  }
  EXPECT_GT(darker, 10);

  TImg blank(30, 10);
  // A zero or negative size draws nothing, and an image of negative width must be taken without a
  // crash.
  DrawCaptionText(blank, "頁", 0, 0, false);
  DrawCaptionText(blank, "頁", -40, 0, true);
  EXPECT_TRUE(Visible(blank).empty());
  TImg empty(-3, 5);
  DrawCaptionText(empty, "頁", 20, 0, true);
}

}  // namespace

TEST(Gray2Glyph, InkNextToClearSpansIsStillLaidOver) {
  // Output pixel j reads bitmap columns 2j and 2j + 1; clear runs of four
  // pixels are passed by, the ink around them must not be.
  TMonoBitmap bitmap = Sized(24, 2);
  bitmap.ScanLine(1)[1] = 0x40;  // column 9: pixel 4
  bitmap.ScanLine(0)[2] = 0x01;  // column 23: pixel 11
  bitmap.ScanLine(0)[0] = 0x01;  // column 7: pixel 3
  // Output pixel j is drawn at column j + x and is dropped outside columns 0 to 11. At x = 1,
  // pixel 11 would land on column 12.
  const struct {
    int x;
    std::set<std::pair<int, int>> expected;
  } cases[] = {
      {0, {{3, 0}, {4, 0}, {11, 0}}},
      // Starting left of the image shifts which pixels are aligned.
      {-1, {{2, 0}, {3, 0}, {10, 0}}},
      {1, {{4, 0}, {5, 0}}},  // pixel 11 falls off the right
  };
  for (const auto& c : cases) {
    TImg image(12, 1);
    DrawGray2Glyph(image, bitmap, 0, c.x, 0, 12, 1, false);
    EXPECT_EQ(Visible(image), c.expected) << c.x;
  }
}
