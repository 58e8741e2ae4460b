#include "core/PixelBuffer.h"

#include <cstring>
#include <utility>

#include "core/DecodedImage.h"
#include "core/Img.h"

namespace {

// The image takes fresh's buffer and size; its old buffer goes with fresh.
bool TakeBuffer(TImg& image, TImg&& fresh) {
  std::swap(image.Pixels, fresh.Pixels);
  image.Width = fresh.Width;
  image.Height = fresh.Height;
  return image.HasPixels();
}

}  // namespace

bool ReplacePixelBuffer(TImg& image, int32_t width, int32_t height) { return TakeBuffer(image, TImg(width, height)); }

bool ReusePixelBuffer(TImg& image, int32_t width, int32_t height) {
  if (image.HasPixels() && image.Width == width && image.Height == height) {
    image.ClearSpareRows();
    return true;
  }
  return TakeBuffer(image, TImg(TRect{0, 0, width, height}, TUnsetPixels{}));
}

bool TakeDecodedPicture(TImg& image, const TDecodedImage& picture) {
  const size_t count = static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height);
  if (picture.Width <= 0 || picture.Height <= 0 || picture.Pixels.size() != count) return false;
  TImg fresh(0, 0);
  if (!ReplacePixelBuffer(fresh, picture.Width, picture.Height)) return false;
  std::memcpy(fresh.Pixels, picture.Pixels.data(), count * sizeof(uint32_t));
  // The old buffer goes with fresh; the new one is not copied again.
  std::swap(image.Pixels, fresh.Pixels);
  image.Width = picture.Width;
  image.Height = picture.Height;
  image.Bounds = image.Area = TRect{0, 0, picture.Width, picture.Height};
  image.Quality = 0;
  return true;
}
