/*
 * Checks the colour conversions: swapping red and blue, RGB to HSV and back, resolving colour
 * values and system colours, palette indices, and the index of the eight basic colours. Hue runs
 * from 0 to 3600 around the circle, so pure green is 1200. Hsv packs hue, saturation and value as
 * the converters expect. RgbToHsv takes the previous HSV value, which settles cases where a hue or
 * saturation cannot be derived.
 */
#include "core/Colors.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The hue takes the top 16 bits, so it can go past 3600; the HsvToRgb cases use this to test
// wrapping.
constexpr uint32_t Hsv(uint32_t hue, uint32_t saturation, uint32_t value) {
  return (hue << 16) | (saturation << 8) | value;
}

// The top byte is cleared, so swapping twice only restores a colour whose top byte is zero.
TEST(Colors, SwapRedBlue) {
  EXPECT_EQ(SwapRedBlue(0x00112233u), 0x00332211u);
  EXPECT_EQ(SwapRedBlue(0xFF112233u), 0x00332211u);
  EXPECT_EQ(SwapRedBlue(SwapRedBlue(0x00ABCDEFu)), 0x00ABCDEFu);
}

// Worked hue for 0xFF8000: green 128 of 255 over a 600-wide sector gives 301.2, which rounds to
// 301. For 0x804020, saturation is (128 - 32) / 128 * 255 = 191.25, which gives 191. Its hue is
// (64 - 32) / (128 - 32) * 600 = 200.
TEST(Colors, RgbToHsv) {
  struct Case {
    uint32_t rgb, previous, expected;
  } cases[] = {
      {0xFF0000, 0, Hsv(0, 255, 255)},
      {0x00FF00, 0, Hsv(1200, 255, 255)},
      {0x0000FF, 0, Hsv(2400, 255, 255)},
      {0xFFFF00, 0, Hsv(600, 255, 255)},      // green tested before red
      {0xFF00FF, 0, Hsv(3000, 255, 255)},
      {0xFF8000, 0, Hsv(301, 255, 255)},
      {0xFF0080, 0, Hsv(3299, 255, 255)},     // green below blue: wraps past 3600
      {0x804020, 0, Hsv(200, 191, 128)},
      {0x808080, Hsv(1234, 77, 5), Hsv(1234, 0, 128)},      // grey keeps the hue
      {0x000000, Hsv(100, 200, 50), Hsv(100, 200, 0)},      // black keeps hue and saturation
      {0xFF00FF, Hsv(3000, 255, 255), Hsv(3000, 255, 255)},
      {0xC8C8C8, Hsv(1500, 0, 200), Hsv(1500, 0, 200)},     // previous converts to rgb: kept whole
      {0xC8C8C8, Hsv(1500, 10, 200), Hsv(1500, 0, 200)},
  };
  // The values are printed in hex so a failure shows the packed fields.
  for (const Case& c : cases) {
    EXPECT_EQ(RgbToHsv(c.rgb, c.previous), c.expected) << std::hex << c.rgb << " " << c.previous;
  }
}

// 3700 wraps to 100, and 100 / 600 * 255 = 42.5 rounds to 43 (0x2B). 65535 wraps to 735, where red
// falls to 255 * 0.775 = 197.6, which rounds to 198 (0xC6).
TEST(Colors, HsvToRgb) {
  struct Case {
    uint32_t hsv, expected;
  } cases[] = {
      {Hsv(0, 255, 255), 0xFF0000},
      {Hsv(1200, 255, 255), 0x00FF00},
      {Hsv(2400, 255, 255), 0x0000FF},
      {Hsv(600, 255, 255), 0xFFFF00},
      {Hsv(300, 255, 255), 0xFF8000},        // halves round up
      {Hsv(900, 100, 200), 0xA1C87A},
      {Hsv(3000, 255, 255), 0xFF00FF},
      {Hsv(3599, 255, 255), 0xFF0000},
      {Hsv(777, 0, 128), 0x808080},
      {Hsv(3600, 255, 255), 0xFF0000},
      {Hsv(3700, 255, 255), 0xFF2B00},       // hue taken round the circle
      {Hsv(65535, 255, 255), 0xC6FF00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HsvToRgb(c.hsv), c.expected) << std::hex << c.hsv;
  }
}

