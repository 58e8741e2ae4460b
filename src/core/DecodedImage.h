#pragma once

#include <cstdint>
#include <vector>

// Largest picture a file or stream reader will allocate for. Sizes above it
// are taken as damage, whatever the header claims.
constexpr int64_t kMaxDecodedPixels = 100000000;

// Pixels decoded from a file format, 0xAARRGGBB, rows from the top.
struct TDecodedImage {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;
  // The decoder met bytes it could not use and filled in what it could (a
  // JPEG with corrupt or missing data): the pixels are not all the picture's.
  bool Incomplete = false;
};

// True when width x height is a picture a reader may allocate for.
inline bool IsSanePictureSize(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= 65535 * 16 && height <= 65535 * 16 &&
         width * height <= kMaxDecodedPixels;
}
