// PNG and JPEG files dropped on the board; a JPEG photo is decoded straight
// into its image and turned by its Exif orientation, as files placed are.
#include <cstddef>
#include <cstdint>

#include "core/Img.h"
#include "core/ImgFiles.h"
#include "core/Jpeg.h"
#include "core/PixelBuffer.h"
#include "core/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDecodedImage image;
  DecodePng(data, size, image);
  DecodeJpeg(data, size, image);
  TImg photo(1, 1);
  TJpegInfo info;
  const TJpegTarget intoPhoto = [&photo](int32_t width, int32_t height) -> uint32_t* {
    return ReusePixelBuffer(photo, width, height) ? photo.Pixels : nullptr;
  };
  // The second time into the buffer the first one left, as serial pictures
  // are read.
  for (int pass = 0; pass < 2; ++pass)
    if (DecodeJpegInto(data, size, intoPhoto, info)) OrientImage(photo, info.Orientation);
  return 0;
}