// A step of 7 samples the whole 16-bit hue range. Every result must fit in 24 bits, with its
// largest channel equal to the value.
TEST(Colors, HsvToRgbAlwaysGivesAnRgbValue) {
  for (uint32_t hue = 0; hue <= 0xFFFF; hue += 7) {
    for (const uint32_t saturation : {1u, 128u, 255u}) {
      for (const uint32_t value : {1u, 200u, 255u}) {
        const uint32_t hsv = Hsv(hue, saturation, value);
        const uint32_t rgb = HsvToRgb(hsv);
        ASSERT_EQ(rgb >> 24, 0u) << std::hex << hsv;
        const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        ASSERT_EQ(std::max({r, g, b}), value) << std::hex << hsv;
      }
    }
  }
}

TEST(Colors, HsvRoundTripOfThePureColours) {
  for (const uint32_t hsv : {Hsv(0, 255, 255), Hsv(1200, 255, 255), Hsv(2400, 255, 255)}) {
    EXPECT_EQ(RgbToHsv(HsvToRgb(hsv), 0), hsv);
  }
  // The one-entry cache answers for the last input only.
  const uint32_t a = HsvToRgb(Hsv(0, 255, 255));
  // The result is dropped; the call only replaces the single cached entry before the first input
  // is asked for again.
  HsvToRgb(Hsv(2400, 255, 255));
  EXPECT_EQ(HsvToRgb(Hsv(0, 255, 255)), a);
}

// A plain colour value holds red in its low byte and is reordered to RGB. A top byte of all ones
// marks a system colour, which is looked up by its low byte, and an unknown one gives black.
TEST(Colors, ColorToRgb) {
  struct Case {
    uint32_t colour, expected;
  } cases[] = {
      {0x000000FF, 0xFF0000},    // red colour value
      {0x00123456, 0x563412},
      {0x020000FF, 0xFF0000},    // a top byte that is not all ones is no system colour
      {0xFF000005, 0xFFFFFF},    // window background
      {0xFF000008, 0x000000},    // window text
      {0xFF00000F, 0xF0F0F0},    // button face
      {0xFF000018, 0xFFFFE0},    // tooltip background
      {0xFF00001F, 0x000000},    // not in the table
      {0xFFFFFFFF, 0x000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorToRgb(c.colour), c.expected) << std::hex << c.colour;
  }
}

// Indices 224 to 255 form a grey ramp that rises by 8 per index. Indices outside 0 to 255 give 0.
TEST(Colors, PaletteIndexToRgb) {
  struct Case {
    int index;
    uint32_t colour;  // red in the low byte
  } cases[] = {
      {0, 0x000000},  {1, 0xFF0000},  {4, 0x0000FF},  {7, 0xFFFFFF},
      {8, 0x000000},  {9, 0x800000},  {23, 0x00FF80}, {34, 0xFFFFFF},
      {35, 0x000000}, {36, 0x560000}, {67, 0x0000AC}, {98, 0xFFFFFF},
      {99, 0x000000}, {100, 0x400000}, {223, 0xFFFFFF},
      {224, 0x000000}, {225, 0x080808}, {255, 0xF8F8F8},
      {-1, 0},        {256, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaletteIndexToRgb(c.index), c.colour) << c.index;
  }
}

// Only an exact match of one of the eight pure colours gives items 0 to 7. Anything else gives 8,
// even when it is one step away.
TEST(Colors, BasicColorItemIndex) {
  struct Case {
    uint32_t rgb;
    int item;
  } cases[] = {
      {0x000000, 0}, {0xFF0000, 1}, {0x00FF00, 2}, {0xFFFF00, 3}, {0x0000FF, 4},
      {0xFF00FF, 5}, {0x00FFFF, 6}, {0xFFFFFF, 7},
      {0xFF8000, 8}, {0x010000, 8}, {0xFEFFFF, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BasicColorItemIndex(c.rgb), c.item) << std::hex << c.rgb;
  }
  // The items follow the order of the first eight colour samples.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(BasicColorItemIndex(PaletteIndexToRgb(i)), i);
}

}  // namespace
