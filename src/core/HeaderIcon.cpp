/*
 * Turns a 32 x 32 image into a palette of up to 256 colours, an 8-bit index per pixel and a 1-bit
 * mask, written into a 2176-byte buffer. The palette starts with a fixed 5 x 5 x 5 colour cube,
 * adds each distinct colour of the pixels that are not fully transparent, and then removes the
 * closest added colours until 256 remain. Each entry caches its nearest other entry, so a removal
 * rescans only the entries that pointed at the removed one.
 */
#include "core/HeaderIcon.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/Img.h"

namespace {

constexpr int kSide = 32;
constexpr int kCube = 125;
constexpr int kLevels[5] = {0, 64, 128, 192, 255};

// The sum of the absolute red, green and blue differences, with alpha ignored. E.g. 0x102030 and
// 0x000000 are 16 + 32 + 48 = 96 apart.
int Distance(uint32_t a, uint32_t b) {
  return std::abs(static_cast<int>((a >> 16) & 255) - static_cast<int>((b >> 16) & 255)) +
         std::abs(static_cast<int>((a >> 8) & 255) - static_cast<int>((b >> 8) & 255)) +
         std::abs(static_cast<int>(a & 255) - static_cast<int>(b & 255));
}

struct TEntry {
  uint32_t Colour;
  size_t Nearest;
  int Distance;
};

// The closest other entry, the first one on ties.
void FindNearest(std::vector<TEntry>& palette, size_t i) {
  palette[i].Distance = INT32_MAX;
  for (size_t j = 0; j < palette.size(); ++j) {
    if (j == i) continue;
    const int d = Distance(palette[i].Colour, palette[j].Colour);
    if (d < palette[i].Distance) {
      palette[i].Distance = d;
      palette[i].Nearest = j;
    }
  }
}

}  // namespace

bool MakeHeaderIconBits(const TImg& image, std::span<uint8_t, 2176> output) {
  if (!image.HasPixels() || image.Width != kSide || image.Height != kSide) return false;
  std::vector<TEntry> palette;
  for (int r = 0; r < 5; ++r)
    for (int g = 0; g < 5; ++g)
      for (int b = 0; b < 5; ++b)
        palette.push_back({static_cast<uint32_t>(kLevels[r] << 16 | kLevels[g] << 8 | kLevels[b]), 0, 0});
  const uint32_t* pixels = image.Pixels;
  for (int i = 0; i < kSide * kSide; ++i) {
    if ((pixels[i] >> 24) == 0) continue;
    const uint32_t colour = pixels[i] & 0xFFFFFF;
    if (std::none_of(palette.begin(), palette.end(), [&](const TEntry& e) { return e.Colour == colour; }))
      palette.push_back({colour, 0, 0});
  }
  // Cube entries are never removed, so only the added colours need a nearest neighbour.
  for (size_t i = kCube; i < palette.size(); ++i) FindNearest(palette, i);

  while (palette.size() > 256) {
    // The added colour closest to its nearest entry goes, the lowest index on ties.
    size_t victim = kCube;
    for (size_t i = kCube + 1; i < palette.size(); ++i)
      if (palette[i].Distance < palette[victim].Distance) victim = i;
    const size_t last = palette.size() - 1;
    std::vector<size_t> orphans;
    for (size_t i = kCube; i < palette.size(); ++i)
      if (i != victim && palette[i].Nearest == victim) orphans.push_back(i == last ? victim : i);
    if (victim != last) {
      // The hole is filled with the last entry, and pointers to the last entry are redirected to
      // the slot it moved to.
      palette[victim] = palette[last];
      for (size_t i = kCube; i < last; ++i)
        if (palette[i].Nearest == last) palette[i].Nearest = victim;
    }
    palette.pop_back();
    for (size_t i : orphans) FindNearest(palette, i);
  }

  std::fill(output.begin(), output.end(), uint8_t{0});
  for (size_t i = 0; i < palette.size(); ++i) {
    // Each entry takes 4 bytes: blue, green, red and a zero byte. 256 entries fill bytes 0 to
    // 1023.
    output[i * 4] = static_cast<uint8_t>(palette[i].Colour & 255);
    output[i * 4 + 1] = static_cast<uint8_t>((palette[i].Colour >> 8) & 255);
    output[i * 4 + 2] = static_cast<uint8_t>((palette[i].Colour >> 16) & 255);
  }
  for (int y = 0; y < kSide; ++y) {
    // Rows are written bottom up, so image row 0 goes to output row 31.
    const size_t row = static_cast<size_t>(kSide - 1 - y);
    for (int x = 0; x < kSide; ++x) {
      const uint32_t p = pixels[y * kSide + x];
      // Pixels with alpha above 25 get the nearest palette index in bytes 1024 to 2047. The rest
      // set their bit in the mask from byte 2048, which has 4 bytes per row with the leftmost
      // pixel in the highest bit.
      if ((p >> 24) > 25) {
        size_t best = 0;
        int bestDistance = INT32_MAX;
        for (size_t i = 0; i < palette.size(); ++i) {
          const int d = Distance(p, palette[i].Colour);
          if (d < bestDistance) {
            bestDistance = d;
            best = i;
          }
        }
        output[1024 + row * kSide + static_cast<size_t>(x)] = static_cast<uint8_t>(best);
      } else {
        output[2048 + row * 4 + static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return true;
}
