#include "core/CompressColorF.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace {

int Red(int32_t c) { return (c >> 16) & 255; }
int Green(int32_t c) { return (c >> 8) & 255; }
int Blue(int32_t c) { return c & 255; }

int64_t SquaredDistance(int32_t a, int32_t b) {
  const int64_t dr = Red(a) - Red(b), dg = Green(a) - Green(b), db = Blue(a) - Blue(b);
  return dr * dr + dg * dg + db * db;
}

}  // namespace

uint32_t TCompressColorF::ChannelMask() const {
  const uint32_t channel = (255u << MaskedBits) & 255u;
  return channel << 16 | channel << 8 | channel;
}

void TCompressColorF::Rebuild() {
  std::vector<int32_t> oldColors;
  std::vector<int64_t> oldCounts;
  oldColors.swap(Colors);
  oldCounts.swap(Counts);
  const uint32_t mask = ChannelMask();
  // Masking each channel keeps the list's order, so colours that fall
  // together are neighbours; their weights are summed rather than dropped.
  for (size_t i = 0; i < oldColors.size(); ++i) {
    const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(oldColors[i]) & mask);
    auto it = std::lower_bound(Colors.begin(), Colors.end(), v);
    const size_t at = static_cast<size_t>(it - Colors.begin());
    if (it != Colors.end() && *it == v) {
      Counts[at] += oldCounts[i];
      continue;
    }
    Colors.insert(it, v);
    Counts.insert(Counts.begin() + static_cast<std::ptrdiff_t>(at), oldCounts[i]);
    if (Colors.size() > kMaxHistogram) {
      Colors.swap(oldColors);
      Counts.swap(oldCounts);
      return;
    }
  }
}

namespace {

// The first index from i on whose pixel differs from value in any bit, or
// total. Pictures are mostly runs of one colour; eight pixels are compared
// at a time, a block the compiler turns into vector compares.
int64_t EndOfRun(const uint32_t* pixels, int64_t i, int64_t total, uint32_t value) {
  constexpr int64_t kBlock = 8;
  while (i + kBlock <= total) {
    uint32_t differ = 0;
    for (int64_t k = 0; k < kBlock; ++k) differ |= pixels[i + k] ^ value;
    if (differ) break;
    i += kBlock;
  }
  while (i < total && pixels[i] == value) ++i;
  return i;
}

}  // namespace

namespace {

// What the histogram pass carries from one pixel to the next. Two rows equal
// in every bit that begin in the same state count the same colours and end in
// the state they began in.
struct TPassState {
  int64_t Previous = -1, BeforePrevious = -1;
  // Whether the pixel before masks, with the current mask, to a colour the
  // next one would pass by: false only right after the mask widened.
  bool RepeatsPass = false;
  // The pixel before the row; none before the first.
  int64_t Before = -1;
  bool operator==(const TPassState&) const = default;
};

}  // namespace

void TCompressColorF::AddToHistogram(int32_t width, int32_t height, const uint32_t* pixels) {
  if (width <= 0 || height <= 0 || !pixels) return;
  uint32_t mask = ChannelMask();
  TPassState state;
  // The row before: the state it began in, the entries it counted, and
  // whether it could be counted again that way (it added no colour).
  TPassState lastStart;
  std::vector<int32_t> lastCounted;
  bool lastReusable = false;
  const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
  for (int32_t y = 0; y < height; ++y) {
    const int64_t rowStart = int64_t{y} * width, rowEnd = rowStart + width;
    state.Before = y > 0 ? int64_t{pixels[rowStart - 1]} : -1;
    // Backgrounds repeat row after row: such a row counts what the one
    // before counted, without looking at its pixels.
    if (lastReusable && state == lastStart && std::memcmp(pixels + rowStart, pixels + rowStart - width, rowBytes) == 0) {
      for (const int32_t entry : lastCounted) ++Counts[static_cast<size_t>(entry)];
      continue;
    }
    lastStart = state;
    lastCounted.clear();
    lastReusable = true;
    for (int64_t i = rowStart; i < rowEnd; ++i) {
      // A pixel equal in every bit to the one before is passed by as that
      // one was, and so is the rest of its run.
      if (state.RepeatsPass && pixels[i] == pixels[i - 1]) {
        i = EndOfRun(pixels, i, rowEnd, pixels[i - 1]) - 1;
        continue;
      }
      state.RepeatsPass = true;
      const int32_t v = static_cast<int32_t>(pixels[i] & mask);
      if (v == state.Previous || v == state.BeforePrevious) continue;
      auto it = std::lower_bound(Colors.begin(), Colors.end(), v);
      if (it != Colors.end() && *it == v) {
        const auto entry = static_cast<int32_t>(it - Colors.begin());
        ++Counts[static_cast<size_t>(entry)];
        lastCounted.push_back(entry);
      } else {
        lastReusable = false;
        Counts.insert(Counts.begin() + (it - Colors.begin()), 1);
        Colors.insert(it, v);
        while (Colors.size() > kMaxHistogram && MaskedBits < 8) {
          ++MaskedBits;
          state.Previous = -1;
          state.RepeatsPass = false;
          Rebuild();
        }
        mask = ChannelMask();
      }
      state.BeforePrevious = state.Previous;
      state.Previous = v;
    }
  }
}

