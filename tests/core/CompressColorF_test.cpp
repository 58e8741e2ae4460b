#include "core/CompressColorF.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

std::vector<uint32_t> DistinctColours(int count) {
  std::vector<uint32_t> pixels;
  // An odd multiplier is a bijection on 24 bits: every colour differs.
  for (int i = 0; i < count; ++i) pixels.push_back(0xFF000000u | ((static_cast<uint32_t>(i) * 0x9E3779B1u) & 0xFFFFFF));
  return pixels;
}

}  // namespace

TEST(CompressColorF, OneColourFrameGivesTransparentBlackAndTheColour) {
  TCompressColorF q;
  BeginColorQuantize(q);
  std::vector<uint32_t> frame(16, 0xFF336699u);
  AddImageColors(q, 4, 4, frame.data());
  ASSERT_EQ(q.Colors, std::vector<int32_t>{0x336699});
  EXPECT_EQ(q.Counts, std::vector<int64_t>{1});

  std::array<uint8_t, 768> palette{};
  EXPECT_EQ(BuildPalette(q, palette.data(), true), 3);
  // Black (0) is taken, so the transparent entry is the colour value 1.
  EXPECT_EQ((std::array<uint8_t, 9>{palette[0], palette[1], palette[2], palette[3], palette[4], palette[5],
                                    palette[6], palette[7], palette[8]}),
            (std::array<uint8_t, 9>{0, 0, 1, 0, 0, 0, 0x33, 0x66, 0x99}));

  std::vector<uint8_t> indexes(16);
  EXPECT_EQ(MapImageToIndices(q, 4, 4, frame.data(), indexes.data(), true), 3);
  EXPECT_EQ(indexes, std::vector<uint8_t>(16, 2));
  EndColorQuantize(q);
}

TEST(CompressColorF, RunsAndAlternationsCountOnce) {
  TCompressColorF q;
  BeginColorQuantize(q);
  const uint32_t a = 0xFF000010u, b = 0xFF000020u, c = 0xFF000030u;
  std::vector<uint32_t> frame{a, a, b, a, b, a, c, a};
  AddImageColors(q, 8, 1, frame.data());
  EXPECT_EQ(q.Colors, (std::vector<int32_t>{0x10, 0x20, 0x30}));
  // a counts at the first pixel and again after c pushed it out of the last two.
  EXPECT_EQ(q.Counts, (std::vector<int64_t>{2, 1, 1}));
}

TEST(CompressColorF, TransparentEntryAvoidsEveryHistogramColour) {
  TCompressColorF q;
  BeginColorQuantize(q);
  std::vector<uint32_t> frame{0xFF000000u, 0xFF000001u, 0xFF000000u, 0xFF000001u, 0xFFFFFFFFu};
  AddImageColors(q, 5, 1, frame.data());
  std::array<uint8_t, 768> palette{};
  BuildPalette(q, palette.data(), true);
  EXPECT_EQ(palette[0], 0);
  EXPECT_EQ(palette[1], 0);
  EXPECT_EQ(palette[2], 2);
}

TEST(CompressColorF, MergesDownToThePaletteSize) {
  for (const bool withTransparent : {true, false}) {
    TCompressColorF q;
    BeginColorQuantize(q);
    const std::vector<uint32_t> frame = DistinctColours(300);
    AddImageColors(q, 300, 1, frame.data());
    ASSERT_EQ(q.Colors.size(), 300u);
    EXPECT_EQ(q.MaskedBits, 0);
    std::array<uint8_t, 768> palette{};
    EXPECT_EQ(BuildPalette(q, palette.data(), withTransparent), 256) << withTransparent;
    EXPECT_EQ(q.Colors.size(), withTransparent ? 255u : 256u);
    // The weights of merged colours are kept: every pixel and the added black.
    int64_t total = 0;
    for (int64_t c : q.Counts) total += c;
    EXPECT_EQ(total, 300);
  }
}

