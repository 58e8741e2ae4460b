// The stroke's brush: dabs along a segment in half pixels, the trace of the
// stroke's centre line, and the line a statement draws.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "board/LayerPixel.h"
#include "board/TmExeDM.h"
#include "board/gestures/Brush.h"
#include "board/gestures/PenSettings.h"
#include "board/gestures/StrokeTrace.h"
#include "model/Obj.h"
#include "script/RunControl.h"

namespace {

// Radii past this cover any plane many times over; they keep the squared
// distances well inside 64 bits.
constexpr double kMaxBrushRadius = 50000;

// Steps from (x0, y0) to (x1, y1) by Bresenham's method along the longer
// axis (y when both are as long), calling visit(i, n, x, y) for point i of
// the n + 1 points, but only for the points whose coordinate along that axis
// lies within [lo, hi] of that axis: a segment far off the plane costs
// nothing however long it is.
template <class Visit>
void WalkLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t loX,
              std::int64_t hiX, std::int64_t loY, std::int64_t hiY, Visit visit) {
  const std::int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
  const bool alongX = dy < dx;
  const std::int64_t n = alongX ? dx : dy, d = alongX ? dy : dx;
  const std::int64_t major0 = alongX ? x0 : y0, minor0 = alongX ? y0 : x0;
  const std::int64_t majorStep = (alongX ? x1 < x0 : y1 < y0) ? -1 : 1;
  const std::int64_t minorStep = (alongX ? y1 < y0 : x1 < x0) ? -1 : 1;
  const std::int64_t lo = alongX ? loX : loY, hi = alongX ? hiX : hiY;
  std::int64_t first = majorStep > 0 ? lo - major0 : major0 - hi;
  std::int64_t last = majorStep > 0 ? hi - major0 : major0 - lo;
  first = std::max<std::int64_t>(first, 0);
  last = std::min(last, n);
  if (first > last) return;
  if (n == 0) {
    visit(0, 0, x0, y0);
    return;
  }
  // The minor offset at point i is (n / 2 + i d) / n; the error is its remainder.
  const __int128 start = n / 2 + static_cast<__int128>(first) * d;
  std::int64_t minor = static_cast<std::int64_t>(start / n), error = static_cast<std::int64_t>(start % n);
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t major = major0 + i * majorStep, at = minor0 + minor * minorStep;
    if (alongX)
      visit(i, n, major, at);
    else
      visit(i, n, at, major);
    error += d;
    if (error >= n) {
      ++minor;
      error -= n;
    }
  }
}

// One dab's disc in half-pixel units: D = (2 px - x)² + (2 py - y)² of a
// pixel is measured against l (the rim), g (the solid inside), h (the inner
// half of the soft edge) and G (deep inside, painted by earlier dabs).
struct TDab {
  std::int64_t x = 0, y = 0;
  std::int64_t box = 0;
  std::int64_t l = 1, g = 0, h = 0, G = 0;
};

TDab MakeDab(std::int64_t x, std::int64_t y, std::int64_t box, double r2, double inner2, double half2) {
  TDab dab;
  dab.x = x;
  dab.y = y;
  dab.box = box;
  dab.l = std::max<std::int64_t>(1, static_cast<std::int64_t>(4 * r2));
  dab.g = static_cast<std::int64_t>(4 * inner2);
  dab.h = static_cast<std::int64_t>(4 * half2);
  const std::int64_t k = static_cast<std::int64_t>(std::floor(std::sqrt(r2)));
  dab.G = k < 2 ? 0 : 4 * (k - 2) * (k - 2);
  return dab;
}

