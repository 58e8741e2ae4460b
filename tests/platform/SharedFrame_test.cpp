/*
 * Tests the shared frame block, which starts with a 16-byte header: width at offset 0, height at
 * 4, a further value at 8, all little-endian. The size checks allow 16 bytes plus three bytes per
 * pixel. CopySharedFrame and CheckedFrameSize check the header against the mapping size before
 * reading anything more. TSharedFrame creates, opens and removes a named mapping, so a server
 * instance can write frames that a separately opened client reads.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "platform/SharedFrame.h"

namespace {

// Fills the block with 0x5A so the target shows whether copying happened, then writes width and
// height at offsets 0 and 4.
std::vector<std::uint8_t> Block(std::int32_t width, std::int32_t height, std::size_t size) {
  std::vector<std::uint8_t> block(size, 0x5A);
  PutLe32(block.data(), static_cast<std::uint32_t>(width));
  PutLe32(block.data() + 4, static_cast<std::uint32_t>(height));
  return block;
}

// The header comes from another process: every size it announces is checked
// against the mapping before a byte is copied.
TEST(SharedFrame, HeaderMustFitTheMapping) {
  struct TCase {
    const char* what;
    std::int32_t width, height;
    std::size_t size;
    bool copies;
  };
  // For the exact fit, 4 by 2 pixels at 3 bytes each is 24 bytes, plus the 16-byte header makes
  // 40. At 39 bytes the frame is refused.
  const TCase cases[] = {
      {"exact fit", 4, 2, 16 + 4 * 2 * 3, true},
      {"room to spare", 2, 2, 16 + 100, true},
      {"one byte short", 4, 2, 16 + 4 * 2 * 3 - 1, false},
      {"zero width", 0, 2, 64, false},
      {"zero height", 4, 0, 64, false},
      {"negative width", -4, 2, 64, false},
      {"negative height", 4, -2, 64, false},
      // 0x7FFFFFFF x 0x7FFFFFFF x 3 wraps in 32 bits (and in size_t after
      // the first product on 32-bit machines).
      {"product wraps in 32 bits", 0x7FFFFFFF, 0x7FFFFFFF, 64, false},
      {"65536 x 65536", 65536, 65536, 64, false},
  };
  for (const TCase& c : cases) {
    const std::vector<std::uint8_t> block = Block(c.width, c.height, c.size);
    std::vector<std::uint8_t> out(200, 0xEE);
    int w = -1, h = -1;
    // out holds 200 bytes of 0xEE, so whether its first byte changed shows whether copying began.
    EXPECT_EQ(CopySharedFrame(block.data(), block.size(), out.data(), out.size(), w, h), c.copies) << c.what;
    if (c.copies) {
      EXPECT_EQ(w, c.width) << c.what;
      EXPECT_EQ(out[0], 0x5A) << c.what;
    } else {
      EXPECT_EQ(out[0], 0xEE) << c.what << ": nothing is copied";
    }
  }
  std::vector<std::uint8_t> out(4);
  int w = 0, h = 0;
  EXPECT_FALSE(CopySharedFrame(nullptr, 0, out.data(), out.size(), w, h));
  const std::vector<std::uint8_t> header = Block(1, 1, 8);
  // 8 bytes cannot hold the 16-byte header.
  EXPECT_FALSE(CopySharedFrame(header.data(), header.size(), out.data(), out.size(), w, h)) << "no whole header";
  const std::vector<std::uint8_t> big = Block(2, 2, 64);
  // The 64-byte mapping holds the 2 by 2 frame, but the 4-byte target cannot.
  EXPECT_FALSE(CopySharedFrame(big.data(), big.size(), out.data(), out.size(), w, h)) << "too small a target";
}

TEST(SharedFrame, ServerWritesAndAnotherMappingReads) {
  // The process id in the name keeps concurrent test runs from sharing one mapping.
  const std::string name = "/tarmola-test-" + std::to_string(::getpid()) + "-frame";
  TSharedFrame server;
  ASSERT_TRUE(server.Create(name, 16 + 8 * 4 * 3));
  EXPECT_TRUE(server.WriteHeader(8, 4, 3));
  EXPECT_FALSE(server.WriteHeader(9, 4, 3)) << "a frame larger than the mapping is never announced";
  server.Bytes()[16] = 0x11;
  TSharedFrame client;
  ASSERT_TRUE(client.Open(name));
  int w = 0, h = 0;
  ASSERT_TRUE(CheckedFrameSize(client.Bytes(), client.Size(), w, h));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(GetLe32(client.Bytes() + 8), 3u);
  EXPECT_EQ(client.Bytes()[16], 0x11);
  // A reopening server takes the same memory: the client's view stays current.
  server.Close();
  TSharedFrame again;
  // Creating under an existing name attaches to the same memory, so the client mapped earlier sees
  // the new byte.
  ASSERT_TRUE(again.Create(name, 16 + 8 * 4 * 3));
  again.Bytes()[16] = 0x22;
  EXPECT_EQ(client.Bytes()[16], 0x22);
  again.RemoveName();
  TSharedFrame gone;
  // Once the name is removed, opening it by name fails.
  EXPECT_FALSE(gone.Open(name));
}

}  // namespace
