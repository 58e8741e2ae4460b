// The places of a radial gradient's pixels, worked out a stretch at a time:
// where the plain square root settles a place it is the exact one, and the
// vector kernels give the plain kernel's values to the last bit.

#include "parts/RadialRow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

struct TRow {
  TRadialRowFrame Frame;
  double D0 = 0;
  int Count = 0;
};

// Rows across gradients of many sizes and angles, through the centre, near
// the edge and beyond it.
std::vector<TRow> Rows() {
  std::mt19937 random(2312);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  std::vector<TRow> rows;
  for (int i = 0; i < 400; ++i) {
    TRow r;
    r.Frame.Width = std::floor(uniform(3, 3000));
    r.Frame.Height = i % 4 == 0 ? r.Frame.Width : std::floor(uniform(3, 3000));
    const double angle = i % 3 == 0 ? 0 : uniform(-M_PI, M_PI);
    r.Frame.Cos = std::cos(angle), r.Frame.Sin = std::sin(angle);
    r.Frame.Soft = 1 - 2 / std::max(r.Frame.Width, r.Frame.Height);
    r.Frame.E = std::floor(uniform(-0.6, 0.6) * r.Frame.Height);
    r.D0 = std::floor(uniform(-0.7, 0.5) * r.Frame.Width);
    r.Count = 1 + static_cast<int>(random() % kRadialChunk);
    rows.push_back(r);
  }
  return rows;
}

TEST(RadialRow, SettledPlacesAreTheExactOnes) {
  std::int64_t settled = 0;
  for (const TRow& r : Rows()) {
    double square[kRadialChunk], root[kRadialChunk];
    std::int32_t position[kRadialChunk], isSettled[kRadialChunk];
    RadialRowPlaces(r.Frame, r.D0, r.Count, square, root, position, isSettled);
    for (int i = 0; i < r.Count; ++i) {
      if (!isSettled[i]) continue;
      ++settled;
      const double d = r.D0 + i, e = r.Frame.E;
      const double u = d * r.Frame.Cos - e * r.Frame.Sin, v = d * r.Frame.Sin + e * r.Frame.Cos;
      const double g = std::hypot(u / r.Frame.Width, v / r.Frame.Height);
      ASSERT_EQ(position[i], static_cast<std::int32_t>(g * 510)) << "pixel " << d << ", row " << e;
      ASSERT_LE(2 * g, r.Frame.Soft) << "a settled place lies where the edge softens";
    }
  }
  // Most places inside the gradient settle.
  EXPECT_GT(settled, 10000);
}

// A paint that is not turned takes a shorter way to the same squares: the
// turned formula's values to the last bit.
TEST(RadialRow, UnturnedRowsHaveTheTurnedFormulasSquares) {
  int rows = 0;
  for (TRow r : Rows()) {
    r.Frame.Cos = 1, r.Frame.Sin = 0;
    double square[kRadialChunk], root[kRadialChunk];
    std::int32_t position[kRadialChunk], settled[kRadialChunk];
    RadialRowPlaces(r.Frame, r.D0, r.Count, square, root, position, settled);
    for (int i = 0; i < r.Count; ++i) {
      const double d = r.D0 + i, e = r.Frame.E, c = r.Frame.Cos, s = r.Frame.Sin;
      const double a = (d * c - e * s) / r.Frame.Width, b = (d * s + e * c) / r.Frame.Height;
      const double expected = a * a + b * b;
      ASSERT_EQ(std::memcmp(&square[i], &expected, sizeof(double)), 0) << "pixel " << d << ", row " << e;
    }
    ++rows;
  }
  EXPECT_EQ(rows, 400);
}

