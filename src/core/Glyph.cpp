#include "core/Glyph.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/Colors.h"
#include "core/Img.h"
#include "platform/GlyphRenderer.h"


namespace {

// Alpha of a 4 x 4 block with n clear bits.
uint32_t Gray4Level(int n, bool inverted) {
  if (inverted) n = 16 - n;
  return n == 16 ? 255 : static_cast<uint32_t>(16 * n);
}

// Alpha of a 2 x 2 block with n set bits.
uint32_t Gray2Level(int n, bool inverted) {
  static constexpr uint32_t kLevels[5] = {0, 64, 128, 192, 255};
  return kLevels[inverted ? 4 - n : n];
}

// For each byte of a bitmap row: the set bits of its four pairs of columns,
// one nibble each, the first pair (the two highest bits) in the highest
// nibble. Two rows' entries add without carrying from one nibble to the next.
constexpr std::array<uint16_t, 256> MakePairBitCounts() {
  std::array<uint16_t, 256> counts{};
  for (int byte = 0; byte < 256; ++byte)
    for (int pair = 0; pair < 4; ++pair) {
      const int bits = (byte >> (6 - 2 * pair)) & 3;
      counts[static_cast<size_t>(byte)] |= static_cast<uint16_t>(((bits & 1) + (bits >> 1)) << (12 - 4 * pair));
    }
  return counts;
}
constexpr std::array<uint16_t, 256> kPairBitCounts = MakePairBitCounts();
// Four pixels of full ink: all their bits set in both rows.
constexpr uint16_t kFullInk = 0x4444;

// Lays ink of alpha level (1 to 255) in colour (0x00RRGGBB) over the pixel.
inline void BlendInk(uint32_t& pixel, uint32_t level, uint32_t colour) {
  // Full ink covers whatever lies below.
  if (level == 255) {
    pixel = 0xFF000000u | (colour & 0x00FFFFFFu);
    return;
  }
  const uint32_t da = pixel >> 24;
  uint32_t out = std::max(da, level) << 24;
  if (da == 255) {
    // Over an opaque pixel the weights add up to 255, which the compiler
    // divides by without a division.
    const uint32_t t = 255 - level;
    for (int c = 0; c < 24; c += 8)
      out |= ((level * ((colour >> c) & 0xFF) + ((pixel >> c) & 0xFF) * t) / 255) << c;
  } else {
    const uint32_t t = da * (255 - level) / 255;
    for (int c = 0; c < 24; c += 8)
      out |= ((level * ((colour >> c) & 0xFF) + ((pixel >> c) & 0xFF) * t) / (level + t)) << c;
  }
  pixel = out;
}

}  // namespace

void ReduceGray4Glyph(const TMonoBitmap& bitmap, int width, int height, bool inverted, TGray4Levels& levels) {
  const int w = std::max(0, std::min(width, bitmap.Width() / 4));
  const int h = std::max(0, std::min(height, bitmap.Height() / 4));
  levels.Width = w;
  levels.Height = h;
  levels.Alpha.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  levels.From.assign(static_cast<size_t>(h), 0);
  levels.To.assign(static_cast<size_t>(h), 0);
  // Set bits of each nibble: a 4 x 4 block is one nibble of four rows.
  static constexpr uint8_t kNibbleBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  for (int i = 0; i < h; ++i) {
    const uint8_t* rows[4];
    for (int r = 0; r < 4; ++r) rows[r] = bitmap.ScanLine(4 * i + r);
    uint8_t* alpha = levels.Alpha.data() + static_cast<size_t>(i) * w;
    int from = w, to = 0;
    for (int j = 0; j < w; ++j) {
      const int at = j >> 1;
      // Blocks without a set bit leave nothing when set bits are the ink.
      if (inverted && (rows[0][at] | rows[1][at] | rows[2][at] | rows[3][at]) == 0) {
        j |= 1;
        continue;
      }
      const int shift = (j & 1) ? 0 : 4;
      int set = 0;
      for (const uint8_t* row : rows) set += kNibbleBits[(row[at] >> shift) & 15];
      const uint32_t level = Gray4Level(16 - set, inverted);
      if (level == 0) continue;
      alpha[j] = static_cast<uint8_t>(level);
      from = std::min(from, j);
      to = j + 1;
    }
    levels.From[static_cast<size_t>(i)] = std::min(from, to);
    levels.To[static_cast<size_t>(i)] = to;
  }
}

