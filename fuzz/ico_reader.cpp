// Icon files opened or dropped on the board: whatever the bytes, a picture
// read has a sane size and its pixels, and one not read leaves the picture
// as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/DecodedImage.h"
#include "core/Img.h"
#include "storage/IcoReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TImg image(1, 1);
  image.Fill(0xFF123456u);
  if (ReadIcoBytes(data, size, image)) {
    if (!image.HasPixels() || !IsSanePictureSize(image.Width, image.Height)) std::abort();
  } else if (image.Width != 1 || image.Pixels[0] != 0xFF123456u) {
    std::abort();
  }
  return 0;
}
