#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/MonoBitmap.h"

class TImg;

// Anti-aliased text from black-and-white glyph bitmaps drawn at a multiple of
// the final size. Coordinates are pixel indices from the image's top-left
// pixel. Output pixels the bitmap does not fully cover are not drawn.

// Each output pixel covers a 4 x 4 block; its level is the number of clear
// bits (17 levels, or their inverse). colour is a colour value (red in the low
// byte, system colours allowed). The pixel is ORed into the image, which is
// normally blank. vertical turns the glyph a quarter turn clockwise.
void DrawGray4Glyph(TImg& image, const TMonoBitmap& bitmap, uint32_t colour, int x, int y,
                    int width, int height, bool vertical, bool inverted);

// The two halves of DrawGray4Glyph, so that a glyph drawn many times is
// reduced once: the alpha of each output pixel of the bitmap's first width x
// height blocks (glyph rows, 0 where nothing is drawn), and the drawing of
// those levels as DrawGray4Glyph draws the bitmap they came from.
struct TGray4Levels {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Alpha;
  // The columns [From, To) of each row that hold a level above 0.
  std::vector<int> From, To;
};
void ReduceGray4Glyph(const TMonoBitmap& bitmap, int width, int height, bool inverted, TGray4Levels& levels);
void DrawGray4Levels(TImg& image, const TGray4Levels& levels, uint32_t colour, int x, int y, bool vertical);

// Each output pixel covers a 2 x 2 block; its level is the number of set bits
// (5 levels, or their inverse). colour is 0x00RRGGBB; the level is blended
// over the image's pixel as alpha.
void DrawGray2Glyph(TImg& image, const TMonoBitmap& bitmap, uint32_t colour, int x, int y,
                    int width, int height, bool inverted);

// One line of UTF-8 text over the image in 0x00RRGGBB colour, top-left, or
// centred horizontally; fontHeight is in pixels of twice the image's size.
void DrawCaptionText(TImg& image, const std::string& text, int fontHeight, uint32_t colour, bool centred);
