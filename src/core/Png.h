#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/DecodedImage.h"

// PNG coding over libpng. Decoded alpha: the alpha channel when there is one;
// for a palette picture the bytes of its last "tRNS" chunk (255 past them);
// for other pictures with a transparent colour 0 where a pixel equals it;
// 255 everywhere otherwise.
bool DecodePng(const uint8_t* data, size_t size, TDecodedImage& out);

// 8-bit RGB, or RGBA with withAlpha; rows `stride` pixels apart.
bool EncodePng(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, bool withAlpha,
               std::vector<uint8_t>& out);
