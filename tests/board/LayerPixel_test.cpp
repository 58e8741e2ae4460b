#include "board/LayerPixel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One byte of ink anywhere, in the 64-byte blocks or the tail after them.
TEST(AllBytesZero, FindsASingleByteAnywhere) {
  std::vector<std::uint8_t> bytes(200, 0);
  EXPECT_TRUE(AllBytesZero(bytes.data(), 200));
  EXPECT_TRUE(AllBytesZero(bytes.data(), 0));
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    bytes[at] = 0x40;
    EXPECT_FALSE(AllBytesZero(bytes.data(), 200)) << at;
    // A count that stops before the byte does not see it.
    EXPECT_TRUE(AllBytesZero(bytes.data(), static_cast<std::int64_t>(at))) << at;
    bytes[at] = 0;
  }
}

}  // namespace
