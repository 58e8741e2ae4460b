#pragma once

#include <cstdint>

// Largest picture a file or stream reader will allocate for. Sizes above it
// are taken as damage, whatever the header claims.
constexpr int64_t kMaxDecodedPixels = 100000000;

// The largest side of a picture that becomes a board or a part when it is
// opened or pasted.
constexpr int kMaxPictureSide = 8192;

// True when width x height is a picture a reader may allocate for.
inline bool IsSanePictureSize(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= 65535 * 16 && height <= 65535 * 16 &&
         width * height <= kMaxDecodedPixels;
}
