#pragma once

#include <cstdint>
#include <vector>

#include "platform/PictureLimit.h"

// Pixels decoded from a file format, 0xAARRGGBB, rows from the top.
struct TDecodedImage {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;
  // The decoder met bytes it could not use and filled in what it could (a
  // JPEG with corrupt or missing data): the pixels are not all the picture's.
  bool Incomplete = false;
};
