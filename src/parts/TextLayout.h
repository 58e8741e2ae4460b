#pragma once

#include <cstdint>
#include <memory>

#include "core/Rect.h"
#include "parts/RichText.h"

class TGlyphRenderer;
class TImg;

// The size of a laid-out text block in pixels.
struct TTextBlockSize {
  std::int32_t Width = 1;
  std::int32_t Height = 1;
};

// The two line layouts of text parts and their measuring. Characters are
// drawn one at a time at four times the target's resolution into a
// one-bit bitmap and reduced to 17 coverage levels, so that text is smooth
// in its exact colour on a transparent picture; a character met again in
// one layout reuses its levels. Lines start 6 pixels (times
// the scale) in from the top and from their leading edge.
class TTextObjDataF {
 public:
  // Horizontal writing into target (pixel coordinates from its top-left),
  // at scale, with the line and character spacing in pixels at scale 1.
  static TTextBlockSize RenderHorizontal(const TRichText& text, TImg& target, int lineSpacing, int charSpacing,
                                         double scale);
  // Vertical writing: lines are columns from the right edge leftwards.
  static TTextBlockSize RenderVertical(const TRichText& text, TImg& target, int lineSpacing, int charSpacing,
                                       double scale);
  // The text block with its margins at scale 1, centred on the origin;
  // trailing empty lines do not count and each side is at most 8192 + 12.
  static TRect Measure(const TRichText& text, bool vertical, int lineSpacing, int charSpacing);

  // The pixel height of a character of points at scale.
  static int PixelHeight(double scale, int points);
  // The face of a format at an em height (vertical: its "@" form), shared by
  // every layout of the process.
  static std::shared_ptr<const TGlyphRenderer> Face(const TCharFormat& format, int height, bool vertical,
                                                    bool underline = true);
};
