// PNG and JPEG files dropped on the board.
#include <cstddef>
#include <cstdint>

#include "core/Jpeg.h"
#include "core/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDecodedImage image;
  DecodePng(data, size, image);
  DecodeJpeg(data, size, image);
  return 0;
}
