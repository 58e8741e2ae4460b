#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/DecodedImage.h"

// The program's own pictures (cursors, share icons) read from the assets
// folder. A picture must be a PNG of exactly the size asked; its header is
// checked before anything is decoded, so a damaged or replaced file never
// makes the reader allocate for a picture of another size.
bool DecodeArtPicture(const uint8_t* data, size_t size, int32_t width, int32_t height, TDecodedImage& out);
bool LoadArtPicture(const std::string& path, int32_t width, int32_t height, TDecodedImage& out);
