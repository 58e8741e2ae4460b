#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/Rect.h"

class TImg;

// The drawing primitives every display kind uses.

// A pixel line from (x1, y1) to (x2, y2), both ends included, in pixel
// coordinates of the image (from its top-left pixel), width pixels thick
// across its main direction and dashed by its line type. Pixels are
// overwritten with colour, alpha included; nothing is drawn outside the
// image. Callers draw horizontal and vertical lines.
void DrawStyledLine(TImg& image, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                    std::int32_t width, std::int32_t type, std::uint32_t colour);

// Whether position k along a line of the type is drawn; patterns restart at
// each line's start.
bool LineTypeDraws(std::int32_t type, std::int64_t k);

// The one-colour fill (type 1) or a gradient (types 2 to 5: from the top,
// the left, the top left, the top right) from c1 to c2 over the rectangle
// of w x h pixels at (left, top) in pixel coordinates, opaque, clipped to
// the image. Other types draw nothing.
void FillBackground(TImg& image, std::int64_t left, std::int64_t top, std::int64_t w, std::int64_t h,
                    std::int32_t type, std::uint32_t c1, std::uint32_t c2);

// The colour step of count (count - 1 steps) from c1 to c2 through the HSV
// space, opaque; step 0 is c1. Colours are 0x00RRGGBB.
std::uint32_t ColorStep(std::uint32_t c1, std::uint32_t c2, std::int64_t step, std::int64_t count);

// Opaque pixel of a 0x00RRGGBB colour.
inline std::uint32_t Opaque(std::uint32_t colour) { return colour | 0xFF000000u; }

// Coordinates of 64-bit layout arithmetic, limited to what images and
// rectangles take.
inline std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
// A chart's plot: its size, and its top-left corner in the pixels of an
// image whose bounds are given.
struct TPlotPlace {
  std::int64_t Width;
  std::int64_t Height;
  std::int64_t X0;
  std::int64_t Y0;
};
inline TPlotPlace PlotPlace(const TRect& plot, const TRect& bounds) {
  return {plot.Width(), plot.Height(), std::int64_t{plot.left} - bounds.left, std::int64_t{plot.top} - bounds.top};
}

inline TRect ClampedRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  return TRect{Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom)};
}

// The walk of a wide line along its main axis m from ma to mb, the line
// crossing the other axis at na + m's share of slope / 1024 and E quarter
// pixels wide. Where m lies in 0 .. limit - 1 and step() lets it be drawn,
// each pixel q across (0 .. across - 1) within reach gets plot(m, q, L), L
// its distance beyond the line's edge in quarter pixels.
template <typename TStep, typename TPlot>
void WalkWideLine(std::int64_t ma, std::int64_t mb, std::int64_t na, std::int64_t slope, std::int64_t E,
                  std::int64_t limit, std::int64_t across, TStep step, TPlot plot) {
  const std::int64_t K = (E + 1) / 2;
  const std::int64_t dir = mb >= ma ? 1 : -1;
  for (std::int64_t m = ma;; m += dir) {
    if (m >= 0 && m < limit && step()) {
      const std::int64_t product = (m - ma) * slope;
      const std::int64_t J = ((product + (product < 0 ? 383 : 128)) >> 8) + 4 * na;
      for (std::int64_t q = J / 4 - K; q <= J / 4 + K; ++q)
        if (q >= 0 && q < across) plot(m, q, std::llabs(J - 4 * q) - E);
    }
    if (m == mb) break;
  }
}
