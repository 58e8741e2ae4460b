#pragma once

#include <algorithm>
#include <cstdint>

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
inline TRect ClampedRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  return TRect{Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom)};
}
