// The colour shift's row kernels: every vector kernel writes the pixels the
// plain one writes, for every red and green level against blues that meet
// each branch of the conversions (greys, black, each channel the largest,
// From itself), for shifts that wrap the hue either way and clamp the
// saturation and brightness, and keeps each target pixel's own alpha.

#include "core/RecolourRow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Recolour.h"

namespace {

struct TShiftCase {
  const char* name;
  TRecolour recolour;
};

const TShiftCase kShifts[] = {
    {"red to blue", {0xFF0000, 0x0000FF, false}},
    {"blue to red (hue wraps down)", {0x0000FF, 0xFF4000, false}},
    {"grey to green, one hue", {0x808080, 0x20C040, true}},
    {"black to white (From has no hue)", {0x000000, 0xFFFFFF, false}},
    {"white to black", {0xFFFFFF, 0x000000, false}},
    {"dull to vivid (saturation clamps)", {0x706860, 0xFF0010, false}},
    {"dark teal to light pink", {0x103030, 0xF0A0C0, false}},
    {"the same colour", {0x336699, 0x336699, false}},
};

// Red and green at every level, blue as each of a few levels and as each of
// the other channels, so that greys and every largest channel come up; From
// itself and its neighbours too; alphas of every kind.
std::vector<std::uint32_t> Colours(std::uint32_t from) {
  std::vector<std::uint32_t> row;
  for (std::uint32_t r = 0; r < 256; ++r)
    for (std::uint32_t g = 0; g < 256; ++g)
      for (const std::uint32_t b : {0u, 1u, 127u, 255u, r, g, (r * 7 + g * 3) & 255}) {
        const std::uint32_t alpha = (r ^ g ^ b) & 0xFF;
        row.push_back(alpha << 24 | r << 16 | g << 8 | b);
      }
  for (const std::uint32_t near : {0u, 1u, 0x010101u, 0x000100u}) row.push_back(0xFF000000u | ((from + near) & 0xFFFFFF));
  return row;
}

TEST(RecolourRow, EveryKernelWritesThePlainKernelsPixelsAndKeepsTheTargetsAlpha) {
  for (const TShiftCase& c : kShifts) {
    const TRecolourShift shift(c.recolour);
    const std::vector<std::uint32_t> source = Colours(c.recolour.From);
    // The target's alphas differ from the source's.
    std::vector<std::uint32_t> before(source.size());
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint32_t>(i * 37 % 256) << 24 | 0x123456;
    std::vector<std::uint32_t> plain = before;
    RecolourRowWith(TRowKernel::Plain, shift, source.data(), plain.data(), static_cast<std::int64_t>(source.size()));
    for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i] >> 24, before[i] >> 24) << c.name;
    for (const TRowKernel kernel : {TRowKernel::Sse2, TRowKernel::Avx2, TRowKernel::Avx512}) {
      if (!HasRecolourKernel(kernel)) continue;
      // An odd count leaves a tail past the last whole vector.
      std::vector<std::uint32_t> vector = before;
      RecolourRowWith(kernel, shift, source.data(), vector.data(), static_cast<std::int64_t>(source.size()) - 3);
      for (std::size_t i = 0; i < source.size(); ++i) {
        const std::uint32_t want = i + 3 < source.size() ? plain[i] : before[i];
        ASSERT_EQ(vector[i], want) << c.name << ", kernel " << static_cast<int>(kernel) << ", colour " << std::hex
                                   << source[i];
      }
    }
  }
}

// The two halves of a drag's shifts, each kernel against the plain one, give
// the pixels of the whole shift, the target's alpha kept.
TEST(RecolourRow, AStartShiftedLaterGivesThePixelsOfTheWholeShift) {
  for (const TShiftCase& c : kShifts) {
    const TRecolourShift shift(c.recolour);
    const std::vector<std::uint32_t> source = Colours(c.recolour.From);
    const auto count = static_cast<std::int64_t>(source.size());
    std::vector<std::uint32_t> whole(source.size(), 0x5A000000u);
    RecolourRowWith(TRowKernel::Plain, shift, source.data(), whole.data(), count);
    std::vector<std::uint32_t> plainStart(source.size());
    RecolourStartRowWith(TRowKernel::Plain, shift, source.data(), plainStart.data(), count);
    for (const TRowKernel kernel : {TRowKernel::Plain, TRowKernel::Sse2, TRowKernel::Avx2, TRowKernel::Avx512}) {
      if (!HasRecolourKernel(kernel)) continue;
      // An odd count leaves a tail past the last whole vector.
      std::vector<std::uint32_t> start(source.size(), 0xDEADBEEFu);
      RecolourStartRowWith(kernel, shift, source.data(), start.data(), count - 3);
      std::vector<std::uint32_t> shifted(source.size(), 0x5A000000u);
      RecolourFromStartRowWith(kernel, shift, plainStart.data(), shifted.data(), count - 3);
      for (std::size_t i = 0; i + 3 < source.size(); ++i) {
        ASSERT_EQ(start[i], plainStart[i]) << c.name << ", kernel " << static_cast<int>(kernel) << ", colour "
                                           << std::hex << source[i];
        ASSERT_EQ(shifted[i], whole[i]) << c.name << ", kernel " << static_cast<int>(kernel) << ", colour " << std::hex
                                        << source[i];
      }
      EXPECT_EQ(start.back(), 0xDEADBEEFu);
      EXPECT_EQ(shifted.back(), 0x5A000000u);
    }
  }
}

// In place, as the area shift runs it, the pixels are those written apart.
TEST(RecolourRow, ShiftingInPlaceGivesThePixelsOfAShiftIntoAnotherRow) {
  const TRecolourShift shift(TRecolour{0xC08040, 0x4080C0, false});
  const std::vector<std::uint32_t> source = Colours(0xC08040);
  std::vector<std::uint32_t> apart = source, inPlace = source;
  RecolourRow(shift, source.data(), apart.data(), static_cast<std::int64_t>(source.size()));
  RecolourRow(shift, inPlace.data(), inPlace.data(), static_cast<std::int64_t>(source.size()));
  EXPECT_EQ(inPlace, apart);
}

}  // namespace
