/*
 * Keeps the transparent board's layered picture and a copy of the desktop behind it. SwitchOn
 * makes the layered bitmap, PaintBoardImage premultiplies board pixels into it row by row, and
 * SetCatchEmptyArea and LowerForCapture turn pixels into or out of CatchPixel, the alpha-only
 * pixel SetScreenDepth sets. Board pixels at or below CatchPixel count as unpainted.
 * BlendLayeredBitmap recovers the desktop under the board from a capture, MergeIntoDesktop folds
 * captured strips into DesktopImage, and NextRefresh paces that refresh in eight bands whose rows
 * BandRows gives.
 */
#include "ui/seethrough/SeeThroughBoard.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr int kBands = 8;

std::uint32_t Alpha(std::uint32_t p) { return p >> 24; }
std::uint32_t Channel(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// Milliseconds of the day from then to now, across midnight too.
int Elapsed(int then, int now) {
  constexpr int kDay = 86400000;
  const int d = now - then;
  return d < 0 ? d + kDay : d;
}

}  // namespace

void TSeeThroughBoard::SetScreenDepth(int depth) {
  ScreenDepth = depth;
  const bool full = depth >= 32;
  // The floor is always the threshold plus one, which lets PremultiplyRow use its vector kernels.
  AlphaThreshold = full ? 1 : 4;
  AlphaFloor = full ? 2 : 5;
  // 0x01000000 at 32 bits and 0x04000000 below: a pixel with no colour and the threshold alpha.
  CatchPixel = static_cast<std::uint32_t>(AlphaThreshold) << 24;
  FloorPixel = static_cast<std::uint32_t>(AlphaFloor) << 24;
}

void TSeeThroughBoard::SwitchOn(int width, int height) {
  // Sizes below 1 become 1. A bitmap without pixels is dropped, and the board stays off.
  LayeredBitmap = std::make_unique<TImg>(TRect{0, 0, std::max(width, 1), std::max(height, 1)});
  if (!LayeredBitmap->HasPixels()) {
    LayeredBitmap.reset();
    return;
  }
  LayeredBitmap->Fill(0);
  PointerShapeStale = true;
  // -1 makes the next NextRefresh ask for the whole desktop.
  DesktopBand = -1;
}

bool TSeeThroughBoard::SetCatchEmptyArea(bool on, const TRect& usable) {
  // The flag changes even without a bitmap, but true comes back only when some pixel in the usable
  // area changed.
  if (on == CatchEmptyArea) return false;
  CatchEmptyArea = on;
  if (!LayeredBitmap) return false;
  TImg& b = *LayeredBitmap;
  const TRect area = IntersectRects(usable, {0, 0, b.Width, b.Height});
  // Only pixels exactly 0 or exactly CatchPixel swap, so painted pixels stay as they are.
  const std::uint32_t from = on ? 0 : CatchPixel, to = on ? CatchPixel : 0;
  bool changed = false;
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    std::uint32_t* row = b.Pixels + std::int64_t{y} * b.Width;
    for (std::int32_t x = area.left; x < area.right; ++x)
      if (row[x] == from) {
        row[x] = to;
        changed = true;
      }
  }
  return changed;
}

TPictureChange TSeeThroughBoard::PaintBoardImage(const TImg& image, const TRect& rect, const TRect& usable,
                                                 int maxAlpha) {
  TPictureChange change;
  if (!LayeredBitmap || !image.HasPixels()) return change;
  TImg& b = *LayeredBitmap;
  const TRect area =
      IntersectRects(IntersectRects(IntersectRects(rect, usable), image.Bounds), {0, 0, b.Width, b.Height});
  // When empty area is caught, alpha-0 pixels become CatchPixel instead of 0. maxAlpha, clamped to
  // 0..255, is the Limit.
  const TPremultiplyRule rule{CatchEmptyArea ? CatchPixel : 0, static_cast<std::uint32_t>(AlphaThreshold),
                              static_cast<std::uint32_t>(AlphaFloor),
                              static_cast<std::uint32_t>(std::clamp(maxAlpha, 0, 255))};
  for (std::int32_t y = area.top; y < area.bottom; ++y)
    PremultiplyRow(image.Pixels + std::int64_t{y - image.Bounds.top} * image.Width + (area.left - image.Bounds.left),
                   b.Pixels + std::int64_t{y} * b.Width + area.left, area.Width(), rule, change);
  PointerShapeStale |= change.Shape;
  return change;
}

