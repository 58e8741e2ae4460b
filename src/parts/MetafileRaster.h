#pragma once

#include <cstdint>
#include <vector>

class TImg;

// The plain raster of a played metafile: opaque colours written into the
// picture with hard edges, as the metafile's own device draws them. Edges
// that blend with the ground would take on the transparency key's colour
// and stay as a coloured seam once the key is cut out.

struct TRasterPoint {
  double X = 0;
  double Y = 0;
};

// One closed or open run of points in picture pixels.
using TRasterContour = std::vector<TRasterPoint>;

// How overlapping contours fill: alternate (even-odd) or winding (non-zero).
enum class TFillRule : std::uint8_t { Alternate = 1, Winding = 2 };

// Fills the inside of the contours (each closed back to its first point)
// with colour (0xAARRGGBB): a pixel is inside when its centre is.
void FillContours(TImg& image, const std::vector<TRasterContour>& contours, TFillRule rule, std::uint32_t colour);

// Strokes a line through the points, closed back to the first when closed,
// width pixels wide (at most one pixel: a thin line through every pixel it
// passes), with round joins and ends.
void StrokeContour(TImg& image, const TRasterContour& points, bool closed, double width, std::uint32_t colour);
