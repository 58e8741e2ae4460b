#pragma once

// Pixel bytes of the front drawing layer: bits 0-1 red, 2-3 green, 4-5 blue,
// 6-7 alpha level; a level v stands for v x 85.

#include <cstdint>

inline int LayerAlpha(std::uint8_t p) { return p >> 6; }
// Channel 0 red, 1 green, 2 blue.
inline int LayerLevel(std::uint8_t p, int channel) { return (p >> (2 * channel)) & 3; }
inline std::uint8_t LayerByte(int alpha, int red, int green, int blue) {
  return static_cast<std::uint8_t>(alpha << 6 | blue << 4 | green << 2 | red);
}
