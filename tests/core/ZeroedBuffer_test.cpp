// Blocks that start zeroed, small ones from the heap and large ones mapped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/ZeroedBuffer.h"

namespace {

bool AllZero(const TZeroedBuffer& buffer) {
  return std::all_of(buffer.data(), buffer.data() + buffer.size(), [](std::uint8_t b) { return b == 0; });
}

TEST(ZeroedBuffer, EverySizeStartsZeroedAndKeepsWhatIsWritten) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{256 * 1024 - 1},
                                 std::size_t{256 * 1024}, std::size_t{3 * 1024 * 1024 + 7}}) {
    SCOPED_TRACE(size);
    // A block freed just before must not come back with its old bytes.
    {
      TZeroedBuffer dirty(size);
      ASSERT_EQ(dirty.size(), size);
      std::fill(dirty.data(), dirty.data() + size, 0xAB);
    }
    TZeroedBuffer buffer(size);
    ASSERT_FALSE(buffer.empty());
    EXPECT_TRUE(AllZero(buffer));
    buffer[size - 1] = 7;
    EXPECT_EQ(buffer[size - 1], 7);
  }
}

TEST(ZeroedBuffer, MovingHandsTheBlockOverAndLeavesTheSourceEmpty) {
  TZeroedBuffer a(512 * 1024);
  a[10] = 3;
  TZeroedBuffer b = std::move(a);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_EQ(b[10], 3);
  TZeroedBuffer c(16);
  c = std::move(b);
  EXPECT_EQ(c.size(), 512u * 1024u);
  EXPECT_EQ(c[10], 3);
  c.clear();
  EXPECT_TRUE(c.empty());
  EXPECT_TRUE(TZeroedBuffer(0).empty());
}

}  // namespace
