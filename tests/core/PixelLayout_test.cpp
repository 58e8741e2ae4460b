/*
 * Checks that LayoutRowToArgb turns rows of masked pixels into opaque 32-bit colours, and that
 * IsReadableLayout refuses layouts whose masks or sizes it cannot read. Each case decodes two
 * pixels into a buffer with a third, sentinel slot, so a kernel that reads too few or too many
 * bytes per pixel shows in the second colour or the sentinel.
 */
#include "core/PixelLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two pixels of each layout, the second to show where a pixel's bytes end.
struct TRowCase {
  const char* name;
  // Given as bits per pixel, red, green and blue masks, then whether the high byte comes first;
  // empty braces take the defaults, which read like the first case.
  TPixelLayout layout;
  std::vector<std::uint8_t> row;
  // The colours expected for the two pixels, alpha always FF.
  std::uint32_t first, second;
};

// Bytes outside the masks, such as the 0x77 in the first case, never reach the alpha. In the
// 15-bit case 0x4210 holds 16 of 31 in each field, expected as 0x84.
TEST(PixelLayout, RowsOfEachLayoutReadAsOpaqueColours) {
  const TRowCase cases[] = {
      {"32 bits, low byte first", {}, {0x56, 0x34, 0x12, 0x00, 0xFF, 0x00, 0x00, 0x77}, 0xFF123456u, 0xFF0000FFu},
      {"32 bits, high byte first",
       {32, 0xFF0000, 0xFF00, 0xFF, true},
       {0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x00, 0xFF},
       0xFF123456u,
       0xFF0000FFu},
      {"32 bits, red lowest",
       {32, 0xFF, 0xFF00, 0xFF0000, false},
       {0x56, 0x34, 0x12, 0x00, 0xFF, 0x00, 0x00, 0x00},
       0xFF563412u,
       0xFFFF0000u},
      {"30 bits of colour", {32, 0x3FF00000, 0xFFC00, 0x3FF, false}, {0, 0, 0xF0, 0x3F, 0xFF, 0x03, 0, 0},
       0xFFFF0000u, 0xFF0000FFu},
      {"24 bits", {24, 0xFF0000, 0xFF00, 0xFF, false}, {0x56, 0x34, 0x12, 0xFF, 0x00, 0x00}, 0xFF123456u,
       0xFF0000FFu},
      {"24 bits, high byte first", {24, 0xFF0000, 0xFF00, 0xFF, true}, {0x12, 0x34, 0x56, 0xFF, 0x00, 0x00},
       0xFF123456u, 0xFFFF0000u},
      {"16 bits, 5-6-5", {16, 0xF800, 0x7E0, 0x1F, false}, {0x00, 0xF8, 0xE0, 0x07}, 0xFFFF0000u, 0xFF00FF00u},
      {"16 bits, 5-6-5, high byte first", {16, 0xF800, 0x7E0, 0x1F, true}, {0xF8, 0x00, 0xFF, 0xFF},
       0xFFFF0000u, 0xFFFFFFFFu},
      {"15 bits, 5-5-5", {16, 0x7C00, 0x3E0, 0x1F, false}, {0xE0, 0x03, 0x10, 0x42}, 0xFF00FF00u, 0xFF848484u},
  };
  for (const TRowCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(IsReadableLayout(c.layout));
    // The third slot stays untouched when exactly two pixels are written.
    std::uint32_t pixels[3] = {0, 0, 0xDEADBEEFu};
    LayoutRowToArgb(c.row.data(), 2, c.layout, pixels);
    EXPECT_EQ(pixels[0], c.first);
    EXPECT_EQ(pixels[1], c.second);
    EXPECT_EQ(pixels[2], 0xDEADBEEFu) << "wrote past the row's width";
  }
}

TEST(PixelLayout, LayoutsThatCannotBeReadAreRefused) {
  const TPixelLayout refused[] = {
      {8, 0xE0, 0x1C, 0x03, false},         // palette-sized pixels
      {16, 0x1F0000, 0x7E0, 0x1F, false},   // red outside the pixel
      {32, 0xFF0000, 0xFFFF00, 0xFF, false},  // green overlaps red
      {32, 0xFF0000, 0xFF00, 0, false},     // no blue
      {32, 0xF0F000, 0xFF, 0xF00, false},   // red in two runs
      {12, 0xF00, 0xF0, 0xF, false},        // not a whole number of bytes
  };
  // The bit count is printed to tell which refused case failed.
  for (const TPixelLayout& layout : refused) EXPECT_FALSE(IsReadableLayout(layout)) << layout.bitsPerPixel;
}

}  // namespace