// Visits the disc's pixels inside a plane of width x height, row by row,
// each half of a row from the rim toward the centre. visit(index, D) paints
// one pixel. With the inner rule, reaching a pixel with D < G ends the half:
// a first dab paints the rest of the half up to the centre as solid (D 0),
// a continuation dab leaves it to the dabs before it.
template <class Visit>
void ScanDab(const TDab& dab, std::int64_t width, std::int64_t height, bool innerRule, bool first, Visit visit) {
  const std::int64_t cx = dab.x / 2, cy = dab.y / 2;
  const std::int64_t top = std::max<std::int64_t>(0, cy - dab.box);
  const std::int64_t bottom = std::min(height - 1, cy + dab.box);
  const std::int64_t leftEnd = std::min(cx, width - 1), rightEnd = std::max<std::int64_t>(cx + 1, 0);
  auto pixel = [&](std::int64_t row, std::int64_t px, std::int64_t dy2, std::int64_t end, std::int64_t step) {
    const std::int64_t rx = 2 * px - dab.x;
    const std::int64_t d = rx * rx + dy2;
    if (d > dab.l) return true;
    if (innerRule && d < dab.G) {
      if (first)
        for (std::int64_t q = px; q != end + step; q += step) visit(row + q, std::int64_t{0});
      return false;
    }
    visit(row + px, d);
    return true;
  };
  for (std::int64_t py = top; py <= bottom; ++py) {
    const std::int64_t ry = 2 * py - dab.y, dy2 = ry * ry;
    if (dy2 > dab.l) continue;
    const std::int64_t half = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(dab.l - dy2)) / 2));
    const std::int64_t row = py * width;
    for (std::int64_t px = std::max<std::int64_t>(0, cx - half); px <= leftEnd; ++px)
      if (!pixel(row, px, dy2, leftEnd, 1)) break;
    for (std::int64_t px = std::min(cx + half, width - 1); px >= rightEnd; --px)
      if (!pixel(row, px, dy2, rightEnd, -1)) break;
  }
}

// The old byte blended with the ink's colour at weight (1-3): alpha the
// larger of both, each colour level the weighted mean, rounded.
std::uint8_t BlendInk(std::uint8_t old, std::uint8_t ink, int weight) {
  const int e = LayerAlpha(old), sum = weight + e;
  if (sum == 0) return old;
  int level[3];
  for (int c = 0; c < 3; ++c) level[c] = (e * LayerLevel(old, c) + weight * LayerLevel(ink, c) + sum / 2) / sum;
  return LayerByte(std::max(weight, e), level[0], level[1], level[2]);
}

// A marker bar's blend: the ink counts once against the old colour's alpha.
std::uint8_t BlendBar(std::uint8_t old, std::uint8_t ink) {
  const int f = LayerAlpha(old);
  int level[3];
  for (int c = 0; c < 3; ++c) level[c] = (LayerLevel(ink, c) + f * LayerLevel(old, c) + (f + 1) / 2) / (f + 1);
  return LayerByte(f >= 2 ? f : 1, level[0], level[1], level[2]);
}

// Alpha weight of a thin dab (radius below one pixel), which has no solid
// inside: the nearest whole level to three times the radius.
int ThinDabWeight(double r2) { return std::clamp(static_cast<int>(std::lround(3 * std::sqrt(r2))), 0, 3); }

}  // namespace

void TBrush::SetPen(const TPenSettings& pen) {
  Erasing = pen.Tool == ToolButtonCode::Eraser;
  Bucket = pen.Kind == TPenKind::Bucket;
  StraightLine = pen.Kind == TPenKind::StraightLine;
  AreaStamp = pen.UsesAreaStamp();
}

void TBrush::SetInk(std::uint8_t ink, std::uint8_t colour) {
  InkByte = ink;
  ColourByte = colour;
}

void TBrush::SetShape(std::int32_t box, double r2, double inner2, double half2) {
  BoxHalf = box;
  RimR2 = r2;
  SolidR2 = inner2;
  SoftR2 = half2;
}

void TBrush::SetWidth(double r) {
  if (!(r > 0)) {
    SetShape(0, 0, 0, 0);
    return;
  }
  r = std::min(r, kMaxBrushRadius);
  SetShape(r < 1 ? 3 : static_cast<std::int32_t>(r + 2), r * r, (r - 1) * (r - 1), (r - 0.5) * (r - 0.5));
  // The eraser has no soft edge.
  if (InkByte == 0) SolidR2 = SoftR2 = RimR2;
}

void TStrokeTrace::Allocate(std::size_t bytes) { Buffer = TZeroedBuffer(bytes); }

