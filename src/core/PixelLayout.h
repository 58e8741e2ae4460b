#pragma once

#include <cstdint>

// One colour channel of a packed pixel value, given by its mask, scaled to
// 0-255. A zero mask (the channel is absent) gives 0.
struct TPixelChannel {
  std::uint32_t Mask = 0;
  int Shift = 0;
  std::uint32_t Max = 0;

  explicit TPixelChannel(std::uint32_t mask);
  std::uint32_t Get(std::uint32_t value) const {
    if (Max == 0) return 0;
    return static_cast<std::uint32_t>((std::uint64_t{(value & Mask) >> Shift} * 255 + Max / 2) / Max);
  }
};

// How the pixels of a row of packed true colour lie in memory: the bits a
// pixel takes (16, 24 or 32), where red, green and blue sit in the pixel's
// value, and the order of the value's bytes.
struct TPixelLayout {
  int bitsPerPixel = 32;
  std::uint32_t redMask = 0xFF0000;
  std::uint32_t greenMask = 0xFF00;
  std::uint32_t blueMask = 0xFF;
  bool mostSignificantFirst = false;

  bool operator==(const TPixelLayout&) const = default;
  int BytesPerPixel() const { return bitsPerPixel / 8; }
};

// True for 16, 24 or 32 bits a pixel with three masks that are each one run
// of set bits, inside the pixel and apart from one another.
bool IsReadableLayout(const TPixelLayout& layout);

// One row of width pixels of a readable layout into opaque 0xAARRGGBB.
void LayoutRowToArgb(const std::uint8_t* row, int width, const TPixelLayout& layout, std::uint32_t* pixels);
