// Area fills of the drawing layer: the inside of a closed stroke, and the
// bucket's fill of an area of one colour with the widening of its edge.
//
// Both fills work on runs of a row and keep their pending seeds on the heap,
// so an area of any shape on the largest plane needs no deep call stack.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "board/LayerPixel.h"
#include "board/ScanFill.h"
#include "board/TmExeDM.h"

namespace {

// One 8-bit channel of a packed ARGB colour: shift 24 gives alpha, 16 red, 8 green and 0 blue. For
// example, Channel(0x80FF2010, 16) is 0xFF.
std::uint32_t Channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

}  // namespace

// Marks the inside of a closed stroke in the trace buffer by setting the low two bits of each
// reached byte. It answers what ScanFill answers, or 0 when the plane is empty or the trace holds
// fewer than width × height bytes.
std::int64_t TTmExeDM::FillEnclosure(std::span<std::uint8_t> trace, std::int32_t x, std::int32_t y) {
  const std::int64_t w = DrawWidth, h = DrawHeight;
  // The product w * h is taken in 64 bits, so a large plane does not overflow before it is
  // compared with the trace's size.
  if (w <= 0 || h <= 0 || trace.size() < static_cast<std::size_t>(w * h)) return 0;
  std::uint8_t* t = trace.data();
  // Bytes of 192 and above are the traced line.
  auto joins = [&](std::int64_t px, std::int64_t py) {
    const std::uint8_t b = t[py * w + px];
    // A byte with both low bits set is already marked, so the area does not spread back over
    // pixels it has filled.
    return b < 192 && (b & 3) != 3;
  };
  // Only bytes still 0 are marked. Marking ORs in 3, so a byte of 0 becomes 3 and then no longer
  // joins. No bounds are collected per run.
  return ScanFill(
      w, h, x, y, joins, [&](std::int64_t px, std::int64_t py) { return t[py * w + px] == 0; },
      [&](std::int64_t px, std::int64_t py) { t[py * w + px] |= 3; }, [](std::int64_t, std::int64_t, std::int64_t) {});
}

// Paints ink into the drawing plane over the area around (x, y) whose composed colour is close to
// seed. Each painted pixel is flagged in the changed plane and set to 255 in FillMask. FillBounds
// is the union of the painted runs, or empty when nothing was painted.
std::int64_t TTmExeDM::FloodFill(std::int32_t x, std::int32_t y, std::uint8_t ink, std::uint32_t seed) {
  FillBounds = {};
  const std::int64_t w = DrawWidth, h = DrawHeight;
  if (!DrawBuffer || w <= 0 || h <= 0) return 0;
  try {
    // If the mask cannot be allocated, it is left empty and nothing is painted; the answer is then
    // 0.
    FillMask.assign(static_cast<std::size_t>(w * h), 0);
  } catch (const std::bad_alloc&) {
    FillMask.clear();
    return 0;
  }
  std::uint8_t* plane = DrawBuffer;
  // The changed plane lies ChangedPlaneOffset bytes after the colour plane; each of its bytes is
  // set to 1 where the fill wrote.
  std::uint8_t* changed = DrawBuffer + ChangedPlaneOffset;
  std::uint8_t* mask = FillMask.data();
  auto joins = [&](std::int64_t px, std::int64_t py) {
    return mask[py * w + px] != 255 &&
           ColorsClose(ComposedColorAt(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py)), seed);
  };
  bool any = false;
  return ScanFill(
      w, h, x, y, joins,
      [&](std::int64_t px, std::int64_t py) { return plane[py * w + px] != ink && joins(px, py); },
      [&](std::int64_t px, std::int64_t py) {
        const std::int64_t i = py * w + px;
        plane[i] = ink;
        changed[i] = 1;
        mask[i] = 255;
      },
      [&](std::int64_t py, std::int64_t left, std::int64_t right) {
        // The run's right end is inclusive, hence the +1. For example, a run from 3 to 7 on row 10
        // gives the rectangle {3, 10, 8, 11}.
        const TRect run{static_cast<std::int32_t>(left), static_cast<std::int32_t>(py),
                        static_cast<std::int32_t>(right + 1), static_cast<std::int32_t>(py + 1)};
        FillBounds = any ? UniteRects(FillBounds, run) : run;
        any = true;
      });
}

