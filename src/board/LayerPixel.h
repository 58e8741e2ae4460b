#pragma once

// Pixel bytes of the front drawing layer: bits 0-1 red, 2-3 green, 4-5 blue,
// 6-7 alpha level; a level v stands for v x 85.

#include <cstdint>
#include <cstring>

inline int LayerAlpha(std::uint8_t p) { return p >> 6; }
// Channel 0 red, 1 green, 2 blue.
inline int LayerLevel(std::uint8_t p, int channel) { return (p >> (2 * channel)) & 3; }
inline std::uint8_t LayerByte(int alpha, int red, int green, int blue) {
  return static_cast<std::uint8_t>(alpha << 6 | blue << 4 | green << 2 | red);
}
// The opaque byte of a colour 0x00RRGGBB (higher bits ignored): two bits a
// channel.
inline std::uint8_t LayerInk(std::int32_t rgb) {
  const auto c = static_cast<std::uint32_t>(rgb);
  return static_cast<std::uint8_t>(0xC0 + ((c >> 16) & 0xFF) / 64 + (((c >> 8) & 0xFF) / 64) * 4 + ((c & 0xFF) / 64) * 16);
}

// Whether every byte is 0: a plane without ink, a picture without a pixel.
// Blocks of 64 bytes are tested at once, which the compiler can vectorise.
inline bool AllBytesZero(const std::uint8_t* bytes, std::int64_t count) {
  std::int64_t i = 0;
  for (; i + 64 <= count; i += 64) {
    std::uint64_t w[8];
    std::memcpy(w, bytes + i, sizeof w);
    if ((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) != 0) return false;
  }
  for (; i < count; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// A 0xAARRGGBB colour composited over a layer pixel and reduced to the
// layer's levels; drawing already there keeps its colour where it is more
// opaque than the colour.
std::uint8_t BlendIntoLayerPixel(std::uint8_t old, std::uint32_t colour);