TEST(CompressColorF, ManyColoursCoarsenTheMaskAndKeepTheirWeights) {
  // 1500 colours with an even blue, then the same 1500 with blue + 1: past
  // 2048 colours one masked bit folds each pair together.
  std::vector<uint32_t> frame;
  for (int pass = 0; pass < 2; ++pass)
    for (uint32_t j = 0; j < 1500; ++j) frame.push_back(0xFF000000u | (j % 50 * 4) << 16 | (j / 50 * 4) << 8 | pass);
  TCompressColorF q;
  BeginColorQuantize(q);
  AddImageColors(q, 3000, 1, frame.data());
  EXPECT_EQ(q.MaskedBits, 1);
  EXPECT_EQ(q.Colors.size(), 1500u);
  for (int64_t c : q.Counts) EXPECT_EQ(c, 2);
}

TEST(CompressColorF, ExpandedPaletteFillsTheDroppedBits) {
  TCompressColorF q;
  BeginColorQuantize(q);
  q.MaskedBits = 2;
  q.Colors = {static_cast<int32_t>(0xFC0000)};
  q.Counts = {1};
  std::array<uint8_t, 768> palette{};
  EXPECT_EQ(BuildPalette(q, palette.data(), false), 1);
  EXPECT_EQ(palette[0], 255);  // 252 with two bits dropped
  EXPECT_EQ(palette[1], 0);
}

TEST(CompressColorF, DominantColourSurvivesAHugeCount) {
  // The weight d x count passes 32 bits here: wrapped, the dominant black
  // would weigh 0 and be merged away instead of the single near-black pixel.
  TCompressColorF q;
  q.Colors = {0x000000, 0x000001, 0x00FF00};
  q.Counts = {int64_t{1} << 32, 1, 1};
  q.MergeNearestColors();
  EXPECT_EQ(q.Colors, (std::vector<int32_t>{0x000000, 0x00FF00}));
  EXPECT_EQ(q.Counts[0], (int64_t{1} << 32) + 1);
}

TEST(CompressColorF, ErrorDiffusionSpreadsToTheRightAndBelow) {
  TCompressColorF q;
  BeginColorQuantize(q);
  q.Colors = {0x000000, 0xFFFFFF};
  q.Counts = {1, 1};
  std::vector<uint32_t> grey(8, 0xFF808080u);
  std::vector<uint8_t> indexes(8);
  q.MapToPalette(4, 2, grey.data(), indexes.data());
  // 128 -> white (error -127: -47 right, -47 below, -33 below right);
  // 81 -> black (error 81: 30 right); 158 -> white; 92 -> black.
  EXPECT_EQ(std::vector<uint8_t>(indexes.begin(), indexes.begin() + 4), (std::vector<uint8_t>{1, 0, 1, 0}));
  // Below the first pixel: 128 - 47 = 81 -> black.
  EXPECT_EQ(indexes[4], 0);
}

// A run of a palette colour maps each pixel on its own once error reaches
// it: here from the row above, enough to turn one pixel of the run black.
TEST(CompressColorF, ErrorFromAboveBreaksARunOfAnExactColour) {
  TCompressColorF q;
  BeginColorQuantize(q);
  q.Colors = {0x000000, 0x202020, 0xFFFFFF};
  q.Counts = {1, 1, 1};
  const std::vector<uint32_t> picture{0xFF202020u, 0xFF909090u, 0xFF202020u,
                                      0xFF202020u, 0xFF202020u, 0xFF202020u};
  std::vector<uint8_t> indexes(6);
  q.MapToPalette(3, 2, picture.data(), indexes.data());
  // 144 -> white (error -111: -41 right, -41 below); 32 - 41 -> black.
  // Below, the first pixel is 32 exactly; the second takes -41 from above
  // and turns black like the one above it.
  EXPECT_EQ(std::vector<uint8_t>(indexes.begin(), indexes.begin() + 3), (std::vector<uint8_t>{1, 2, 0}));
  EXPECT_EQ(indexes[3], 1);
  EXPECT_EQ(indexes[4], 0);
}