TEST(RadialRow, KernelsAgreeBitForBit) {
  int compared = 0;
  for (const TRow& r : Rows()) {
    double square0[kRadialChunk], root0[kRadialChunk];
    std::int32_t position0[kRadialChunk], settled0[kRadialChunk];
    ASSERT_TRUE(RadialRowPlacesWith(TRowKernel::Plain, r.Frame, r.D0, r.Count, square0, root0, position0, settled0));
    for (TRowKernel kernel : {TRowKernel::Sse2, TRowKernel::Avx2, TRowKernel::Avx512}) {
      double square[kRadialChunk], root[kRadialChunk];
      std::int32_t position[kRadialChunk], settled[kRadialChunk];
      if (!RadialRowPlacesWith(kernel, r.Frame, r.D0, r.Count, square, root, position, settled)) continue;
      const auto doubles = sizeof(double) * static_cast<std::size_t>(r.Count);
      const auto ints = sizeof(std::int32_t) * static_cast<std::size_t>(r.Count);
      EXPECT_EQ(std::memcmp(square, square0, doubles), 0);
      EXPECT_EQ(std::memcmp(root, root0, doubles), 0);
      EXPECT_EQ(std::memcmp(position, position0, ints), 0);
      EXPECT_EQ(std::memcmp(settled, settled0, ints), 0);
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "this processor has no vector kernel to compare";
}

// The pixels the settled places decide alone: exactly those with a whole
// mask byte, a settled place and a transparent pixel are done, each taking
// its place's value (nothing where that is 0), the others left as they were
// and counted where the mask covers them; every kernel lays the plain one's.
TEST(RadialRow, SettledPixelsAreLaidAloneAndTheRestLeftAsTheyWere) {
  std::mt19937 random(4646);
  std::uint32_t whole[256];
  for (std::uint32_t& w : whole) w = random() % 5 == 0 ? 0 : static_cast<std::uint32_t>(random()) | 0x01000000u;
  int compared = 0;
  std::int64_t laid = 0;
  for (const TRow& r : Rows()) {
    double square[kRadialChunk], root[kRadialChunk];
    std::int32_t position[kRadialChunk], settled[kRadialChunk];
    RadialRowPlaces(r.Frame, r.D0, r.Count, square, root, position, settled);
    std::uint8_t mask[kRadialChunk];
    std::uint32_t before[kRadialChunk];
    for (int i = 0; i < r.Count; ++i) {
      const int pick = static_cast<int>(random() % 4);
      mask[i] = pick == 0 ? 0 : pick == 1 ? static_cast<std::uint8_t>(random() % 255) : 255;
      before[i] = static_cast<std::uint32_t>(random()) & (random() % 3 == 0 ? 0xFFFFFFFFu : 0x00FFFFFFu);
    }
    std::uint32_t pixels0[kRadialChunk];
    std::uint8_t done0[kRadialChunk];
    std::memcpy(pixels0, before, sizeof(before));
    const int left0 = RadialRowLaySettledWith(TRowKernel::Plain, mask, pixels0, position, settled, r.Count, whole, done0);
    int left = 0;
    for (int i = 0; i < r.Count; ++i) {
      const bool decided = mask[i] == 255 && settled[i] != 0 && before[i] >> 24 == 0;
      left += mask[i] != 0 && !decided;
      ASSERT_EQ(done0[i] != 0, decided) << "pixel " << i;
      const std::uint32_t expected = decided && whole[position[i]] != 0 ? whole[position[i]] : before[i];
      ASSERT_EQ(pixels0[i], expected) << "pixel " << i;
      laid += decided;
    }
    ASSERT_EQ(left0, left);
    for (TRowKernel kernel : {TRowKernel::Sse2, TRowKernel::Avx2, TRowKernel::Avx512}) {
      std::uint32_t pixels[kRadialChunk];
      std::uint8_t done[kRadialChunk];
      std::memcpy(pixels, before, sizeof(before));
      const int kernelLeft = RadialRowLaySettledWith(kernel, mask, pixels, position, settled, r.Count, whole, done);
      if (kernelLeft < 0) continue;
      EXPECT_EQ(kernelLeft, left0);
      const auto count = static_cast<std::size_t>(r.Count);
      EXPECT_EQ(std::memcmp(pixels, pixels0, sizeof(std::uint32_t) * count), 0);
      EXPECT_EQ(std::memcmp(done, done0, count), 0);
      ++compared;
    }
  }
  EXPECT_GT(laid, 1000);
  if (compared == 0) GTEST_SKIP() << "this processor has no vector kernel to compare";
}

}  // namespace
