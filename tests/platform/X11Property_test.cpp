// What the window manager writes into a window's properties, as the server
// answers it, read back only where it is what it claims to be.
#include "platform/X11Property.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kCardinal = 6, kAtom = 4;

std::vector<std::uint8_t> Items(std::initializer_list<std::uint32_t> items) {
  std::vector<std::uint8_t> bytes(items.size() * 4);
  std::size_t at = 0;
  for (const std::uint32_t item : items) {
    std::memcpy(bytes.data() + at, &item, 4);
    at += 4;
  }
  return bytes;
}

TEST(X11Property, FrameExtentsAreFourCardinalsOfASensibleSize) {
  struct TCase {
    const char* name;
    std::uint32_t type;
    std::uint8_t format;
    std::vector<std::uint8_t> value;
    bool read;
  };
  const TCase cases[] = {
      {"a frame", kCardinal, 32, Items({1, 2, 20, 5}), true},
      {"another type", kAtom, 32, Items({1, 2, 20, 5}), false},
      {"16-bit items", kCardinal, 16, Items({1, 2, 20, 5}), false},
      {"three items", kCardinal, 32, Items({1, 2, 20}), false},
      {"five items", kCardinal, 32, Items({1, 2, 20, 5, 9}), false},
      {"a border wider than a screen", kCardinal, 32, Items({1, 2, 0x80000000u, 5}), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto extents = FrameExtentsOf({c.type, c.format, c.value}, kCardinal);
    ASSERT_EQ(extents.has_value(), c.read);
    if (!c.read) continue;
    EXPECT_EQ(extents->left, 1);
    EXPECT_EQ(extents->right, 2);
    EXPECT_EQ(extents->top, 20);
    EXPECT_EQ(extents->bottom, 5);
  }
}

TEST(X11Property, AnAtomListHoldsOnlyTheWholeItemsItHas) {
  const std::vector<std::uint8_t> list = Items({300, 301, 302});
  EXPECT_TRUE(AtomListHolds({kAtom, 32, list}, kAtom, 302));
  EXPECT_FALSE(AtomListHolds({kAtom, 32, list}, kAtom, 303));
  EXPECT_FALSE(AtomListHolds({kCardinal, 32, list}, kAtom, 302));
  // A last item cut short is no item.
  const std::vector<std::uint8_t> cut(list.begin(), list.end() - 1);
  EXPECT_FALSE(AtomListHolds({kAtom, 32, cut}, kAtom, 302));
}

}  // namespace
