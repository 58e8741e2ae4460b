#pragma once

#include <cstdint>

class TImg;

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
  // rectangles inside their pictures.
  void Area(const TImg& source, int left, int top, int right, int bottom, TImg& target, int atX, int atY) const;
};
