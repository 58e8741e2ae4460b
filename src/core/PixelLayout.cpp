#include "core/PixelLayout.h"

#include <bit>

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// A mask that is a single run of set bits.
bool IsOneRun(std::uint32_t mask) {
  if (mask == 0) return false;
  const std::uint32_t run = mask >> std::countr_zero(mask);
  return (run & (run + 1)) == 0;
}

// The value of the pixel whose bytes start at at.
std::uint32_t PixelValue(const std::uint8_t* at, int bytes, bool mostSignificantFirst) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const int from = mostSignificantFirst ? i : bytes - 1 - i;
    value = value << 8 | at[from];
  }
  return value;
}

}  // namespace

TPixelChannel::TPixelChannel(std::uint32_t mask) : Mask(mask) {
  if (mask == 0) return;
  Shift = std::countr_zero(mask);
  Max = mask >> Shift;
}

bool IsReadableLayout(const TPixelLayout& layout) {
  const int bits = layout.bitsPerPixel;
  if (bits != 16 && bits != 24 && bits != 32) return false;
  const std::uint32_t inside = bits == 32 ? ~0u : (1u << bits) - 1;
  const std::uint32_t masks[] = {layout.redMask, layout.greenMask, layout.blueMask};
  std::uint32_t seen = 0;
  for (const std::uint32_t mask : masks) {
    if (!IsOneRun(mask) || (mask & ~inside) != 0 || (mask & seen) != 0) return false;
    seen |= mask;
  }
  return true;
}

void LayoutRowToArgb(const std::uint8_t* row, int width, const TPixelLayout& layout, std::uint32_t* pixels) {
  const int bytes = layout.BytesPerPixel();
  if (layout == TPixelLayout{}) {
    // The layout of most screens and of our own pictures: only the unused byte changes.
    for (int x = 0; x < width; ++x) pixels[x] = PixelValue(row + std::int64_t{x} * 4, 4, false) | kOpaque;
    return;
  }
  const TPixelChannel red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);
  for (int x = 0; x < width; ++x) {
    const std::uint32_t value = PixelValue(row + std::int64_t{x} * bytes, bytes, layout.mostSignificantFirst);
    pixels[x] = kOpaque | red.Get(value) << 16 | green.Get(value) << 8 | blue.Get(value);
  }
}
