#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/DecodedImage.h"

// Windows bitmap and icon files, our own reader and writer.

// Reads an uncompressed BMP file (1, 4, 8, 16, 24 or 32 bits a pixel; bit
// fields for 16 and 32). The fourth byte of each pixel is what a 32-bit file
// stores there, 0 for the smaller depths. False for anything else, and for
// counts or sizes that the bytes present cannot hold.
bool DecodeBmp(const uint8_t* data, size_t size, TDecodedImage& out);

// A 32-bit bottom-up BMP file; the fourth byte of each pixel is its alpha.
std::vector<uint8_t> EncodeBmp(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride);
// A 24-bit bottom-up BMP file of the pixels' red, green and blue (rows padded
// to four bytes), as every viewer reads it. stride counts pixels.
std::vector<uint8_t> EncodeBmp24(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride);

// Reads the largest picture of an ICO file (bitmap or PNG entries; of the
// most colours among equals; the next that reads when it is damaged); pixels
// under a set bit of the icon's mask get alpha 0, the others the picture's
// own alpha in 32-bit entries and 255 in the smaller depths and in 32-bit
// entries whose alpha is 0 throughout.
bool DecodeIco(const uint8_t* data, size_t size, TDecodedImage& out);

// An ICO file holding the 32 x 32, 256-colour icon whose body (colour table,
// pixel rows and mask) MakeHeaderIconBits made.
std::vector<uint8_t> MakeIconFile(std::span<const uint8_t, 2176> iconBits);
