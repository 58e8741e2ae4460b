#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/MonoBitmap.h"

struct FT_FaceRec_;
struct hb_font_t;
class TFontBytes;

// A font as text output asks for it.
struct TFontRequest {
  // The face's name as boards store it; a leading "@" asks for vertical
  // writing (see TGlyphRenderer::DrawChar).
  std::string Name;
  // The em height in pixels.
  int Height = 0;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};

// Bold and italic asked of a face by its cell height.
struct TGlyphStyle {
  bool Bold = false;
  bool Italic = false;
};

// Text output into black-and-white bitmaps, set bits being ink. Fonts are
// found by fontconfig (the names of the boards' desktop go through the font
// aliases first) and each glyph is rendered by FreeType without
// anti-aliasing, with hinted advances and no kerning. Painters that smooth
// text afterwards ask for their multiple of the final height.
class TGlyphRenderer {
 public:
  // height: the character cell (ascent plus descent) in bitmap pixels,
  // 1 ... kMaxHeight; any other height, or no usable font, gives a renderer
  // that draws nothing and measures 0. Bold and italic come from the
  // family's own faces where it has them, else they are made from the
  // regular outline.
  TGlyphRenderer(const std::string& fontName, int height, TGlyphStyle style = {});
  // The request's height is the em; ascent and cell height are those of the
  // face's Windows metrics (usWinAscent, usWinAscent + usWinDescent) scaled
  // to it. Bold and italic come from the family's own faces where it has
  // them, else they are made from the regular outline.
  explicit TGlyphRenderer(const TFontRequest& request);
  ~TGlyphRenderer();
  TGlyphRenderer(const TGlyphRenderer&) = delete;
  TGlyphRenderer& operator=(const TGlyphRenderer&) = delete;

  static constexpr int kMaxHeight = 8192;

  bool IsReady() const { return face_ != nullptr; }
  // The family fontconfig chose, for messages and tests.
  const std::string& FamilyName() const { return family_; }
  // Pixels from the top of the cell to the baseline, and the whole cell.
  int Ascent() const { return ascent_; }
  int CellHeight() const { return cellHeight_; }
  bool IsVertical() const { return vertical_; }

  // The advance of one character in pixels.
  int Advance(char32_t code) const;
  // Sum of the advances of the UTF-8 text in pixels.
  int TextWidth(std::string_view text) const;
  // Draws one character with its pen at x on the baseline; ink that falls
  // outside the bitmap is dropped, and underline and strike-out run across
  // the advance. A vertical face draws a full-width character (one of two
  // bytes in the system code page) in its vertical form, turned a quarter
  // counter-clockwise inside the cell that begins at x and the cell's top
  // (the advance wide and the cell height high), so that a bitmap turned a
  // quarter clockwise shows it upright; other characters are drawn as a
  // horizontal face draws them.
  void DrawChar(TMonoBitmap& bitmap, int x, int baseline, char32_t code) const;
  // The columns DrawChar may ink, from the pen: [from, to).
  void InkColumns(char32_t code, int& from, int& to) const;
  // Draws the text with the top-left corner of its cell at (x, y).
  void DrawText(TMonoBitmap& bitmap, int x, int y, std::string_view text) const;
  // Draws the text turned a quarter about (x, y), the top-left corner of its
  // cell before the turn: reading upwards it extends up from y and right
  // from x by the cell's height; reading downwards, down from y and left
  // from x. The outlines are turned before they are rendered, not the bitmap.
  void DrawTurnedText(TMonoBitmap& bitmap, int x, int y, std::string_view text, bool upwards) const;

 private:
  struct TGlyph {
    int Advance = 0;
    // The bitmap's top-left corner from the pen on the baseline, or from the
    // cell's top-left corner for a turned glyph.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Rows = 0;
    int Pitch = 0;
    bool Turned = false;
    std::vector<std::uint8_t> Bits;
  };

  void Open(const std::string& name, int height, bool emHeight, bool bold, bool italic);
  const TGlyph& Glyph(char32_t code) const;
  // The renderer that draws the character: this one, or, when its face has
  // no glyph for it, the Japanese face at the same em, as the desktop the
  // boards come from links fonts.
  const TGlyphRenderer& Drawing(char32_t code) const;
  // Loads the outline of a glyph by index with the synthetic styles applied.
  bool LoadOutline(unsigned index) const;
  unsigned VerticalGlyphIndex(char32_t code) const;
  void DrawLines(TMonoBitmap& bitmap, int x, int baseline, int advance) const;

  // The font file's bytes the face reads, shared with the other faces of
  // the same file.
  std::shared_ptr<const TFontBytes> bytes_;
  FT_FaceRec_* face_ = nullptr;
  hb_font_t* shaper_ = nullptr;
  std::string family_;
  int ascent_ = 0;
  int cellHeight_ = 0;
  int em_ = 0;
  // Baseline of an upright vertical glyph in a cell one em long.
  int verticalBaseline_ = 0;
  bool vertical_ = false;
  bool bold_ = false;
  bool italic_ = false;
  // Made at the first character the face lacks; none for a fallback itself.
  mutable std::unique_ptr<TGlyphRenderer> fallback_;
  mutable bool fallbackTried_ = false;
  bool emboldened_ = false;
  bool slanted_ = false;
  bool underline_ = false;
  bool strikeOut_ = false;
  int underlineTop_ = 0;
  int underlineRows_ = 0;
  int strikeTop_ = 0;
  int strikeRows_ = 0;
  mutable std::unordered_map<char32_t, TGlyph> glyphs_;
};