void TSeeThroughBoard::BlendLayeredBitmap(TImg& capture, int x0, int row0, bool keepBoardAlpha) const {
  if (!LayeredBitmap || !capture.HasPixels() || row0 < 0 || x0 < 0) return;
  const TImg& b = *LayeredBitmap;
  // Capture row 0 is board row row0, and capture column x is board column x. x0 only skips the
  // first columns.
  const std::int32_t lastRow = std::min<std::int64_t>(std::int64_t{row0} + capture.Height, b.Height);
  const std::int32_t lastColumn = std::min(capture.Width, b.Width);
  std::uint32_t last = kWhite;
  for (std::int32_t y = row0; y < lastRow; ++y) {
    const std::uint32_t* board = b.Pixels + std::int64_t{y} * b.Width;
    std::uint32_t* c = capture.Pixels + std::int64_t{y - row0} * capture.Width;
    for (std::int32_t x = x0; x < lastColumn; ++x) {
      const std::uint32_t bp = board[x];
      std::uint32_t& cp = c[x];
      // Nothing painted here, so the capture already shows the desktop. keepBoardAlpha clears its
      // alpha.
      if (bp <= CatchPixel) {
        if (keepBoardAlpha) cp &= 0x00FFFFFF;
        last = cp;
      } else if (Alpha(bp) == 255) {
        // An opaque board pixel hides the desktop, so it takes the last pixel recovered. That
        // carries across rows and starts as white.
        cp = last;
      } else {
        const std::int32_t a = static_cast<std::int32_t>(Alpha(bp));
        std::uint32_t out = (keepBoardAlpha ? static_cast<std::uint32_t>(a) : 255u) << 24;
        for (int shift = 0; shift < 24; shift += 8) {
          const std::int32_t v = (static_cast<std::int32_t>(Channel(cp, shift)) -
                                  static_cast<std::int32_t>(Channel(bp, shift))) * 255 / (255 - a);
          out |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << shift;
        }
        cp = out;
        last = cp;
      }
    }
  }
}

void TSeeThroughBoard::BandRows(int band, int height, int& top, int& rows) {
  // The band height rounds up. A height of 100 gives 13, bands 0 to 6 take 13 rows each, and band
  // 7 takes 100 - 91 = 9.
  const int h8 = (height + kBands - 1) / kBands;
  if (band < 0 || band >= kBands) {
    top = 0;
    rows = height;
    return;
  }
  top = band * h8;
  rows = band == kBands - 1 ? height - (kBands - 1) * h8 : h8;
  // Bands that start past the bottom get 0 rows. A height of 5 gives h8 = 1, so band 5 and later
  // are empty.
  rows = std::clamp(rows, 0, std::max(height - top, 0));
}

void TSeeThroughBoard::SizeDesktop(int width, int height) {
  width = std::max(width, 1), height = std::max(height, 1);
  // A desktop of the same size is kept as it is. A new one starts white.
  if (DesktopImage && DesktopImage->Width == width && DesktopImage->Height == height) return;
  DesktopImage = std::make_unique<TImg>(TRect{0, 0, width, height});
  if (DesktopImage->HasPixels())
    DesktopImage->Fill(kWhite);
  else
    DesktopImage.reset();
}

bool TSeeThroughBoard::MergeIntoDesktop(const TImg& strip, int row0, bool moveAway) {
  if (!DesktopImage || !strip.HasPixels() || row0 < 0) return false;
  TImg& d = *DesktopImage;
  // Rows past the desktop's bottom are cut off.
  const std::int32_t rows = std::min<std::int64_t>(strip.Height, std::int64_t{d.Height} - row0);
  const std::int32_t columns = std::min(strip.Width, d.Width);
  bool changed = false;
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::uint32_t* from = strip.Pixels + std::int64_t{y} * strip.Width;
    std::uint32_t* to = d.Pixels + std::int64_t{row0 + y} * d.Width;
    for (std::int32_t x = 0; x < columns; ++x) {
      const std::uint32_t p = from[x];
      // Pixels whose colour equals the desktop's, alpha aside, are skipped.
      if ((p & 0xFFFFFF) == (to[x] & 0xFFFFFF)) continue;
      bool take = moveAway;
      if (!take && Alpha(p) < 255) {
        // Unless moving away, an opaque pixel is always taken. A translucent one is taken only if
        // some channel differs by more than 4 (alpha below 16) or 12.
        const int tolerance = Alpha(p) < 0x10 ? 4 : 12;
        for (int shift = 0; shift < 24 && !take; shift += 8)
          take = std::abs(static_cast<int>(Channel(p, shift)) - static_cast<int>(Channel(to[x], shift))) > tolerance;
      }
      if (!take) continue;
      // Stored opaque.
      to[x] = p | 0xFF000000u;
      changed = true;
    }
  }
  return changed;
}

bool TSeeThroughBoard::LowerForCapture(const TRect* rect) {
  if (!LayeredBitmap) return false;
  TImg& b = *LayeredBitmap;
  const TRect whole{0, 0, b.Width, b.Height};
  const TRect area = rect ? IntersectRects(*rect, whole) : whole;
  bool changed = false;
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    std::uint32_t* row = b.Pixels + std::int64_t{y} * b.Width;
    for (std::int32_t x = area.left; x < area.right; ++x)
      if (row[x] > CatchPixel) {
        row[x] = CatchPixel;
        changed = true;
      }
  }
  return changed;
}

TSeeThroughBoard::TRefresh TSeeThroughBoard::NextRefresh(int now, int interval, bool busy, bool frozenOnPage,
                                                          int& band) {
  band = -1;
  // Nothing happens, and the time is not updated, until interval / 8 has passed. An interval of
  // 800 allows a tick every 100 ms, and a negative interval counts as 0.
  if (Elapsed(DesktopRefreshTime, now) < std::max(interval, 0) / kBands) return TRefresh::None;
  DesktopRefreshTime = now;
  // A busy tick still uses up the time.
  if (busy) return TRefresh::None;
  if (frozenOnPage) {
    // The frozen picture shows instead of the desktop.
    DesktopBand = -2;
    return TRefresh::None;
  }
  if (DesktopBand < 0) {
    DesktopBand = 0;
    return TRefresh::Whole;
  }
  band = DesktopBand;
  // The bands then cycle from 0 to 7.
  DesktopBand = (DesktopBand + 1) % kBands;
  return TRefresh::Band;
}
