/*
 * Checks that the little-endian helpers read and write 16, 32 and 64-bit fields low byte first,
 * against one byte sequence in which every byte differs.
 */
#include "platform/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

// Every byte differs, so a swapped or misplaced byte shows.
const TBytes kBytes = {0x01, 0x82, 0x03, 0x84, 0x05, 0x86, 0x07, 0x88};

TEST(LittleEndian, FieldsReadTheLowByteFirst) {
  EXPECT_EQ(GetLe16(kBytes.data()), 0x8201u);
  EXPECT_EQ(GetLe32(kBytes.data()), 0x84038201u);
  EXPECT_EQ(GetLe64(kBytes.data()), 0x8807860584038201u);
}

TEST(LittleEndian, WrittenFieldsReadBackAsTheBytes) {
  struct TCase {
    int Width;
    std::uint64_t Value;
  } cases[] = {{2, 0x8201}, {4, 0x84038201}, {8, 0x8807860584038201}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Width);
    // The low byte comes first, so a field of Width bytes is the first Width bytes of kBytes:
    // 0x8201 gives 01 82.
    const TBytes expected(kBytes.begin(), kBytes.begin() + c.Width);
    // appended starts with a byte of its own, so the appended field must follow it, and only the
    // bytes after that first byte are compared.
    TBytes put(static_cast<std::size_t>(c.Width)), appended = {0xAA};
    switch (c.Width) {
      case 2:
        PutLe16(put.data(), static_cast<std::uint32_t>(c.Value) | 0xFFFF0000u);  // only the low 16 bits
        AppendLe16(appended, static_cast<std::uint32_t>(c.Value));
        break;
      case 4:
        PutLe32(put.data(), static_cast<std::uint32_t>(c.Value));
        AppendLe32(appended, static_cast<std::uint32_t>(c.Value));
        break;
      default:
        PutLe64(put.data(), c.Value);
        AppendLe64(appended, c.Value);
    }
    EXPECT_EQ(put, expected);
    EXPECT_EQ(TBytes(appended.begin() + 1, appended.end()), expected);
  }
}

}  // namespace
