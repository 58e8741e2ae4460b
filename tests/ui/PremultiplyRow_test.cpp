// The transparent board's row kernels: every vector kernel writes the same
// bytes as the plain one and reports the same changes, for every alpha and
// channel value, any width and any position of a change.

#include "ui/seethrough/PremultiplyRow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

struct TRuleCase {
  const char* name;
  TPremultiplyRule rule;
};

// The rules the board uses (both screen depths, both pointer settings,
// frozen and see-through pages) and rules outside the vector form.
const std::vector<TRuleCase> kRules = {
    {"32 bits, passing the pointer, frozen", {0, 1, 2, 255}},
    {"32 bits, catching, see-through", {0x01000000, 1, 2, 240}},
    {"24 bits, passing the pointer, see-through", {0, 4, 5, 240}},
    {"24 bits, catching, frozen", {0x04000000, 4, 5, 255}},
    {"limit below the floor", {0, 1, 2, 1}},
    {"floor apart from the threshold", {0x01000000, 3, 9, 200}},
    {"limit 0", {0, 1, 2, 0}},
};

const std::vector<TRowKernel> kVectorKernels = {TRowKernel::Sse2, TRowKernel::Avx2};

// Every alpha with every value of each channel: red v, green 255 - v, blue
// 7 v (mod 256).
std::vector<std::uint32_t> EveryAlphaAndLevel() {
  std::vector<std::uint32_t> row;
  for (std::uint32_t a = 0; a < 256; ++a)
    for (std::uint32_t v = 0; v < 256; ++v) row.push_back(a << 24 | v << 16 | (255 - v) << 8 | ((v * 7) & 0xFF));
  return row;
}

// What the picture held: zeros among other values, so that the pixels that
// let the pointer through change both ways.
std::vector<std::uint32_t> Before(std::size_t count, std::mt19937& random) {
  std::vector<std::uint32_t> row(count);
  for (std::uint32_t& p : row) p = random() % 3 == 0 ? 0 : static_cast<std::uint32_t>(random());
  return row;
}

bool SameChange(const TPictureChange& a, const TPictureChange& b) { return a.Pixels == b.Pixels && a.Shape == b.Shape; }

TEST(PremultiplyRow, EveryKernelWritesThePlainKernelsBytesForEveryAlphaAndChannelValue) {
  const std::vector<std::uint32_t> source = EveryAlphaAndLevel();
  std::mt19937 random(11);
  const std::vector<std::uint32_t> before = Before(source.size(), random);
  for (const TRuleCase& c : kRules) {
    std::vector<std::uint32_t> plain = before;
    TPictureChange plainChange;
    PremultiplyRowWith(TRowKernel::Plain, source.data(), plain.data(), static_cast<std::int64_t>(source.size()),
                       c.rule, plainChange);
    for (TRowKernel kernel : kVectorKernels) {
      if (!HasPremultiplyKernel(kernel)) continue;
      std::vector<std::uint32_t> vector = before;
      TPictureChange vectorChange;
      PremultiplyRowWith(kernel, source.data(), vector.data(), static_cast<std::int64_t>(source.size()), c.rule,
                         vectorChange);
      for (std::size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(vector[i], plain[i]) << c.name << ", kernel " << static_cast<int>(kernel) << ", pixel "
                                       << std::hex << source[i];
      EXPECT_TRUE(SameChange(vectorChange, plainChange)) << c.name;
    }
  }
}

TEST(PremultiplyRow, OddWidthsAndTailsAreWrittenWholeAndNoFurther) {
  std::mt19937 random(5);
  for (const std::int64_t width : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 1921}) {
    std::vector<std::uint32_t> source(static_cast<std::size_t>(width) + 2);
    for (std::uint32_t& p : source) {
      const std::uint32_t kind = random() % 4;
      p = kind == 0 ? 0 : kind == 1 ? (0xFF000000u | random()) : static_cast<std::uint32_t>(random());
    }
    // One guard pixel after the row: a kernel reaching past it changes it.
    const std::vector<std::uint32_t> before = Before(source.size(), random);
    for (const TRuleCase& c : kRules) {
      std::vector<std::uint32_t> plain = before;
      TPictureChange plainChange;
      PremultiplyRowWith(TRowKernel::Plain, source.data() + 1, plain.data() + 1, width, c.rule, plainChange);
      for (TRowKernel kernel : kVectorKernels) {
        if (!HasPremultiplyKernel(kernel)) continue;
        std::vector<std::uint32_t> vector = before;
        TPictureChange vectorChange;
        PremultiplyRowWith(kernel, source.data() + 1, vector.data() + 1, width, c.rule, vectorChange);
        EXPECT_EQ(vector, plain) << c.name << ", width " << width << ", kernel " << static_cast<int>(kernel);
        EXPECT_TRUE(SameChange(vectorChange, plainChange)) << c.name << ", width " << width;
      }
      EXPECT_EQ(plain.front(), before.front()) << "width " << width;
      EXPECT_EQ(plain.back(), before.back()) << "width " << width;
    }
  }
}