void TCompressColorF::MergeNearestColors() {
  const size_t n = Colors.size();
  if (n < 2) return;
  Nearest.resize(n, -1);
  size_t victim = 0;
  uint64_t best = UINT64_MAX;
  for (size_t i = 0; i < n; ++i) {
    int64_t d;
    if (Nearest[i] < 0) {
      d = INT64_MAX;
      for (size_t j = 0; j < n; ++j) {
        if (j == i) continue;
        const int64_t dj = SquaredDistance(Colors[i], Colors[j]);
        if (dj < d) {
          d = dj;
          Nearest[i] = static_cast<int32_t>(j);
        }
      }
    } else {
      d = SquaredDistance(Colors[i], Colors[static_cast<size_t>(Nearest[i])]);
    }
    // 64 bits: a 32-bit product wraps on long recordings and would merge away
    // the most frequent colour.
    const uint64_t weight = static_cast<uint64_t>(d) * static_cast<uint64_t>(Counts[i]);
    if (weight <= best) {
      best = weight;
      victim = i;
    }
  }
  const size_t target = static_cast<size_t>(Nearest[victim]);
  Counts[target] += Counts[victim];
  for (int32_t& near : Nearest) {
    if (near == static_cast<int32_t>(victim))
      near = -1;
    else if (near > static_cast<int32_t>(victim))
      --near;
  }
  Colors.erase(Colors.begin() + static_cast<std::ptrdiff_t>(victim));
  Counts.erase(Counts.begin() + static_cast<std::ptrdiff_t>(victim));
  Nearest.erase(Nearest.begin() + static_cast<std::ptrdiff_t>(victim));
}

int TCompressColorF::BuildPalette(uint8_t* palette, bool withTransparent) {
  if (MaskedBits == 0) {
    Colors.insert(Colors.begin(), 0);
    Counts.insert(Counts.begin(), 0);
  }
  Nearest.assign(Colors.size(), -1);
  const size_t limit = withTransparent ? 255 : 256;
  while (Colors.size() > limit) MergeNearestColors();
  std::memset(palette, 0, 768);

  std::array<uint8_t, 256> expand;
  const int m = MaskedBits;
  for (int i = 0; i < 256; ++i)
    expand[static_cast<size_t>(i)] =
        m == 0 ? static_cast<uint8_t>(i)
               : static_cast<uint8_t>((i & ((255 << m) & 255)) + ((i * ((1 << m) - 1) + 128) >> 8));

  size_t entry = 0;
  if (withTransparent) {
    // A colour value no histogram colour has, so that no pixel's colour maps to it.
    int32_t k = 0;
    while (k < 1023 && std::binary_search(Colors.begin(), Colors.end(), k)) ++k;
    palette[0] = 0;
    palette[1] = static_cast<uint8_t>(k >> 8);
    palette[2] = static_cast<uint8_t>(k & 255);
    entry = 1;
  }
  for (int32_t c : Colors) {
    palette[entry * 3] = expand[static_cast<size_t>(Red(c))];
    palette[entry * 3 + 1] = expand[static_cast<size_t>(Green(c))];
    palette[entry * 3 + 2] = expand[static_cast<size_t>(Blue(c))];
    ++entry;
  }
  PaletteCount = static_cast<int>(entry);
  return PaletteCount;
}

int TCompressColorF::NearestColorIndex(int r, int g, int b) const {
  int bestIndex = 0;
  int bestDistance = INT32_MAX;
  for (size_t i = 0; i < Colors.size(); ++i) {
    const int dr = Red(Colors[i]) - r, dg = Green(Colors[i]) - g, db = Blue(Colors[i]) - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      bestIndex = static_cast<int>(i);
    }
  }
  return bestIndex;
}

