/*
 * Composites one TImg onto another. DrawTo, DrawPartTo and TileTo clip a source block to the
 * destination's Bounds and pass each row to ComposeOverRow with kOverRounding. DrawCentredOver and
 * BlendRect mix pixel by pixel in loops of their own. Rectangles are in the destination's
 * coordinates, while source offsets are pixel indices with the source's Width as row stride.
 */
#include <algorithm>

#include "core/Img.h"
#include "core/ImgComposeRow.h"

namespace {

// Only the upper end is clamped: every caller returns on opacity <= 0 first, so the row kernels
// get 1 ... 255.
int ClampOpacity(int opacity) { return std::min(opacity, 255); }

// Draws rows of a source block whose top-left pixel is at index start into
// destination rect r (already inside the destination).
void ComposeBlock(const TImg& source, int64_t start, TImg& destination, int64_t left, int64_t top,
                  int64_t width, int64_t height, int opacity) {
  // A block clipped wholly away arrives with zero or negative size (x1 < x0 when rect lies outside
  // Bounds), and a negative count must not reach the row kernel.
  if (width <= 0 || height <= 0) return;
  const TRect& b = destination.Bounds;
  for (int64_t j = 0; j < height; ++j) {
    uint32_t* to = destination.Pixels + (top - b.top + j) * destination.Width + (left - b.left);
    ComposeOverRow(to, source.Pixels + start + j * source.Width, width, opacity, kOverRounding);
  }
}

}  // namespace

void TImg::DrawTo(TImg& destination, const TRect& rect, int opacity) const {
  if (!Pixels || !destination.Pixels || opacity <= 0) return;
  const TRect& b = destination.Bounds;
  // The block is rect cut first to this image's own size, then to the destination: a rect 100 wide
  // over an image 40 wide draws 40 columns.
  const int64_t width = std::min<int64_t>(int64_t{rect.right} - rect.left, Width);
  const int64_t height = std::min<int64_t>(int64_t{rect.bottom} - rect.top, Height);
  const int64_t x0 = std::max<int64_t>(rect.left, b.left);
  const int64_t y0 = std::max<int64_t>(rect.top, b.top);
  const int64_t x1 = std::min<int64_t>(rect.left + width, b.right);
  const int64_t y1 = std::min<int64_t>(rect.top + height, b.bottom);
  // Skips the source columns and rows clipped off on the left and top: with rect.left -10 and
  // Bounds.left 0, x0 is 0 and the block starts 10 pixels into each row.
  const int64_t start = (y0 - rect.top) * Width + (x0 - rect.left);
  ComposeBlock(*this, start, destination, x0, y0, x1 - x0, y1 - y0, ClampOpacity(opacity));
}

void TImg::DrawPartTo(TImg& destination, const TRect& rect, int opacity, int64_t start) const {
  if (!Pixels || !destination.Pixels || opacity <= 0) return;
  // start must name a picture pixel; column and row then cap the block so it never reads past the
  // source's right edge or last row.
  if (start < 0 || start >= int64_t{Width} * Height) return;
  const TRect& b = destination.Bounds;
  const int64_t column = start % Width;
  const int64_t row = start / Width;
  const int64_t width = std::min<int64_t>(int64_t{rect.right} - rect.left, Width - column);
  const int64_t height = std::min<int64_t>(int64_t{rect.bottom} - rect.top, Height - row);
  const int64_t x0 = std::max<int64_t>(rect.left, b.left);
  const int64_t y0 = std::max<int64_t>(rect.top, b.top);
  const int64_t x1 = std::min<int64_t>(rect.left + width, b.right);
  const int64_t y1 = std::min<int64_t>(rect.top + height, b.bottom);
  const int64_t from = start + (y0 - rect.top) * Width + (x0 - rect.left);
  ComposeBlock(*this, from, destination, x0, y0, x1 - x0, y1 - y0, ClampOpacity(opacity));
}