// A row painted again unchanged reports nothing; one pixel changed anywhere
// (inside a vector group or in the tail) is reported, and a pixel turning
// empty or opaque changes the shape only where 0 lets the pointer through.
TEST(PremultiplyRow, OneChangedPixelAnywhereIsReported) {
  constexpr std::int64_t kWidth = 37;
  const TPremultiplyRule passing{0, 1, 2, 240}, catching{0x01000000, 1, 2, 240};
  struct TChangeCase {
    const char* name;
    const TPremultiplyRule& rule;
    std::uint32_t was, now;
    bool pixels, shape;
  };
  const std::vector<TChangeCase> cases = {
      {"colour changed", passing, 0xFF102030, 0xFF102031, true, false},
      {"ink erased, pointer passes", passing, 0xFF102030, 0x00102030, true, true},
      {"ink drawn, pointer passes", passing, 0x00000000, 0xFF102030, true, true},
      {"ink erased, pointer caught", catching, 0xFF102030, 0x00102030, true, false},
      {"empty pixel's colour changed", passing, 0x00102030, 0x00405060, false, false},
  };
  for (const TChangeCase& c : cases)
    for (TRowKernel kernel : {TRowKernel::Plain, TRowKernel::Sse2, TRowKernel::Avx2}) {
      if (!HasPremultiplyKernel(kernel)) continue;
      for (std::int64_t at = 0; at < kWidth; ++at) {
        std::vector<std::uint32_t> source(kWidth, 0xFF808080u), picture(kWidth, 0);
        source[static_cast<std::size_t>(at)] = c.was;
        TPictureChange first;
        PremultiplyRowWith(kernel, source.data(), picture.data(), kWidth, c.rule, first);
        ASSERT_TRUE(first.Pixels);
        TPictureChange again;
        PremultiplyRowWith(kernel, source.data(), picture.data(), kWidth, c.rule, again);
        EXPECT_FALSE(again.Pixels || again.Shape) << c.name << ": unchanged";
        source[static_cast<std::size_t>(at)] = c.now;
        TPictureChange change;
        PremultiplyRowWith(kernel, source.data(), picture.data(), kWidth, c.rule, change);
        const std::string where =
            std::string(c.name) + ", kernel " + std::to_string(static_cast<int>(kernel)) + ", at " + std::to_string(at);
        EXPECT_EQ(change.Pixels, c.pixels) << where;
        EXPECT_EQ(change.Shape, c.shape) << where;
      }
    }
}

TEST(PremultiplyRow, ChangesGatherOverRows) {
  const TPremultiplyRule rule{0, 1, 2, 255};
  std::vector<std::uint32_t> source(20, 0xFF112233u), picture(20, 0xFF112233u);
  TPictureChange change;
  change.Shape = true;
  PremultiplyRow(source.data(), picture.data(), 20, rule, change);
  EXPECT_FALSE(change.Pixels);
  EXPECT_TRUE(change.Shape) << "a change of an earlier row stays";
}

}  // namespace
