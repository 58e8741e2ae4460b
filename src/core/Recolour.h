#pragma once

#include <cstdint>
#include <vector>

class TImg;
struct TRect;

// A picture's colours as every shift from one colour reads them (packed
// hue, saturation and brightness, one a pixel), worked out once for the many
// shifts of a drag: each then costs only its own half of the work.
struct TRecolourStart {
  std::uint32_t From = 0;
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Hsv;
};

// A colour shift of a picture: every pixel's colour moves in hue, saturation
// and brightness by the difference of To and From (with OneHue every pixel
// takes To's hue). Greys take From's hue and saturation as their own.
struct TRecolour {
  std::uint32_t From = 0;
  std::uint32_t To = 0;
  bool OneHue = false;

  // target[i] takes source[i]'s shifted colour and keeps its own alpha, for
  // count pixels; source and target may be the same pixels. Large counts are
  // shared out to the worker pool.
  void Pixels(const std::uint32_t* source, std::uint32_t* target, std::int64_t count) const;
  // Source's rows [top, bottom) and columns [left, right) are written shifted,
  // with source's alpha, to target from (atX, atY) on. The caller keeps both
  // rectangles inside their pictures. The colours are read from start when
  // it is source's for this From.
  void Area(const TImg& source, int left, int top, int right, int bottom, TImg& target, int atX, int atY,
            const TRecolourStart* start = nullptr) const;
  // Source's pixels from (left, top) on, shifted, composited over target's
  // rect (target coordinates, cut to its bounds) at opacity as TImg::DrawTo
  // draws them: the pixels an Area into a picture of its own and a DrawTo of
  // that give, with no picture of the area between. The caller keeps the
  // rect's size inside source from (left, top). The colours are read from
  // start when it is source's for this From.
  void DrawOver(const TImg& source, int left, int top, TImg& target, const TRect& rect, int opacity,
                const TRecolourStart* start = nullptr) const;
  // Source's start for shifts from this From; one of no pixels, which fits
  // no picture, when memory runs out.
  TRecolourStart StartOf(const TImg& source) const;
};
