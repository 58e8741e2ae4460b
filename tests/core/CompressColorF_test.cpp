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