void TCompressColorF::MapToPalette(int32_t width, int32_t height, const uint32_t* pixels,
                                   uint8_t* indices) {
  if (width <= 0 || height <= 0 || !pixels || Colors.empty()) return;
  if (IndexCache.size() != kCacheCells) IndexCache.assign(kCacheCells, 255);
  if (TagCache.size() != kCacheCells) TagCache.assign(kCacheCells, 255);
  // Two rows per channel; one spare cell so the right neighbour of the last
  // column needs no test (its share is never read).
  const size_t stride = static_cast<size_t>(width) + 1;
  std::vector<int> errors(3 * 2 * stride, 0);
  for (int32_t y = 0; y < height; ++y) {
    int* current[3];
    int* next[3];
    for (size_t c = 0; c < 3; ++c) {
      current[c] = &errors[(c * 2 + static_cast<size_t>(y & 1)) * stride];
      next[c] = &errors[(c * 2 + static_cast<size_t>((y + 1) & 1)) * stride];
    }
    const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    uint8_t* out = indices + static_cast<size_t>(y) * static_cast<size_t>(width);
    // The last pixel whose colour was a palette colour exactly, with no
    // error carried into it: the same pixel after it, with no error carried
    // in either, takes the same entry and spreads nothing. Boards are mostly
    // runs of such colours.
    uint32_t exactPixel = 0;
    int exactIndex = -1;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      if (exactIndex >= 0 && p == exactPixel && (current[0][x] | current[1][x] | current[2][x]) == 0) {
        out[x] = static_cast<uint8_t>(exactIndex);
        continue;
      }
      const int channel[3] = {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                              static_cast<int>(p & 255)};
      int v[3];
      for (size_t c = 0; c < 3; ++c) v[c] = std::clamp(channel[c] + current[c][x], 0, 255);
      const size_t cell = static_cast<size_t>((v[0] >> 2) * 4096 + (v[1] >> 2) * 64 + (v[2] >> 2));
      int index;
      if (MaskedBits < 2) {
        const uint8_t tag = static_cast<uint8_t>((v[0] & 3) << 4 | (v[1] & 3) << 2 | (v[2] & 3));
        if (TagCache[cell] == tag) {
          index = IndexCache[cell];
        } else {
          index = NearestColorIndex(v[0], v[1], v[2]);
          IndexCache[cell] = static_cast<uint8_t>(index);
          TagCache[cell] = tag;
        }
      } else if (TagCache[cell] == 0) {
        index = IndexCache[cell];
      } else {
        index = NearestColorIndex(v[0], v[1], v[2]);
        IndexCache[cell] = static_cast<uint8_t>(index);
        TagCache[cell] = 0;
      }
      const int32_t chosen = Colors[static_cast<size_t>(index)];
      const int chosenChannel[3] = {Red(chosen), Green(chosen), Blue(chosen)};
      const bool exact = v[0] == channel[0] && v[1] == channel[1] && v[2] == channel[2] &&
                         v[0] == chosenChannel[0] && v[1] == chosenChannel[1] && v[2] == chosenChannel[2];
      exactPixel = p;
      exactIndex = exact ? index : -1;
      for (size_t c = 0; c < 3; ++c) {
        const int e = v[c] - chosenChannel[c];
        const int q = 3 * e / 8;
        current[c][x] = 0;
        current[c][x + 1] += q;
        next[c][x] += q;
        next[c][x + 1] += e - 2 * q;
      }
      out[x] = static_cast<uint8_t>(index);
    }
    // The spare cells took the shares that fall right of the last column.
    for (size_t c = 0; c < 3; ++c) {
      current[c][width] = 0;
      next[c][width] = 0;
    }
  }
}

void BeginColorQuantize(TCompressColorF& state) {
  state.Colors.clear();
  state.Counts.clear();
  state.MaskedBits = 0;
  state.IndexCache.assign(TCompressColorF::kCacheCells, 255);
  state.TagCache.assign(TCompressColorF::kCacheCells, 255);
}

void AddImageColors(TCompressColorF& state, int32_t width, int32_t height, const uint32_t* pixels) {
  state.AddToHistogram(width, height, pixels);
}

int BuildPalette(TCompressColorF& state, uint8_t* palette, bool withTransparent) {
  return state.BuildPalette(palette, withTransparent);
}

int MapImageToIndices(TCompressColorF& state, int32_t width, int32_t height,
                      const uint32_t* pixels, uint8_t* indices, bool withTransparent) {
  state.MapToPalette(width, height, pixels, indices);
  if (withTransparent && width > 0 && height > 0) {
    const int64_t total = int64_t{width} * height;
    for (int64_t i = 0; i < total; ++i)
      indices[i] = (pixels[i] >> 24) != 0 ? static_cast<uint8_t>(indices[i] + 1) : 0;
  }
  return state.PaletteCount;
}

void EndColorQuantize(TCompressColorF& state) {
  state.Colors = {};
  state.Counts = {};
  state.IndexCache = {};
  state.TagCache = {};
  state.Nearest = {};
}