TEST(CompressColorF, TransparentPixelsTakeEntryZero) {
  TCompressColorF q;
  BeginColorQuantize(q);
  std::vector<uint32_t> frame{0xFFFF0000u, 0x00FF0000u, 0x0000FF00u, 0x80FF0000u};
  AddImageColors(q, 4, 1, frame.data());
  std::array<uint8_t, 768> palette{};
  const int entries = BuildPalette(q, palette.data(), true);
  std::vector<uint8_t> indexes(4);
  EXPECT_EQ(MapImageToIndices(q, 4, 1, frame.data(), indexes.data(), true), entries);
  EXPECT_NE(indexes[0], 0);
  EXPECT_EQ(indexes[1], 0);
  EXPECT_EQ(indexes[2], 0);
  EXPECT_EQ(indexes[3], indexes[0]);
  const size_t red = indexes[0];
  EXPECT_EQ((std::array<uint8_t, 3>{palette[red * 3], palette[red * 3 + 1], palette[red * 3 + 2]}),
            (std::array<uint8_t, 3>{255, 0, 0}));
}

// The histogram reads a picture as one run of pixels: rows that repeat the
// row above are counted without being read again, and must count exactly as
// the same pixels laid out in a single row.
TEST(CompressColorF, RepeatedRowsCountAsTheSamePixelsInOneRow) {
  struct TCase {
    const char* name;
    int32_t width, height;
    std::vector<uint32_t> pixels;
  };
  const auto rows = [](int32_t width, const std::vector<std::vector<uint32_t>>& pattern, const std::vector<int>& order) {
    std::vector<uint32_t> pixels;
    for (int r : order) {
      const std::vector<uint32_t>& row = pattern[static_cast<size_t>(r)];
      for (int32_t x = 0; x < width; ++x) pixels.push_back(row[static_cast<size_t>(x) % row.size()]);
    }
    return pixels;
  };
  const uint32_t a = 0xFF102030u, b = 0xFF405060u, c = 0xFF708090u, d = 0xFFA0B0C0u;
  std::vector<TCase> cases;
  // Runs that cross from one row into the next.
  cases.push_back({"one colour", 16, 6, rows(16, {{a}}, {0, 0, 0, 0, 0, 0})});
  cases.push_back({"stripes", 64, 48, {}});
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) cases.back().pixels.push_back(((x / 16 + y / 16) & 1) ? a : b);
  // A row's first pixels are passed by or not depending on how the row before ended.
  cases.push_back({"row ends matter", 3, 7, rows(3, {{a, b, a}, {b, a, c}}, {0, 0, 0, 1, 1, 0, 0})});
  cases.push_back({"alternating pairs", 8, 9, rows(8, {{a, b, c, d}, {d, d, c, c}, {a}}, {0, 0, 1, 1, 0, 0, 2, 2, 1})});
  // A colour first met after repeated rows, and past 2048 colours the mask widening mid-picture.
  const std::vector<uint32_t> many = DistinctColours(1500), more = [] {
    std::vector<uint32_t> v = DistinctColours(3000);
    return std::vector<uint32_t>(v.begin() + 1500, v.end());
  }();
  cases.push_back({"widening", 1500, 6, rows(1500, {many, more, {a, a, b}}, {0, 0, 0, 2, 1, 1})});
  // Few colours in rows that repeat at random.
  cases.push_back({"random repeats", 40, 60, {}});
  uint32_t seed = 12345;
  std::vector<uint32_t> row(40);
  for (int32_t y = 0; y < 60; ++y) {
    seed = seed * 1103515245u + 12345u;
    if (y == 0 || (seed >> 16) % 3 != 0)
      for (uint32_t& p : row) seed = seed * 1103515245u + 12345u, p = (seed >> 16) % 5 < 3 ? a : (seed >> 20) % 2 ? c : d;
    cases.back().pixels.insert(cases.back().pixels.end(), row.begin(), row.end());
  }

  for (const TCase& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_EQ(test.pixels.size(), static_cast<size_t>(test.width) * static_cast<size_t>(test.height));
    TCompressColorF picture, oneRow;
    BeginColorQuantize(picture);
    BeginColorQuantize(oneRow);
    // Twice, so that the second picture starts from a histogram the first filled.
    for (int pass = 0; pass < 2; ++pass) {
      AddImageColors(picture, test.width, test.height, test.pixels.data());
      AddImageColors(oneRow, test.width * test.height, 1, test.pixels.data());
    }
    EXPECT_EQ(picture.Colors, oneRow.Colors);
    EXPECT_EQ(picture.Counts, oneRow.Counts);
    EXPECT_EQ(picture.MaskedBits, oneRow.MaskedBits);
  }
}
