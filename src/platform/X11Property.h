#pragma once

// Values of a window property as the X server answers them: the type, the
// format (bits per item) and the bytes. The server is outside the program,
// and a window manager may write anything into its properties.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct TX11Property {
  std::uint32_t type = 0;
  std::uint8_t format = 0;
  std::span<const std::uint8_t> value;
};

// The frame a window manager gives a window: left, right, top and bottom.
struct TX11FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// The four cardinals of a frame extents property; none when the answer is
// not four cardinals of 32 bits, or names a frame wider than any screen.
std::optional<TX11FrameExtents> FrameExtentsOf(const TX11Property& property, std::uint32_t cardinalType);
// Whether an atom list property names the atom.
bool AtomListHolds(const TX11Property& property, std::uint32_t atomType, std::uint32_t atom);

// The whole 32-bit items of a property of the type (a window or atom list);
// empty when the answer is of another type or format. A last item cut short
// is no item.
std::vector<std::uint32_t> ItemsOf(const TX11Property& property, std::uint32_t type);
// The one cardinal of a property such as a window's process id; none when
// the answer is not exactly one cardinal of 32 bits.
std::optional<std::uint32_t> CardinalOf(const TX11Property& property, std::uint32_t cardinalType);
// A window title as UTF-8, at most kX11TitleLength characters, ending at
// the first NUL: a UTF-8 text (malformed bytes become U+FFFD) or a Latin-1
// one; empty for any other type or format.
constexpr std::size_t kX11TitleLength = 1024;
std::string TitleOf(const TX11Property& property, std::uint32_t utf8Type, std::uint32_t latin1Type);
