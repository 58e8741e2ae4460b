#pragma once

#include <string>
#include <string_view>

#include "platform/MonoBitmap.h"

struct FT_FaceRec_;

// Text output into black-and-white bitmaps, set bits being ink. Fonts are
// found by fontconfig (the names of the boards' desktop go through the font
// aliases first) and each glyph is rendered by FreeType without
// anti-aliasing. Painters that smooth text afterwards ask for their multiple
// of the final height.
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
