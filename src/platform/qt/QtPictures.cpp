/*
 * Moves pixels between TImg pictures and QImage. Both hold 32-bit ARGB pixels, Width to a row, so
 * each conversion is a copy. SizePicture makes sure the buffer exists before CopyIntoPicture
 * copies rows into it.
 */
#include "platform/qt/QtPictures.h"

#include <cstring>

#include "core/DecodedImage.h"
#include "core/Img.h"

QImage QImageOfPicture(const TImg& picture) {
  if (!picture.HasPixels() || picture.Width <= 0 || picture.Height <= 0) return {};
  // A picture's pixels are the layout QImage::Format_ARGB32 expects.
  return QImage(reinterpret_cast<const uchar*>(picture.Pixels), picture.Width, picture.Height,
                static_cast<qsizetype>(picture.Width) * 4, QImage::Format_ARGB32)
      .copy();
}

bool SizePicture(TImg& picture, int width, int height) {
  if (!IsSanePictureSize(width, height)) return false;
  // The buffer is reallocated only when the size differs or there are no pixels yet.
  if (picture.Width != width || picture.Height != height || !picture.HasPixels())
    picture.ResizeCanvas(width, height);
  // Checked again after the resize, so a failed allocation returns false.
  return picture.HasPixels() && picture.Width == width && picture.Height == height;
}

bool CopyIntoPicture(const QImage& image, TImg& picture) {
  if (image.isNull() || !SizePicture(picture, image.width(), image.height())) return false;
  // Any source format is first converted to the picture's ARGB32 layout.
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  const size_t rowBytes = static_cast<size_t>(pixels.width()) * 4;
  for (int y = 0; y < pixels.height(); ++y)
    std::memcpy(picture.Pixels + static_cast<int64_t>(y) * picture.Width, pixels.constScanLine(y), rowBytes);
  return true;
}
