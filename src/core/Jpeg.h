#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/DecodedImage.h"

// JPEG coding over libjpeg-turbo: baseline, 24-bit colour, accurate integer
// DCT, no smoothing. Errors of the library come back as false; it never
// ends the process.

// Encodes width x height pixels (0xAARRGGBB, rows `stride` pixels apart) at
// quality 0-100. A picture 1 pixel wide or high is widened to 2 (the extra
// column or row repeats the last one). Alpha is not stored.
bool EncodeJpeg(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int quality,
                std::vector<uint8_t>& out);
// The same, handing each of the picture's rows in order to eachRow just
// before the coder reads it, so that other work on the row finds it at hand.
bool EncodeJpeg(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int quality,
                std::vector<uint8_t>& out, const std::function<void(const uint32_t* row)>& eachRow);

// Decodes into opaque pixels (alpha 255). False for data the decoder cannot
// go on with and for pictures that are empty or larger than
// kMaxDecodedPixels; data it could go past (corrupt entropy data, a cut end)
// decode with Incomplete set.
// CMYK and YCCK pictures are turned into colours.
bool DecodeJpeg(const uint8_t* data, size_t size, TDecodedImage& out);

// What the decoder found besides the pixels: the Exif orientation (1
// upright, 2-8 the Exif turns and mirrorings; not applied) and whether data
// were missing or corrupt.
struct TJpegInfo {
  int Orientation = 1;
  bool Incomplete = false;
};
// Hands out the buffer of width x height pixels the picture is decoded into,
// or null to refuse it.
using TJpegTarget = std::function<uint32_t*(int32_t width, int32_t height)>;
// As DecodeJpeg, straight into the caller's buffer. progress, when given, is
// called every few rows, between the library's calls: it may let the
// program's events run while a large picture decodes.
bool DecodeJpegInto(const uint8_t* data, size_t size, const TJpegTarget& target, TJpegInfo& info,
                    const std::function<void()>& progress = {});
