// Faulting memory in ahead of its first writes, as the start-up does for the
// first pictures' heap room on a thread of its own: the pages are made
// present and keep what they hold.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>

#include "core/ZeroedBuffer.h"
#include "platform/HeapSettings.h"

namespace {

TEST(FaultInForWriting, ThePagesOfTheRangeArePresentAndKeepTheirBytes) {
  if (access("/proc/self/pagemap", R_OK) != 0) GTEST_SKIP() << "no page map to ask";
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t size = 1200 * page;
  TZeroedBuffer block(size);
  ASSERT_FALSE(block.empty());
  block[3 * page + 1] = 0x5A;
  block[700 * page] = 0xA5;
  // From the middle of page 2 to the middle of page 900: only the pages
  // wholly inside are faulted in, from the far end, across large-page steps.
  ASSERT_TRUE(FaultInForWriting(block.data() + 2 * page + 100, 898 * page));
  EXPECT_FALSE(block.IsUntouched(3 * page, 897 * page));
  EXPECT_TRUE(block.IsUntouched(0, 2 * page));
  EXPECT_TRUE(block.IsUntouched(901 * page, size - 901 * page));
  EXPECT_EQ(block[3 * page + 1], 0x5A);
  EXPECT_EQ(block[700 * page], 0xA5);
  EXPECT_EQ(block[500 * page + 17], 0);
}

TEST(FaultInForWriting, AnEmptyRangeOrOneNotMappedIsRefused) {
  TZeroedBuffer block(512 * 1024);
  ASSERT_FALSE(block.empty());
  EXPECT_FALSE(FaultInForWriting(block.data(), 0));
  void* gone = block.data();
  const std::size_t size = block.size();
  block.clear();
  EXPECT_FALSE(FaultInForWriting(gone, size));
}

}  // namespace

