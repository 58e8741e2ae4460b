// Blocks that start zeroed, small ones from the heap and large ones mapped.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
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

TEST(ZeroedBuffer, OnlyPagesNeverTouchedCountAsUntouched) {
  if (access("/proc/self/pagemap", R_OK) != 0) GTEST_SKIP() << "no page map to ask";
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t size = 64 * page + 5;
  TZeroedBuffer written(size);
  ASSERT_FALSE(written.empty());
  EXPECT_TRUE(written.IsUntouched(0, size));
  // The block need not start on a page: go by the pages of its bytes.
  const std::size_t at = 40 * page + 3;
  written[at] = 9;
  TZeroedBuffer read(size);
  ASSERT_FALSE(read.empty());
  volatile std::uint8_t seen = read[at];
  EXPECT_EQ(seen, 0);
  for (const TZeroedBuffer* block : {&written, &read}) {
    EXPECT_FALSE(block->IsUntouched(0, size));
    EXPECT_FALSE(block->IsUntouched(at, 1));
    EXPECT_FALSE(block->IsUntouched(at - page, page + 1));
    EXPECT_TRUE(block->IsUntouched(0, at - 2 * page));
    EXPECT_TRUE(block->IsUntouched(at + 2 * page, size - at - 2 * page));
  }
}

TEST(ZeroedBuffer, UntouchedIsNeverClaimedWhereItCannotBeKnown) {
  TZeroedBuffer small(4096);
  EXPECT_FALSE(small.IsUntouched(0, 4096));
  TZeroedBuffer large(512 * 1024);
  EXPECT_FALSE(large.IsUntouched(0, 512 * 1024 + 1));
  EXPECT_FALSE(large.IsUntouched(512 * 1024 + 1, 0));
  EXPECT_FALSE(large.IsUntouched(SIZE_MAX, 2));
  EXPECT_FALSE(TZeroedBuffer().IsUntouched(0, 1));
  EXPECT_TRUE(large.IsUntouched(100, 0));
}

// Warming brings every page in and changes no byte, whatever the block's
// size; a block warmed to the end stays warmed.
TEST(ZeroedBuffer, WarmingBringsEveryPageInAndKeepsTheBytes) {
  const bool mapped = access("/proc/self/pagemap", R_OK) == 0;
  const auto later = std::chrono::steady_clock::now() + std::chrono::hours(1);
  for (const std::size_t size :
       {std::size_t{100}, std::size_t{4096}, std::size_t{256 * 1024}, std::size_t{3 * 1024 * 1024 + 7}}) {
    SCOPED_TRACE(size);
    TZeroedBuffer buffer(size);
    ASSERT_FALSE(buffer.empty());
    EXPECT_FALSE(buffer.Warmed());
    buffer[0] = 5;
    buffer[size / 2] = 6;
    buffer[size - 1] = 7;
    while (buffer.Warm(later)) {
    }
    EXPECT_TRUE(buffer.Warmed());
    EXPECT_FALSE(buffer.Warm(later));
    EXPECT_EQ(buffer[0], 5);
    EXPECT_EQ(buffer[size / 2], 6);
    EXPECT_EQ(buffer[size - 1], 7);
    EXPECT_EQ(std::count(buffer.data(), buffer.data() + size, 0), static_cast<std::ptrdiff_t>(size) - 3);
    if (mapped && size >= 256 * 1024) {
      const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
      for (std::size_t at = 0; at < size; at += page) EXPECT_FALSE(buffer.IsUntouched(at, 1)) << at;
    }
  }
}

// Where a warming slice stopped: the block's pages before it touched, those
// from it on untouched.
std::size_t WarmedEnd(const TZeroedBuffer& buffer, std::size_t page) {
  std::size_t end = 0;
  while (end < buffer.size() && !buffer.IsUntouched(end, 1)) end += page;
  EXPECT_TRUE(end >= buffer.size() || buffer.IsUntouched(end, buffer.size() - end)) << end;
  return end;
}

// A slice whose time is up still brings in a page or a few and stops there;
// the next slice goes on from it, after a move too; clearing starts anew.
TEST(ZeroedBuffer, AWarmingSliceGoesOnWhereTheLastStopped) {
  if (access("/proc/self/pagemap", R_OK) != 0) GTEST_SKIP() << "no page map to ask";
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Mapped, and so known untouched, from 256 KB.
  const std::size_t size = 80 * page;
  const auto past = std::chrono::steady_clock::now();
  TZeroedBuffer buffer(size);
  ASSERT_FALSE(buffer.empty());
  ASSERT_TRUE(buffer.IsUntouched(0, size));
  EXPECT_TRUE(buffer.Warm(past));
  const std::size_t first = WarmedEnd(buffer, page);
  EXPECT_GE(first, page);
  EXPECT_LT(first, size / 2);
  TZeroedBuffer moved = std::move(buffer);
  EXPECT_TRUE(moved.Warm(past));
  const std::size_t second = WarmedEnd(moved, page);
  EXPECT_GT(second, first);
  EXPECT_LT(second, size);
  EXPECT_FALSE(moved.Warmed());
  moved = TZeroedBuffer(size);
  EXPECT_TRUE(moved.Warm(past));
  EXPECT_EQ(WarmedEnd(moved, page), first);
}

}  // namespace