void DrawGray4Levels(TImg& image, const TGray4Levels& levels, uint32_t colour, int x, int y, bool vertical) {
  if (!image.HasPixels()) return;
  const uint32_t rgb = ColorToRgb(colour) & 0xFFFFFF;
  // Across the image (horizontal) the glyph's columns run along rows, and
  // vertically along columns.
  const int64_t across = vertical ? image.Height : image.Width;
  const int64_t down = vertical ? image.Width : image.Height;
  const int64_t w = std::min<int64_t>(levels.Width, across - x);
  const int64_t h = std::min<int64_t>(levels.Height, down - y);
  const int64_t first = std::max<int64_t>(0, -x);
  for (int64_t i = std::max<int64_t>(0, -y); i < h; ++i) {
    const int64_t line = y + i;  // image row, or counted from the right for vertical
    const uint8_t* alpha = levels.Alpha.data() + i * levels.Width;
    const int64_t from = std::max<int64_t>(first, levels.From[static_cast<size_t>(i)]);
    const int64_t to = std::min<int64_t>(w, levels.To[static_cast<size_t>(i)]);
    if (!vertical) {
      uint32_t* row = image.Pixels + line * image.Width;
      for (int64_t j = from; j < to; ++j) row[x + j] |= alpha[j] ? (uint32_t{alpha[j]} << 24) | rgb : 0;
      continue;
    }
    uint32_t* column = image.Pixels + (image.Width - 1 - line);
    for (int64_t j = from; j < to; ++j)
      if (alpha[j]) column[(x + j) * image.Width] |= (uint32_t{alpha[j]} << 24) | rgb;
  }
}

void DrawGray4Glyph(TImg& image, const TMonoBitmap& bitmap, uint32_t colour, int x, int y,
                    int width, int height, bool vertical, bool inverted) {
  if (!image.HasPixels()) return;
  TGray4Levels levels;
  ReduceGray4Glyph(bitmap, width, height, inverted, levels);
  DrawGray4Levels(image, levels, colour, x, y, vertical);
}

void DrawGray2Glyph(TImg& image, const TMonoBitmap& bitmap, uint32_t colour, int x, int y,
                    int width, int height, bool inverted) {
  if (!image.HasPixels() || x >= image.Width || y >= image.Height) return;
  int64_t w = std::min<int64_t>(width, bitmap.Width() / 2);
  int64_t h = std::min<int64_t>(height, bitmap.Height() / 2);
  if (x + w > image.Width) w = image.Width - static_cast<int64_t>(x);
  if (y + h > image.Height) h = image.Height - static_cast<int64_t>(y);
  const int64_t first = std::max<int64_t>(0, -x);
  for (int64_t i = std::max<int64_t>(0, -y); i < h; ++i) {
    uint32_t* row = image.Pixels + (y + i) * image.Width;
    const uint8_t* top = bitmap.ScanLine(static_cast<int>(2 * i));
    const uint8_t* bottom = bitmap.ScanLine(static_cast<int>(2 * i + 1));
    // A byte of each of the two rows covers four output pixels; a text
    // bitmap is mostly clear, and four pixels without ink are passed by at once.
    for (int64_t b = first / 4; 4 * b < w; ++b) {
      const uint16_t counts = kPairBitCounts[top[b]] + kPairBitCounts[bottom[b]];
      if (!inverted && counts == 0) continue;
      if (!inverted && counts == kFullInk && 4 * b >= first && 4 * b + 4 <= w) {
        std::fill_n(row + x + 4 * b, 4, 0xFF000000u | (colour & 0x00FFFFFFu));
        continue;
      }
      for (int k = 0; k < 4; ++k) {
        const int64_t j = 4 * b + k;
        if (j < first || j >= w) continue;
        const uint32_t level = Gray2Level((counts >> (12 - 4 * k)) & 15, inverted);
        if (level == 0) continue;
        BlendInk(row[x + j], level, colour);
      }
    }
  }
}

void DrawCaptionText(TImg& image, const std::string& text, int fontHeight, uint32_t colour, bool centred) {
  if (!image.HasPixels()) return;
  const int w = image.Width;
  const int h = image.Height;
  // The text is drawn at twice the size; a bitmap keeps its sides within its
  // limit, and the caption covers what it holds.
  if (w > INT32_MAX / 2 || h > INT32_MAX / 2) return;
  TMonoBitmap bitmap;
  bitmap.SetWidth(2 * w);
  bitmap.SetHeight(2 * h);
  const TGlyphRenderer renderer("ＭＳゴシック", fontHeight);
  if (!renderer.IsReady()) return;
  const int left = centred ? static_cast<int>((2 * static_cast<int64_t>(w) - renderer.TextWidth(text)) / 2) : 0;
  renderer.DrawText(bitmap, left, static_cast<int>(static_cast<int64_t>(fontHeight) * 7 / 36), text);

  // Each inked sub-pixel adds a quarter of full alpha to its caption pixel.
  TImg caption(w, h);
  if (!caption.HasPixels()) return;
  const uint32_t rgb = colour & 0xFFFFFF;
  for (int by = 0; by < bitmap.Height(); ++by)
    for (int bx = 0; bx < bitmap.Width(); ++bx) {
      if (!bitmap.Pixel(bx, by)) continue;
      uint32_t& pixel = caption.Pixels[static_cast<size_t>(by / 2) * w + bx / 2];
      pixel = (((pixel >> 24) + 63) << 24) | rgb;
    }
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
    if ((caption.Pixels[i] >> 24) >= 240) caption.Pixels[i] |= 0xFF000000;
  caption.DrawTo(image, image.Bounds, 255);
}