// The colour seen at a plane pixel: the drawing layer over the board image. It answers 0 outside
// the plane or when no layer pixel is present.
std::uint32_t TTmExeDM::ComposedColorAt(std::int32_t x, std::int32_t y) const {
  if (!DrawBuffer || x < 0 || y < 0 || x >= DrawWidth || y >= DrawHeight) return 0;
  std::uint32_t board = 0;
  // A zoomed fill reads the whole board drawn apart.
  const TImg* front = FillBoardImage ? FillBoardImage : FrontImage.get();
  if (front && front->HasPixels()) {
    std::int64_t bx = x, by = y;
    if (DrawWidth != BoardWidth || DrawHeight != BoardHeight) {
      // Rounded to the nearest board pixel; the last plane pixels round past
      // the board's edge and take its last pixel.
      bx = (std::int64_t{x} * BoardWidth + DrawWidth / 2) / DrawWidth;
      by = (std::int64_t{y} * BoardHeight + DrawHeight / 2) / DrawHeight;
    }
    bx = std::clamp<std::int64_t>(bx, 0, front->Width - 1);
    by = std::clamp<std::int64_t>(by, 0, front->Height - 1);
    board = front->Pixels[by * front->Width + bx];
  }
  const std::uint8_t p = DrawBuffer[std::int64_t{y} * DrawWidth + x];
  // Layer levels run from 0 to 3; multiplying by 85 spreads them over 0 to 255.
  const std::uint32_t a = static_cast<std::uint32_t>(LayerAlpha(p)) * 85;
  if (a == 0) return board;
  const std::uint32_t r = LayerLevel(p, 0) * 85u, g = LayerLevel(p, 1) * 85u, b = LayerLevel(p, 2) * 85u;
  // With no board colour, the layer pixel keeps its own partial alpha instead of being blended.
  if (board == 0) return a << 24 | r << 16 | g << 8 | b;
  if (a == 255) return 0xFF000000u | r << 16 | g << 8 | b;
  // A weighted average over 256. With a = 170, each channel is (under × 86 + over × 170) >> 8.
  auto mix = [&](std::uint32_t under, std::uint32_t over) { return (under * (256 - a) + over * a) >> 8; };
  return 0xFF000000u | mix(Channel(board, 16), r) << 16 | mix(Channel(board, 8), g) << 8 | mix(Channel(board, 0), b);
}

// Two colours are close when their alphas differ by less than 8 and each colour channel's
// difference, weighted by the mean alpha, stays below 2040. Two opaque colours (d = 255) may
// differ by at most 7 per channel. Two fully transparent colours are always close.
bool TTmExeDM::ColorsClose(std::uint32_t c1, std::uint32_t c2) {
  const int a1 = static_cast<int>(Channel(c1, 24)), a2 = static_cast<int>(Channel(c2, 24));
  if (std::abs(a1 - a2) >= 8) return false;
  const int d = (a1 + a2) / 2;
  for (int shift : {0, 8, 16})
    if (d * std::abs(static_cast<int>(Channel(c1, shift)) - static_cast<int>(Channel(c2, shift))) >= 2040) return false;
  return true;
}

void TTmExeDM::DilateFillMask(std::vector<std::uint8_t>& mask, std::int32_t width, std::int32_t height) {
  const std::int64_t w = width, h = height;
  if (w <= 0 || h <= 0 || mask.size() < static_cast<std::size_t>(w * h)) return;
  std::uint8_t* m = mask.data();
  // Only pixels at least 2 from every border act as centres, so the 5×5 neighbourhood never leaves
  // the plane.
  for (std::int64_t y = 2; y < h - 2; ++y)
    for (std::int64_t x = 2; x < w - 2; ++x) {
      if (m[y * w + x] != 255) continue;
      for (std::int64_t dy = -1; dy <= 1; ++dy)
        for (std::int64_t dx = -2; dx <= 2; ++dx) m[(y + dy) * w + x + dx] |= 0x80;
      for (std::int64_t dy : {-2, 2})
        for (std::int64_t dx = -1; dx <= 1; ++dx) m[(y + dy) * w + x + dx] |= 0x80;
    }
}

// Draws the widened edge. The mask must match the plane's size; otherwise nothing is drawn.
void TTmExeDM::ApplyFillEdge(const std::vector<std::uint8_t>& mask, std::int32_t width, std::int32_t height,
                             std::uint8_t ink) {
  const std::int64_t w = width, h = height;
  if (!DrawBuffer || w != DrawWidth || h != DrawHeight || mask.size() < static_cast<std::size_t>(w * h)) return;
  // Ink 0 keeps its edge at 0; any other ink gets the top two bits set.
  const std::uint8_t edge = ink == 0 ? 0 : static_cast<std::uint8_t>(ink | 0xC0);
  std::uint8_t* changed = DrawBuffer + ChangedPlaneOffset;
  for (std::int64_t i = 0; i < w * h; ++i) {
    // Only pixels reached by the widening alone (exactly 0x80) take the edge, and a fully opaque
    // layer pixel (alpha 3) keeps its ink.
    if (mask[i] != 0x80 || LayerAlpha(DrawBuffer[i]) >= 3) continue;
    DrawBuffer[i] = edge;
    changed[i] = 1;
  }
}
