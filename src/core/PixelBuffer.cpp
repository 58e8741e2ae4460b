#include "core/PixelBuffer.h"

#include <utility>

#include "core/Img.h"

bool ReplacePixelBuffer(TImg& image, int32_t width, int32_t height) {
  TImg fresh(width, height);
  std::swap(image.Pixels, fresh.Pixels);
  image.Width = fresh.Width;
  image.Height = fresh.Height;
  return image.HasPixels();
}