void TStrokeTrace::Clear(std::int32_t width) {
  const std::int64_t w = width;
  const TRect& r = Touched;
  const bool rowsFit = r.IsEmpty() || static_cast<std::uint64_t>(r.bottom) * static_cast<std::uint64_t>(w) <= Buffer.size();
  if (TouchedAll || Width != w || !rowsFit) {
    // A trace no stroke has touched yet is zeros without writing them.
    if (!Buffer.IsUntouched(0, Buffer.size())) std::memset(Buffer.data(), 0, Buffer.size());
  } else if (!r.IsEmpty()) {
    for (std::int64_t y = r.top; y < r.bottom; ++y)
      std::memset(Buffer.data() + y * w + r.left, 0, static_cast<std::size_t>(r.right - r.left));
  }
  Touched = {};
  TouchedAll = false;
  Width = width;
}

void TStrokeTrace::Note(const TRect& area, std::int32_t width, std::int32_t height) {
  const TRect r = IntersectRects(area, {0, 0, width, height});
  if (r.IsEmpty()) return;
  // Written in a plane of another width: the rows no longer line up.
  if (Width != width) TouchedAll = true;
  Touched = Touched.IsEmpty() ? r : UniteRects(Touched, r);
}

void TStrokeTrace::Forget(std::int32_t width) {
  Touched = {};
  TouchedAll = false;
  Width = width;
}

void TStrokeTrace::Line(std::int32_t width, std::int32_t height, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                        std::int32_t y1) {
  const std::int64_t w = width, h = height;
  if (w <= 0 || h <= 0 || Buffer.size() < static_cast<std::size_t>(w * h)) return;
  std::uint8_t* trace = Buffer.data();
  const std::int32_t ax = x0 / 2, ay = y0 / 2, bx = x1 / 2, by = y1 / 2;
  Note({std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1}, width, height);
  WalkLine(x0 / 2, y0 / 2, x1 / 2, y1 / 2, 0, w - 1, 0, h - 1,
           [&](std::int64_t, std::int64_t, std::int64_t x, std::int64_t y) {
             if (x >= 0 && x < w && y >= 0 && y < h) trace[y * w + x] = 192;
           });
}

void TBrush::DrawLine(const TLayerPlane& target, TStrokeTrace* trace, std::int32_t x0, std::int32_t y0,
                      std::int32_t x1, std::int32_t y1) {
  if (trace) trace->Line(target.Width, target.Height, x0, y0, x1, y1);
  const bool varying = WidthFrom != WidthTo;
  const std::int32_t box = BoxHalf;
  const double r2 = RimR2, inner2 = SolidR2, half2 = SoftR2;
  // The widest dab of the segment decides which points can reach the plane.
  std::int64_t reach = box;
  if (varying)
    for (double r : {WidthFrom, WidthTo})
      if (r > 0) reach = std::max<std::int64_t>(reach, static_cast<std::int64_t>(std::min(r, kMaxBrushRadius) + 3));
  const std::int64_t loX = -2 * (reach + 1), hiX = 2 * (std::int64_t{target.Width} + reach) + 1;
  const std::int64_t loY = -2 * (reach + 1), hiY = 2 * (std::int64_t{target.Height} + reach) + 1;
  WalkLine(x0, y0, x1, y1, loX, hiX, loY, hiY, [&](std::int64_t i, std::int64_t n, std::int64_t x, std::int64_t y) {
    if (varying) {
      const double t = static_cast<double>(i) / static_cast<double>(n + 1);
      SetWidth((1 - t) * WidthFrom + t * WidthTo);
    }
    Dab(target, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), i == 0);
  });
  if (varying) SetShape(box, r2, inner2, half2);
}

