#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FT_FaceRec_;

// A black-and-white picture of text: one bit a pixel, rows top-down, bit 7 of
// each byte the leftmost of its eight pixels. A set bit is ink, a clear bit
// paper; a new bitmap is all paper.
struct TMonoBitmap {
  TMonoBitmap(int width, int height);

  int Width = 0;
  int Height = 0;
  int Stride = 0;  // bytes a row
  std::vector<uint8_t> Bits;

  bool IsInk(int x, int y) const {
    return (Bits[static_cast<size_t>(y) * Stride + (x >> 3)] >> (7 - (x & 7))) & 1;
  }
  void SetInk(int x, int y) {
    Bits[static_cast<size_t>(y) * Stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
};

// Text output into black-and-white bitmaps: the font is found by fontconfig
// (names of the boards' desktop go through the font aliases first) and each
// glyph is rendered by FreeType without anti-aliasing. Painters that smooth
// text afterwards ask for their multiple of the final height.
class TGlyphRenderer {
 public:
  // height: the character cell (ascent plus descent) in bitmap pixels,
  // 1 ... kMaxHeight; any other height, or no usable font, gives a renderer
  // that draws nothing and measures 0.
  TGlyphRenderer(const std::string& fontName, int height);
  ~TGlyphRenderer();
  TGlyphRenderer(const TGlyphRenderer&) = delete;
  TGlyphRenderer& operator=(const TGlyphRenderer&) = delete;

  static constexpr int kMaxHeight = 8192;

  bool IsReady() const { return face_ != nullptr; }
  // The family fontconfig chose, for messages and tests.
  const std::string& FamilyName() const { return family_; }
  // Sum of the advances of the UTF-8 text in pixels.
  int TextWidth(std::string_view text) const;
  // Draws the text with the top-left corner of its cell at (x, y); ink that
  // falls outside the bitmap is dropped.
  void DrawText(TMonoBitmap& bitmap, int x, int y, std::string_view text) const;

 private:
  FT_FaceRec_* face_ = nullptr;
  std::string family_;
  int ascent_ = 0;
};
