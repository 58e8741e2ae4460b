#pragma once

#include <cstdint>
#include <string>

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

// Each output pixel covers a 2 x 2 block; its level is the number of set bits
// (5 levels, or their inverse). colour is 0x00RRGGBB; the level is blended
// over the image's pixel as alpha.
void DrawGray2Glyph(TImg& image, const TMonoBitmap& bitmap, uint32_t colour, int x, int y,
                    int width, int height, bool inverted);

// One line of UTF-8 text over the image in 0x00RRGGBB colour, top-left, or
// centred horizontally; fontHeight is in pixels of twice the image's size.
void DrawCaptionText(TImg& image, const std::string& text, int fontHeight, uint32_t colour, bool centred);
