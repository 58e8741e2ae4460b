#pragma once

// Values of a window property as the X server answers them: the type, the
// format (bits per item) and the bytes. The server is outside the program,
// and a window manager may write anything into its properties.

#include <cstdint>
#include <optional>
#include <span>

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
