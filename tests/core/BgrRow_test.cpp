// Rows of 3-byte pixels into opaque pixels: every vector kernel writes what
// the plain one writes, for any width and start, and nothing past the row.

#include "core/BgrRow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kGuard = 0x12345678u;

TEST(BgrRow, PlainKernelTakesBlueGreenRedAndMakesThePixelOpaque) {
  const std::vector<std::uint8_t> bgr = {0x01, 0x02, 0x03, 0xFF, 0x00, 0x80};
  std::vector<std::uint32_t> out(3, kGuard);
  BgrRowToArgbWith(TRowKernel::Plain, bgr.data(), out.data(), 2);
  EXPECT_EQ(out[0], 0xFF030201u);
  EXPECT_EQ(out[1], 0xFF8000FFu);
  EXPECT_EQ(out[2], kGuard);
}

TEST(BgrRow, EveryKernelWritesThePlainKernelsPixelsForEveryWidthAndStart) {
  std::mt19937 random(5);
  for (const TRowKernel kernel : {TRowKernel::Sse2, TRowKernel::Avx2, TRowKernel::Avx512}) {
    if (!HasBgrRowKernel(kernel)) continue;
    for (int count = 0; count <= 70; ++count)
      for (int start = 0; start < 3; ++start) {
        // The row ends where its buffer ends, so a read past it is caught.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(start + count * 3));
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
        std::vector<std::uint32_t> plain(static_cast<std::size_t>(count) + 1, kGuard), vector = plain;
        BgrRowToArgbWith(TRowKernel::Plain, bytes.data() + start, plain.data(), count);
        BgrRowToArgbWith(kernel, bytes.data() + start, vector.data(), count);
        ASSERT_EQ(vector, plain) << "kernel " << static_cast<int>(kernel) << ", " << count << " pixels from " << start;
      }
  }
}

}  // namespace