void TBrush::Dab(const TLayerPlane& target, std::int32_t x, std::int32_t y, bool first) {
  if (BoxHalf <= 0 || target.IsEmpty()) return;
  const std::int64_t w = target.Width, h = target.Height;
  std::uint8_t* pixels = target.Pixels;
  std::uint8_t* changed = pixels + target.ChangedOffset;
  const std::uint8_t ink = InkByte;
  const bool solid = !target.ToolPlane && (Erasing || (LayerAlpha(ColourByte) < 3 && Bucket));
  const bool masked = BlendMask.size() >= static_cast<std::size_t>(w * h);
  const TDab dab = MakeDab(x, y, BoxHalf, RimR2, SolidR2, SoftR2);

  auto write = [&](std::int64_t i, std::uint8_t value) {
    pixels[i] = value;
    changed[i] = 1;
  };

  if (solid) {
    ScanDab(dab, w, h, true, first, [&](std::int64_t i, std::int64_t) { write(i, ink); });
    return;
  }
  if (masked && AreaStamp) {
    const std::int64_t reach = std::max<std::int64_t>(0, BoxHalf - 2);
    const std::int64_t cx = dab.x / 2, cy = dab.y / 2;
    for (std::int64_t s = -reach; s <= reach; ++s) {
      const std::int64_t px = Horizontal ? cx + s : cx, py = Horizontal ? cy : cy + s;
      if (px < 0 || px >= w || py < 0 || py >= h) continue;
      const std::int64_t i = py * w + px;
      if (StraightLine) {
        write(i, ink);
      } else if (BlendMask[i] == 0) {
        BlendMask[i] = 1;
        write(i, BlendBar(pixels[i], ColourByte));
      }
    }
    return;
  }
  if (masked) {
    const int weight = LayerAlpha(ColourByte);
    ScanDab(dab, w, h, false, first, [&](std::int64_t i, std::int64_t) {
      if (BlendMask[i] != 0) return;
      BlendMask[i] = 1;
      if (weight + LayerAlpha(pixels[i]) == 0) return;
      write(i, BlendInk(pixels[i], ColourByte, weight));
    });
    return;
  }
  if (RimR2 < 1) {
    const int weight = ThinDabWeight(RimR2);
    if (weight == 0) return;
    ScanDab(dab, w, h, false, first,
            [&](std::int64_t i, std::int64_t) { write(i, BlendInk(pixels[i], ColourByte, weight)); });
    return;
  }
  ScanDab(dab, w, h, true, first, [&](std::int64_t i, std::int64_t d) {
    if (d <= dab.g)
      write(i, ink);
    else
      write(i, BlendInk(pixels[i], ColourByte, d <= dab.h ? 2 : 1));
  });
}

// ---- The line a statement draws ----