void TImg::TileTo(TImg& destination, const TRect& rect) const {
  if (!Pixels || !destination.Pixels) return;
  const TRect& b = destination.Bounds;
  const TRect r = IntersectRects(rect, b);
  for (int64_t y = r.top; y < r.bottom; ++y) {
    // r lies inside rect, so y - rect.top is never negative and the modulo picks the tile row.
    const int64_t j = (y - rect.top) % Height;
    const uint32_t* from = Pixels + j * Width;
    uint32_t* to = destination.Pixels + (y - b.top) * destination.Width - b.left;
    int64_t x = r.left;
    int64_t i = (x - rect.left) % Width;
    while (x < r.right) {
      const int64_t run = std::min<int64_t>(Width - i, r.right - x);
      // Tiles are drawn at full opacity.
      ComposeOverRow(to + x, from + i, run, 255, kOverRounding);
      x += run;
      // Only the first run of a row starts inside a tile; with Width 8 and x - rect.left 5, the
      // runs are 3, then 8 at a time.
      i = 0;
    }
  }
}

void TImg::DrawCentredOver(int32_t cx, int32_t cy, const TImg& source) {
  if (!Pixels || !source.Pixels) return;
  const TRect& b = Bounds;
  const int64_t left = int64_t{cx} - source.Width / 2;
  const int64_t top = int64_t{cy} - source.Height / 2;
  const int64_t i0 = std::max<int64_t>(0, b.left - left);
  const int64_t i1 = std::min<int64_t>(source.Width, b.right - left);
  const int64_t j0 = std::max<int64_t>(0, b.top - top);
  const int64_t j1 = std::min<int64_t>(source.Height, b.bottom - top);
  for (int64_t j = j0; j < j1; ++j) {
    const uint32_t* from = source.Pixels + j * source.Width;
    uint32_t* to = Pixels + (top + j - b.top) * Width + (left - b.left);
    for (int64_t i = i0; i < i1; ++i) {
      const uint32_t s = from[i];
      const uint32_t sa = s >> 24;
      if (sa == 0) continue;
      const uint32_t d = to[i];
      const uint32_t da = d >> 24;
      // The result's alpha is the larger of the two, not the over union. Colours weigh the source
      // by sa and the destination by w and round by t / 2; t >= sa > 0, so the division is safe.
      // At sa 255, w is 0 and the source colour is copied.
      const uint32_t w = (da * (255 - sa)) / 255;
      const uint32_t t = sa + w;
      uint32_t out = std::max(da, sa) << 24;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (sa * ((s >> shift) & 0xFF) + w * ((d >> shift) & 0xFF) + t / 2) / t;
        out |= c << shift;
      }
      to[i] = out;
    }
  }
}

void TImg::BlendRect(const TRect& rect, uint32_t colour, int opacity) {
  if (!Pixels || opacity <= 0) return;
  // The tint's own alpha scaled by opacity: alpha 128 at opacity 255 gives 128. Transparent pixels
  // are skipped below, so only visible pixels take the tint.
  const uint32_t a = ((colour >> 24) * static_cast<uint32_t>(ClampOpacity(opacity))) / 255;
  if (a == 0) return;
  const TRect& b = Bounds;
  const TRect r = IntersectRects(rect, b);
  for (int64_t y = r.top; y < r.bottom; ++y) {
    uint32_t* row = Pixels + (y - b.top) * Width - b.left;
    for (int64_t x = r.left; x < r.right; ++x) {
      const uint32_t p = row[x];
      const uint32_t pa = p >> 24;
      if (pa == 0) continue;
      const uint32_t c = (pa * (255 - a)) / 255;
      const uint32_t t = a + c;
      uint32_t out = std::max(pa, a) << 24;
      for (int shift = 0; shift < 24; shift += 8) {
        // Both weights truncate and there is no rounding term; with a 128 and pixel alpha 255, c
        // is 127 and t is 255.
        out |= ((((colour >> shift) & 0xFF) * a + ((p >> shift) & 0xFF) * c) / t) << shift;
      }
      row[x] = out;
    }
  }
}
