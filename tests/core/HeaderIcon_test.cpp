/*
 * Checks MakeHeaderIconBits, which fills a 2176-byte block for a 32 x 32 picture. The block holds
 * 256 palette entries of blue, green, red and a zero byte, then 1024 one-byte indexes stored
 * bottom row first, then a mask of one bit per pixel, four bytes a row. A 5 x 5 x 5 cube of levels
 * 0, 64, 128, 192 and 255 opens the palette. MakeIconFile wraps the block into a file that
 * DecodeIco reads back.
 */
#include "core/HeaderIcon.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "core/Bmp.h"
#include "core/Img.h"

namespace {

using TIconBits = std::array<uint8_t, 2176>;

// Packs entry i as 0xRRGGBB; the fourth byte of the entry is not read.
uint32_t PaletteColour(const TIconBits& bits, size_t i) {
  return uint32_t{bits[i * 4 + 2]} << 16 | uint32_t{bits[i * 4 + 1]} << 8 | bits[i * 4];
}
// Index of the pixel at (x, y) of the picture (rows are stored bottom up).
uint8_t IndexAt(const TIconBits& bits, int x, int y) { return bits[1024 + static_cast<size_t>(31 - y) * 32 + x]; }
// Mask rows go bottom up like the index rows, and the high bit of a byte is the leftmost pixel: x
// = 9 is bit 0x40 of byte 1 of its row.
bool MaskAt(const TIconBits& bits, int x, int y) {
  return (bits[2048 + static_cast<size_t>(31 - y) * 4 + x / 8] & (0x80 >> (x % 8))) != 0;
}

}  // namespace

TEST(HeaderIcon, AllTransparentIsIndexZeroAndMaskSet) {
  TImg image(32, 32);
  image.Fill(0x19FFFFFFu);  // alpha 25 still counts as transparent
  TIconBits bits{};
  ASSERT_TRUE(MakeHeaderIconBits(image, bits));
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(bits[1024 + i], 0);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(bits[2048 + i], 0xFF);
  // The cube: entry r * 25 + g * 5 + b.
  EXPECT_EQ(PaletteColour(bits, 0), 0u);
  EXPECT_EQ(PaletteColour(bits, 124), 0xFFFFFFu);
  EXPECT_EQ(PaletteColour(bits, 2 * 25 + 1 * 5 + 3), 0x8040C0u);
  EXPECT_EQ(bits[3], 0);
}

// 0xFF40FF80 lies on cube levels 1, 4 and 2, entry 47; 0xC0C0C0 is level 3 in each channel, entry
// 93. No colour needs a place past the cube, so entry 125 stays zero.
TEST(HeaderIcon, CubeColoursKeepThePaletteAt125) {
  TImg image(32, 32);
  image.Fill(0xFF40FF80u);
  image.Pixels[33] = 0x1AC0C0C0u;  // alpha 26 is visible
  TIconBits bits{};
  ASSERT_TRUE(MakeHeaderIconBits(image, bits));
  EXPECT_EQ(PaletteColour(bits, 125), 0u);
  EXPECT_EQ(IndexAt(bits, 0, 0), 1 * 25 + 4 * 5 + 2);
  EXPECT_EQ(IndexAt(bits, 1, 1), 3 * 25 + 3 * 5 + 3);
  EXPECT_FALSE(MaskAt(bits, 1, 1));
}

// Only 131 entries are free after the cube, so most of these colours must give way. The palette
// still ends with 256 distinct entries, and near black, one step from cube black, is not among
// them.
TEST(HeaderIcon, OwnColoursAreAddedAndTheClosestGiveWay) {
  TImg image(32, 32);
  // 1024 colours off the cube: 4 reds x 16 greens x 16 blues, none on a level.
  for (int i = 0; i < 1024; ++i)
    image.Pixels[i] = 0xFF000000u | static_cast<uint32_t>((10 + (i >> 8) * 60) << 16 | (5 + ((i >> 4) & 15) * 15) << 8 |
                                                          (3 + (i & 15) * 15));
  image.Pixels[5] = 0xFF010101u;  // near black: goes first
  image.Pixels[1023] = 0;         // transparent corner
  TIconBits bits{};
  ASSERT_TRUE(MakeHeaderIconBits(image, bits));
  std::set<uint32_t> palette;
  for (size_t i = 0; i < 256; ++i) palette.insert(PaletteColour(bits, i));
  EXPECT_EQ(palette.size(), 256u);
  EXPECT_EQ(palette.count(0x010101u), 0u);
  EXPECT_EQ(IndexAt(bits, 5, 0), 0);  // black of the cube
  EXPECT_TRUE(MaskAt(bits, 31, 31));
  EXPECT_FALSE(MaskAt(bits, 30, 31));
  // Every visible pixel gets its nearest entry.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      if (x == 31 && y == 31) continue;
      const uint32_t p = image.Pixels[y * 32 + x] & 0xFFFFFF;
      // Sum of absolute channel differences. Only the least distance is demanded, so ties between
      // entries are allowed.
      const auto distance = [&](uint32_t c) {
        return std::abs(static_cast<int>(c >> 16) - static_cast<int>(p >> 16)) +
               std::abs(static_cast<int>((c >> 8) & 255) - static_cast<int>((p >> 8) & 255)) +
               std::abs(static_cast<int>(c & 255) - static_cast<int>(p & 255));
      };
      int best = INT32_MAX;
      for (uint32_t c : palette) best = std::min(best, distance(c));
      ASSERT_EQ(distance(PaletteColour(bits, IndexAt(bits, x, y))), best) << x << "," << y;
    }
}

// A 31 x 32 picture is refused before anything is written to the block.
TEST(HeaderIcon, WrongSizeIsRefused) {
  TIconBits bits{};
  bits[0] = 9;
  EXPECT_FALSE(MakeHeaderIconBits(TImg(31, 32), bits));
  EXPECT_EQ(bits[0], 9);
}

TEST(HeaderIcon, IconFileReadsBackAsThePicture) {
  TImg image(32, 32);
  for (int i = 0; i < 1024; ++i) image.Pixels[i] = i % 3 == 0 ? 0 : 0xFF000000u | (i % 5 == 0 ? 0xFF0000u : 0x00FF00u);
  TIconBits bits{};
  ASSERT_TRUE(MakeHeaderIconBits(image, bits));
  const std::vector<uint8_t> file = MakeIconFile(bits);
  // A 6-byte header, one 16-byte directory entry, a 40-byte bitmap header and the block itself.
  EXPECT_EQ(file.size(), 6u + 16 + 40 + 2176);
  TDecodedImage decoded;
  ASSERT_TRUE(DecodeIco(file.data(), file.size(), decoded));
  ASSERT_EQ(decoded.Width, 32);
  ASSERT_EQ(decoded.Height, 32);
  // Pure red and green lie on the cube, so they come back exactly; transparent pixels come back as
  // 0.
  for (int i = 0; i < 1024; ++i)
    ASSERT_EQ(decoded.Pixels[static_cast<size_t>(i)], image.Pixels[i] == 0 ? 0u : image.Pixels[i]) << i;
}
