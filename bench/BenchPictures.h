#pragma once

// Pictures for the drawing benchmarks, and the premultiplied form pixman
// wants of them.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/Img.h"

// Runs of transparent, opaque and partly transparent pixels, as drawings and
// anti-aliased shapes have them.
inline void FillMixed(TImg& image, uint32_t seed) {
  std::mt19937 random(seed);
  const int64_t count = int64_t{image.Width} * image.Height;
  int64_t i = 0;
  while (i < count) {
    const int kind = static_cast<int>(random() % 3);
    const int64_t run = std::min<int64_t>(count - i, 4 + random() % 120);
    for (int64_t k = 0; k < run; ++k, ++i) {
      const uint32_t colour = random() & 0x00FFFFFF;
      const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : 1 + random() % 254;
      image.Pixels[i] = alpha << 24 | colour;
    }
  }
}

inline std::vector<uint32_t> Premultiplied(const TImg& image) {
  std::vector<uint32_t> out(size_t(image.Width) * image.Height);
  for (size_t i = 0; i < out.size(); ++i) {
    const uint32_t p = image.Pixels[i];
    const uint32_t a = p >> 24;
    uint32_t q = a << 24;
    for (int shift = 0; shift < 24; shift += 8) q |= ((((p >> shift) & 0xFF) * a + 127) / 255) << shift;
    out[i] = q;
  }
  return out;
}
