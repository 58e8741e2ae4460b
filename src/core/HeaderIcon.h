#pragma once

#include <cstdint>
#include <span>

class TImg;

// The 2176-byte body of the 32 x 32, 256-colour icon that heads every board
// file: 256 colour-table entries (blue, green, red, 0), one index a pixel with
// rows from the bottom up, then the transparency mask (4 bytes a row, bottom
// up, bit 0x80 >> (x mod 8) set for a transparent pixel). The colour table
// starts with the 5 x 5 x 5 cube of levels 0, 64, 128, 192, 255; the picture's
// own colours follow, the closest ones given up first when they do not fit.
// False (output untouched) unless the image is 32 x 32 with pixels.
bool MakeHeaderIconBits(const TImg& image, std::span<uint8_t, 2176> output);
