// BMP files dropped on the board.
#include <cstddef>
#include <cstdint>

#include "core/Bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDecodedImage image;
  DecodeBmp(data, size, image);
  return 0;
}
