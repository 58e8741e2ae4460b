// What the window manager writes into a window's properties, as the server
// answers it, read back only where it is what it claims to be.
#include "platform/X11Property.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each reader below is told the type it expects, so these values only need to differ from one
// another.
constexpr std::uint32_t kCardinal = 6, kAtom = 4, kWindow = 33, kString = 31, kUtf8 = 300;

// Packs each item as four bytes in host byte order, so Items({1, 2}) is eight bytes.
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
  // Only 32-bit cardinals are read, exactly four of them and none too large for a screen.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The braces build the property as its type, its item format in bits and its raw bytes.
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
  // The cut list is 11 bytes long, so only two whole items, 300 and 301, are looked at.
  EXPECT_FALSE(AtomListHolds({kAtom, 32, cut}, kAtom, 302));
}

TEST(X11Property, AWindowListIsItsWholeItemsOfTheType) {
  std::vector<std::uint8_t> list = Items({0x200001, 0x400003});
  EXPECT_EQ(ItemsOf({kWindow, 32, list}, kWindow), (std::vector<std::uint32_t>{0x200001, 0x400003}));
  // A list of another type, or of 8-bit items, gives no windows.
  EXPECT_TRUE(ItemsOf({kAtom, 32, list}, kWindow).empty());
  EXPECT_TRUE(ItemsOf({kWindow, 8, list}, kWindow).empty());
  // One stray byte makes 9 bytes; 9 / 4 still leaves the same two whole items.
  list.push_back(7);
  EXPECT_EQ(ItemsOf({kWindow, 32, list}, kWindow).size(), 2u);
}

TEST(X11Property, AProcessIdIsExactlyOneCardinal) {
  struct TCase {
    const char* name;
    std::uint32_t type;
    std::uint8_t format;
    std::vector<std::uint8_t> value;
    std::optional<std::uint32_t> pid;
  };
  const TCase cases[] = {
      {"one cardinal", kCardinal, 32, Items({4242}), 4242},
      {"none", kCardinal, 32, {}, std::nullopt},
      {"two", kCardinal, 32, Items({4242, 1}), std::nullopt},
      {"cut short", kCardinal, 32, {1, 2, 3}, std::nullopt},
      {"an atom", kAtom, 32, Items({4242}), std::nullopt},
      {"16-bit", kCardinal, 16, Items({4242}), std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Anything but exactly one 32-bit cardinal, four bytes in all, gives no pid.
    EXPECT_EQ(CardinalOf({c.type, c.format, c.value}, kCardinal), c.pid);
  }
}

TEST(X11Property, ATitleIsUtf8WhateverTheWindowWrote) {
  const auto bytes = [](std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  struct TCase {
    const char* name;
    std::uint32_t type;
    std::uint8_t format;
    std::vector<std::uint8_t> value;
    std::string title;
  };
  const TCase cases[] = {
      {"UTF-8", kUtf8, 8, bytes("板書 ok"), "板書 ok"},
      {"Latin-1", kString, 8, bytes("caf\xE9"), "caf\xC3\xA9"},
      {"ends at a NUL", kString, 8, bytes(std::string_view("ab\0cd", 5)), "ab"},
      {"a character cut short", kUtf8, 8, bytes("ab\xE6\x9D"), "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"another type", kCardinal, 8, bytes("ab"), ""},
      {"32-bit items", kUtf8, 32, Items({0x41414141}), ""},
  };
  // Latin-1 STRING bytes are converted to UTF-8, so 0xE9 becomes C3 A9, and text stops at the
  // first NUL. Each byte of a cut UTF-8 character becomes U+FFFD, and other types or 32-bit items
  // give an empty title.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TitleOf({c.type, c.format, c.value}, kUtf8, kString), c.title);
  }
  // The five bytes past kX11TitleLength are cut off, leaving exactly kX11TitleLength.
  const std::vector<std::uint8_t> longer(kX11TitleLength + 5, 'x');
  EXPECT_EQ(TitleOf({kString, 8, longer}, kUtf8, kString), std::string(kX11TitleLength, 'x'));
}

}  // namespace
