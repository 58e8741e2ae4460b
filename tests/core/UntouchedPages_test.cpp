// Zero tests that skip pages the system never handed out.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/UntouchedPages.h"

namespace {

// A fresh private mapping of some pages, unmapped at the end.
class TMapping {
 public:
  explicit TMapping(std::size_t size) : Size(size) {
    void* bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    Bytes = bytes == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(bytes);
  }
  ~TMapping() {
    if (Bytes) munmap(Bytes, Size);
  }
  TMapping(const TMapping&) = delete;
  TMapping& operator=(const TMapping&) = delete;

  std::uint8_t* Bytes;
  std::size_t Size;
};

// The bytes asked about start and end inside a page, as a heap block's do
// behind its header; a nonzero byte anywhere in them is found, in a page
// touched for it, while bytes outside them do not count.
TEST(UntouchedPages, ZeroBytesAreKnownWithoutReadingUntouchedPages) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t from = 16, length = 40 * page + 100;
  struct TCase {
    const char* What;
    std::function<void(std::uint8_t*)> Touch;
    bool Zero;
  };
  const TCase cases[] = {
      {"untouched", [](std::uint8_t*) {}, true},
      {"pages only read", [&](std::uint8_t* b) { volatile std::uint8_t seen = b[from + 20 * page]; (void)seen; }, true},
      {"zeros written", [&](std::uint8_t* b) { b[from + 5 * page] = 0; }, true},
      {"first byte", [&](std::uint8_t* b) { b[from] = 1; }, false},
      {"a byte in the middle", [&](std::uint8_t* b) { b[from + 17 * page + 9] = 0x80; }, false},
      {"last byte", [&](std::uint8_t* b) { b[from + length - 1] = 2; }, false},
      {"just before", [&](std::uint8_t* b) { b[from - 1] = 3; }, true},
      {"just after", [&](std::uint8_t* b) { b[from + length] = 4; }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TMapping block(42 * page);
    ASSERT_NE(block.Bytes, nullptr);
    c.Touch(block.Bytes);
    EXPECT_EQ(AnonymousBytesAreZero(block.Bytes + from, length), c.Zero);
    EXPECT_EQ(BytesAreZero(block.Bytes + from, length), c.Zero);
  }
  EXPECT_TRUE(AnonymousBytesAreZero(nullptr, 0));
}

}  // namespace
