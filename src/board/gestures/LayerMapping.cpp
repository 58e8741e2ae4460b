/*
 * Converts window pixels to board units and board units to drawing-plane pixels, each by the ratio
 * of the two sizes. WindowRectToPlane chains both conversions, then widens and clips the result to
 * the plane.
 */
#include "board/gestures/LayerMapping.h"

#include <algorithm>
#include <cmath>

TPointD TLayerMapping::WindowToBoard(double x, double y) const {
  // Unzoomed, a window pixel is a board unit. Zoomed, with View 100..300 and ImageWidth 800, x 400
  // maps to 100 + 200*400/800 = 200.
  if (!IsZoomed() || ImageWidth <= 0 || ImageHeight <= 0) return {x, y};
  return {View.left + View.Width() * x / ImageWidth, View.top + View.Height() * y / ImageHeight};
}

TPointD TLayerMapping::BoardToPlane(const TPointD& b) const {
  if (BoardWidth <= 0 || BoardHeight <= 0) return b;
  return {static_cast<double>(PlaneWidth) * b.x / BoardWidth, static_cast<double>(PlaneHeight) * b.y / BoardHeight};
}

TRect TLayerMapping::WindowRectToPlane(const TRect& rect) const {
  if (rect.right < rect.left || rect.bottom < rect.top || PlaneWidth <= 0 || PlaneHeight <= 0) return {};
  const TPointD a = BoardToPlane(WindowToBoard(rect.left, rect.top));
  const TPointD b = BoardToPlane(WindowToBoard(rect.right, rect.bottom));
  // Out-of-range doubles would make the integer conversion undefined.
  auto edge = [](double v, std::int32_t limit) {
    return static_cast<std::int32_t>(std::clamp(std::floor(v), -1.0, static_cast<double>(limit) + 1));
  };
  // The left and top edges go one pixel further out, and the right and bottom edges two past the
  // ceiling, so partly covered pixels survive the clip.
  const TRect grown{edge(a.x, PlaneWidth) - 1, edge(a.y, PlaneHeight) - 1, edge(std::ceil(b.x), PlaneWidth) + 2,
                    edge(std::ceil(b.y), PlaneHeight) + 2};
  return IntersectRects(grown, {0, 0, PlaneWidth, PlaneHeight});
}
