#pragma once

#include <cstdint>

#include "board/PointD.h"
#include "core/Rect.h"

// How the window's pixels map to the board image's and to the drawing
// plane's: the window shows View, a part of the board image (whose pixels
// are the window's), and the plane covers the whole board at its own size.
struct TLayerMapping {
  // The part of the board image shown; the image's bounds and size.
  TRect View;
  bool HasImage = false;
  TRect Image;
  std::int32_t ImageWidth = 0;
  std::int32_t ImageHeight = 0;
  std::int32_t BoardWidth = 0;
  std::int32_t BoardHeight = 0;
  std::int32_t PlaneWidth = 0;
  std::int32_t PlaneHeight = 0;

  bool IsZoomed() const { return HasImage && View != Image; }
  TPointD WindowToBoard(double x, double y) const;
  TPointD BoardToPlane(const TPointD& b) const;
  // A rectangle of window pixels as the plane pixels it covers, grown by one
  // pixel against truncation, clipped to the plane.
  TRect WindowRectToPlane(const TRect& rect) const;
};
