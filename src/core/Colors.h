#pragma once

#include <cstdint>

// The program's colour encodings:
//   colour value  red in bits 0-7, green 8-15, blue 16-23; when bits 24-31 are
//                 all set, bits 0-23 number a system colour instead
//   RGB value     0x00RRGGBB (blue in bits 0-7)
//   packed HSV    value 0-255 in bits 0-7, saturation 0-255 in bits 8-15,
//                 hue in tenths of a degree 0-3599 in bits 16-31

// previousHsv is kept whole when it already converts to rgb, so that a colour
// chosen as HSV keeps its hue and saturation when converted to RGB and back;
// greys and black take the missing hue and saturation from it.
uint32_t RgbToHsv(uint32_t rgb, uint32_t previousHsv);
// The conversion alone: greys and black take the missing hue and saturation
// from previousHsv, which is not otherwise kept.
uint32_t RgbToHsvFilling(uint32_t rgb, uint32_t previousHsv);
// Hues of 3600 and above are taken round the circle (modulo 3600).
uint32_t HsvToRgb(uint32_t hsv);

// Exchanges bits 0-7 and 16-23 and clears bits 24-31: colour value <-> RGB value.
uint32_t SwapRedBlue(uint32_t value);
// A colour value as an RGB value, system colours looked up in the program's own
// light-theme table (unknown system colours give black).
uint32_t ColorToRgb(uint32_t colour);

// The 256 colour samples of the colour dialogs, as colour values: the 8 pure
// colours, then cubes of 3, 4 and 5 levels per channel, then 32 greys from 0 to
// 248. Indexes outside 0-255 give black.
uint32_t PaletteIndexToRgb(int index);

// The item that the nine-item colour boxes of the editors select for an RGB
// value: 0-7 for the pure colours (bit 0 red, bit 1 green, bit 2 blue: black,
// red, green, yellow, blue, magenta, cyan, white), 8 for any other colour.
int BasicColorItemIndex(uint32_t rgb);
