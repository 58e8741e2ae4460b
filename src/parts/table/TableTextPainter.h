#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/GlyphRenderer.h"
#include "platform/MonoBitmap.h"

class TImg;

// The texts of one display item, drawn in black on the table's text bitmap
// of twice the image's size and then laid over the image in one pass, so
// that each output pixel gets one of five levels of coverage. Coordinates
// and heights are those of the bitmap. The renderers of the fonts stay for
// the next renderings of every table: opening a face costs more than
// drawing a table's texts, and each keeps the glyphs it rendered.
class TTableTextPainter {
 public:
  // fontName: UTF-8; empty leaves the face to the default font. bold and
  // italic apply to the texts that follow the settings' style.
  TTableTextPainter(TMonoBitmap& bitmap, std::string fontName, bool bold, bool italic);

  // The height of a font given in points: minus its em in pixels.
  static std::int32_t PointsToHeight(std::int32_t points);

  // Width of the text in a font whose cell (ascent plus descent) is height
  // pixels high, or whose em is -height pixels; styled: with the settings'
  // bold and italic.
  std::int32_t Width(std::string_view text, std::int32_t height, bool styled);
  // The cell height (ascent plus descent) of the font.
  std::int32_t CellHeight(std::int32_t height, bool styled) { return Renderer(height, styled).CellHeight(); }
  // The text with the top-left corner of its cell at (x, y).
  void Draw(std::int32_t x, std::int32_t y, std::string_view text, std::int32_t height, bool styled);
  // The text turned a quarter about (x, y); see TGlyphRenderer::DrawTurnedText.
  void DrawTurned(std::int32_t x, std::int32_t y, std::string_view text, std::int32_t height, bool styled,
                  bool upwards);
  // Lays the bitmap over the image in colour (0x00RRGGBB).
  void LayOver(TImg& image, std::uint32_t colour) const;

 private:
  const TGlyphRenderer& Renderer(std::int32_t height, bool styled);

  TMonoBitmap& Bitmap;
  std::string FontName;
  TGlyphStyle Style;
};
