#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Effect.h"
#include "core/Img.h"
#include "core/Messages.h"

namespace {

int IntegerSqrt(int64_t value) {
  int64_t root = 0;
  while ((root + 1) * (root + 1) <= value) ++root;
  return static_cast<int>(root);
}

}  // namespace

// The kernel is a disc of equal weights 255 (offsets -r ... r - 1 each way,
// distance at most r) whose centre weight is replaced. Its sum over a pixel is
// taken row by row of the disc from prefix sums of the picture's rows, so the
// cost grows with r rather than r squared; the arithmetic is the same integer
// sum the kernel gives.
void TEffect::ApplyBlur(TImg& image) const {
  if (!image.HasPixels()) return;
  const int64_t scaled = static_cast<int64_t>(BlurRadius) * EffectiveScale();
  if (scaled < 1) return;
  const int r = static_cast<int>(std::min<int64_t>(scaled, kMaxRadius));

  // Disc row dy (from -r) covers columns first[dy] ... last[dy].
  std::vector<int> first(2 * r), last(2 * r);
  int64_t entries = 0;
  for (int dy = -r; dy < r; ++dy) {
    const int half = IntegerSqrt(static_cast<int64_t>(r) * r - static_cast<int64_t>(dy) * dy);
    first[dy + r] = -half;
    last[dy + r] = std::min(half, r - 1);
    entries += last[dy + r] - first[dy + r] + 1;
  }
  const int64_t r2 = static_cast<int64_t>(r) * r;
  const int64_t centre = BlurRate >= 0 ? 255 * (1 + (10 - static_cast<int64_t>(BlurRate)) * r2) : -1020 * r2;
  const int64_t sum = 255 * (entries - 1) + centre;
  if (sum == 0) return;

  const int w = image.Width;
  const int h = image.Height;
  // Row prefix sums of the picture, four interleaved channels: entry i holds
  // the sum of the pixels left of column i - r, so that a disc row reaching
  // past the picture reads the transparent margin without a test. Output row
  // y needs source rows y - r ... y + r - 1, kept in a ring of 2r rows that
  // are summed before their pixels are overwritten.
  const size_t stride = static_cast<size_t>(w + 2 * r) * 4;
  const int ringRows = 2 * r;
  std::vector<int32_t> prefix(stride * ringRows, 0);
  int summedRows = 0;
  const auto sumRow = [&](int y) {
    int32_t* row = prefix.data() + stride * (y % ringRows);
    const uint32_t* pixels = image.Pixels + static_cast<size_t>(y) * w;
    for (int i = 1; i < w + 2 * r; ++i) {
      const int x = i - 1 - r;
      const uint32_t p = x >= 0 && x < w ? pixels[x] : 0;
      for (int c = 0; c < 4; ++c) row[4 * i + c] = row[4 * (i - 1) + c] + static_cast<int32_t>((p >> (8 * c)) & 0xFF);
    }
  };

  std::vector<int32_t> disc(static_cast<size_t>(w) * 4);
  for (int y = 0; y < h; ++y) {
    PumpDuringBusyLoop();
    for (; summedRows < std::min(h, y + r); ++summedRows) sumRow(summedRows);
    std::fill(disc.begin(), disc.end(), 0);
    for (int dy = -r; dy < r; ++dy) {
      const int sy = y + dy;
      if (sy < 0 || sy >= h) continue;
      const int32_t* row = prefix.data() + stride * (sy % ringRows);
      const int32_t* high = row + 4 * (last[dy + r] + 1 + r);
      const int32_t* low = row + 4 * (first[dy + r] + r);
      for (size_t k = 0; k < disc.size(); ++k) disc[k] += high[k] - low[k];
    }
    uint32_t* pixels = image.Pixels + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[x];
      uint32_t out = 0;
      for (int c = 0; c < 4; ++c) {
        const int64_t own = (p >> (8 * c)) & 0xFF;
        const int64_t total = 255 * static_cast<int64_t>(disc[4 * x + c]) + (centre - 255) * own;
        out |= static_cast<uint32_t>(std::clamp<int64_t>(total / sum, 0, 255)) << (8 * c);
      }
      pixels[x] = out;
    }
  }
}