void TTmExeDM::DrawLineOnPage(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t ink,
                              std::int32_t width) {
  PenLineInk = ink;
  PenLineWidth = width;
  DrawingChanged = 1;
  const std::int64_t reach = std::clamp<std::int64_t>(width / 2 + 3, 0, static_cast<std::int64_t>(kMaxBrushRadius));
  WalkLine(x0, y0, x1, y1, -2 * (reach + 1), 2 * (std::int64_t{DrawWidth} + reach) + 1, -2 * (reach + 1),
           2 * (std::int64_t{DrawHeight} + reach) + 1,
           [&](std::int64_t i, std::int64_t, std::int64_t x, std::int64_t y) {
             PlotLinePoint(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), i == 0);
           });
  if (DrawWidth <= 0 || DrawHeight <= 0) return;

  const std::int64_t grow = std::max<std::int64_t>(0, width) / 2 + 2;
  const std::int64_t left = std::min(x0, x1), right = std::max(x0, x1);
  const std::int64_t top = std::min(y0, y1), bottom = std::max(y0, y1);
  if (FrontImage) {
    const std::int64_t bw = BoardWidth, bh = BoardHeight, dw = DrawWidth, dh = DrawHeight;
    const std::int64_t gx = grow * bw / dw + 2, gy = grow * bh / dh + 2;
    TRect box{static_cast<std::int32_t>(std::clamp<std::int64_t>(left * bw / (2 * dw) - gx, INT32_MIN, INT32_MAX)),
              static_cast<std::int32_t>(std::clamp<std::int64_t>(top * bh / (2 * dh) - gy, INT32_MIN, INT32_MAX)),
              static_cast<std::int32_t>(std::clamp<std::int64_t>(right * bw / (2 * dw) + gx, INT32_MIN, INT32_MAX)),
              static_cast<std::int32_t>(std::clamp<std::int64_t>(bottom * bh / (2 * dh) + gy, INT32_MIN, INT32_MAX))};
    box = IntersectRects(box, FrontImage->Bounds);
    const TRect bounds = FrontImage->Bounds;
    if (!box.IsEmpty() && ViewRect != bounds && ViewRect.Width() > 0 && ViewRect.Height() > 0) {
      const std::int64_t iw = bounds.Width(), ih = bounds.Height();
      const std::int64_t vw = ViewRect.Width(), vh = ViewRect.Height();
      box = {static_cast<std::int32_t>((box.left - ViewRect.left) * iw / vw - 1),
             static_cast<std::int32_t>((box.top - ViewRect.top) * ih / vh - 1),
             static_cast<std::int32_t>((box.right - ViewRect.left) * iw / vw + 1),
             static_cast<std::int32_t>((box.bottom - ViewRect.top) * ih / vh + 1)};
    }
    InvalidateBoardRect(box);
  }
  const std::int64_t planeGrow = grow / 2 + 2;
  const TRect plane{0, 0, DrawWidth, DrawHeight};
  const TRect changedBox = IntersectRects(
      {static_cast<std::int32_t>(std::clamp<std::int64_t>(left / 2 - planeGrow, -1, DrawWidth)),
       static_cast<std::int32_t>(std::clamp<std::int64_t>(top / 2 - planeGrow, -1, DrawHeight)),
       static_cast<std::int32_t>(std::clamp<std::int64_t>(right / 2 + planeGrow + 1, -1, DrawWidth + 1)),
       static_cast<std::int32_t>(std::clamp<std::int64_t>(bottom / 2 + planeGrow + 1, -1, DrawHeight + 1))},
      plane);
  SnapshotDirtyRect = UniteRects(SnapshotDirtyRect, changedBox);
}

void TTmExeDM::PlotLinePoint(std::int32_t x, std::int32_t y, bool first) {
  const double r = std::min(std::max(0, PenLineWidth) / 2.0, kMaxBrushRadius);
  if (!(r > 0)) return;
  std::uint8_t* target = DrawBuffer;
  std::int64_t w = DrawWidth, h = DrawHeight;
  std::uint8_t* changed = target ? target + ChangedPlaneOffset : nullptr;
  // A board exported offline draws into its scaled page plane, which keeps
  // no changed flags.
  if (RunControl().IsOfflineStepping() && BoardPart) {
    std::int32_t pw = 0, ph = 0;
    DrawPlaneSize(pw, ph);
    target = GetScaledPageDrawData(BoardPart, pw, ph, BoardPart->CurPage);
    w = PageDecodeWidth;
    h = PageDecodeHeight;
    changed = nullptr;
  }
  if (!target || w <= 0 || h <= 0) return;
  const std::int64_t box = r < 1 ? 3 : static_cast<std::int64_t>(r + 2);
  const bool erase = PenLineInk < 0;
  const double r2 = r * r;
  const TDab dab = MakeDab(x, y, box, r2, erase ? r2 : (r - 1) * (r - 1), erase ? r2 : (r - 0.5) * (r - 0.5));
  const std::uint8_t ink = erase ? 0 : static_cast<std::uint8_t>(PenLineInk);
  auto write = [&](std::int64_t i, std::uint8_t value) {
    if (target[i] != value) PixelsChanged = 1;
    target[i] = value;
    if (changed) changed[i] = 1;
  };
  if (erase) {
    ScanDab(dab, w, h, true, first, [&](std::int64_t i, std::int64_t) { write(i, 0); });
  } else if (r < 1) {
    const int weight = ThinDabWeight(r2);
    if (weight > 0)
      ScanDab(dab, w, h, false, first,
              [&](std::int64_t i, std::int64_t) { write(i, BlendInk(target[i], ink, weight)); });
  } else {
    ScanDab(dab, w, h, true, first, [&](std::int64_t i, std::int64_t d) {
      write(i, d <= dab.g ? ink : BlendInk(target[i], ink, d <= dab.h ? 2 : 1));
    });
  }
}
