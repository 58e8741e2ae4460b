/*
 * Loads BMP, JPEG and PNG files into a TImg and saves it as PNG or JPEG. Each load reads the whole
 * file (at most 1 GiB), decodes it into a TDecodedImage, then sizes the image and copies the
 * pixels in. The one exception is an unscaled JPEG, which is decoded straight into the image's
 * buffer. A companion mask file, named by MaskFileName, supplies alpha from its low byte when its
 * size matches. JPEG loads then turn the picture upright from its orientation tag.
 */
#include "core/ImgFiles.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/Bmp.h"
#include "core/Img.h"
#include "core/Jpeg.h"
#include "core/PixelBuffer.h"
#include "core/Png.h"
#include "platform/SafeFile.h"

namespace {

// Larger files are not pictures this program can hold.
constexpr int64_t kMaxFileBytes = int64_t{1} << 30;

using TDecoder = bool (*)(const uint8_t*, size_t, TDecodedImage&);

// The decoder runs only when the read succeeded, so it never sees a partial buffer.
bool DecodeFile(const std::string& fileName, TDecoder decode, TDecodedImage& out) {
  std::vector<uint8_t> bytes;
  return ReadWholeFile(fileName, bytes, kMaxFileBytes) && decode(bytes.data(), bytes.size(), out);
}

// Takes the picture's size with Bounds (0, 0, Width, Height); false when the
// buffer could not be had.
bool TakeSize(TImg& image, const TDecodedImage& picture) {
  if (!ReplacePixelBuffer(image, picture.Width, picture.Height)) return false;
  image.Bounds = image.Area = TRect{0, 0, picture.Width, picture.Height};
  return true;
}

void CopyPixels(TImg& image, const TDecodedImage& picture) {
  // Copies as many pixels as the picture holds, so callers must first make the image exactly the
  // picture's size, through SameSize or TakeSize.
  std::memcpy(image.Pixels, picture.Pixels.data(), picture.Pixels.size() * sizeof(uint32_t));
}

// The mask pixel's lowest byte becomes the alpha byte and the colour is kept: a mask pixel of
// 0x00123480 gives alpha 0x80. The mask must match the image's size.
void SetAlphaFromBlue(TImg& image, const TDecodedImage& mask) {
  const size_t count = static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height);
  for (size_t i = 0; i < count; ++i)
    image.Pixels[i] = (image.Pixels[i] & 0x00FFFFFFu) | (mask.Pixels[i] & 0xFFu) << 24;
}

bool SameSize(const TImg& image, const TDecodedImage& picture) {
  return picture.Width == image.Width && picture.Height == image.Height;
}

}  // namespace

std::string MaskFileName(const std::string& fileName) {
  const size_t slash = fileName.rfind('/');
  const size_t dot = fileName.rfind('.');
  // Only a dot after the last '/' starts an extension: "a.b/photo" gives "a.b/photo_M", and
  // "a/photo.jpg" gives "a/photo_M.jpg".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName + "_M";
  return fileName.substr(0, dot) + "_M" + fileName.substr(dot);
}

bool LoadBitmapFileWithMask(TImg& image, const std::string& fileName, bool matchSize) {
  TDecodedImage picture;
  if (!DecodeFile(fileName, DecodeBmp, picture)) return false;
  if (matchSize) {
    // Checked before anything is written, so a mismatch leaves the image untouched.
    if (!SameSize(image, picture) || !image.HasPixels()) return false;
  } else if (!TakeSize(image, picture)) {
    return false;
  }
  CopyPixels(image, picture);
  const std::string maskName = MaskFileName(fileName);
  if (!FileExists(maskName)) {
    const size_t count = picture.Pixels.size();
    for (size_t i = 0; i < count; ++i) image.Pixels[i] |= 0xFF000000u;
    return true;
  }
  // A mask of another size (or one that is not a bitmap) is ignored: the
  // fourth bytes of the picture stay its alpha.
  TDecodedImage mask;
  // A mask that fails to decode is ignored here and the load still answers true, unlike the JPEG
  // loader.
  if (DecodeFile(maskName, DecodeBmp, mask) && SameSize(image, mask)) SetAlphaFromBlue(image, mask);
  return true;
}

bool LoadJpegFileWithMask(TImg& image, const std::string& fileName, bool fit) {
  bool incomplete = false;
  return LoadJpegFileWithMask(image, fileName, fit, incomplete);
}

bool LoadJpegFileWithMask(TImg& image, const std::string& fileName, bool fit, bool& incomplete) {
  incomplete = false;
  if (fit) {
    TDecodedImage picture;
    if (!DecodeFile(fileName, DecodeJpeg, picture)) return false;
    incomplete = picture.Incomplete;
    // An image without pixels is left as it was, but the decode still ran and incomplete is still
    // reported.
    if (!image.HasPixels()) return true;
    for (int32_t y = 0; y < image.Height; ++y) {
      // Nearest neighbour by truncation: a picture 100 high fit into 40 rows maps row 39 to 3900 /
      // 40 = 97. This stays below picture.Height.
      const int64_t sy = int64_t{picture.Height} * y / image.Height;
      const uint32_t* src = picture.Pixels.data() + sy * picture.Width;
      uint32_t* dst = image.Pixels + int64_t{y} * image.Width;
      for (int32_t x = 0; x < image.Width; ++x) dst[x] = src[int64_t{picture.Width} * x / image.Width];
    }
    return true;
  }
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(fileName, bytes, kMaxFileBytes)) return false;
  // Straight into the image: no second picture-sized buffer. The decoder
  // writes every pixel of a picture it reads whole (a damaged one with grey
  // blocks), so the buffer is not cleared first, and one of this size is
  // read into again.
  const TJpegTarget intoImage = [&image](int32_t width, int32_t height) -> uint32_t* {
    if (!ReusePixelBuffer(image, width, height)) return nullptr;
    image.Bounds = image.Area = TRect{0, 0, width, height};
    return image.Pixels;
  };
  TJpegInfo info;
  if (!DecodeJpegInto(bytes.data(), bytes.size(), intoImage, info)) return false;
  incomplete = info.Incomplete;
  // Frees the file's bytes before the mask is decoded, so both are never held at once.
  bytes = {};
  const std::string maskName = MaskFileName(fileName);
  // True when there is no mask file, so only a mask that exists but fails to decode makes the
  // result false.
  bool maskRead = true;
  if (FileExists(maskName)) {
    TDecodedImage mask;
    maskRead = DecodeFile(maskName, DecodeJpeg, mask);
    if (maskRead && SameSize(image, mask)) SetAlphaFromBlue(image, mask);
  }
  // A photo shows the way the camera was held.
  return OrientImage(image, info.Orientation) && maskRead;
}

bool OrientImage(TImg& image, int orientation) {
  if (orientation < 2 || orientation > 8 || !image.HasPixels()) return true;
  const int32_t w = image.Width, h = image.Height;
  std::vector<uint32_t> stored;
  try {
    // The copy is the source for every move, so orientations 2 to 4 can write back into the same
    // buffer without reading pixels already overwritten.
    stored.assign(image.Pixels, image.Pixels + static_cast<size_t>(w) * static_cast<size_t>(h));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const bool turned = orientation >= 5;
  const int32_t nw = turned ? h : w, nh = turned ? w : h;
  // Only orientations 5 to 8 swap width and height and need a new buffer. If that buffer cannot be
  // had, the image is left unchanged.
  if (turned && !ReplacePixelBuffer(image, nw, nh)) return false;
  image.Bounds = image.Area = TRect{0, 0, nw, nh};
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      int32_t dx = x, dy = y;
      switch (orientation) {
        case 2: dx = w - 1 - x; break;
        case 3: dx = w - 1 - x, dy = h - 1 - y; break;
        case 4: dy = h - 1 - y; break;
        case 5: dx = y, dy = x; break;
        // (x, y) goes to (h - 1 - y, x), a quarter turn clockwise. With w = 4 and h = 3, the
        // top-left pixel lands at column 2 of row 0 in the new 3-wide image.
        case 6: dx = h - 1 - y, dy = x; break;
        case 7: dx = h - 1 - y, dy = w - 1 - x; break;
        default: dx = y, dy = w - 1 - x; break;
      }
      image.Pixels[static_cast<size_t>(dy) * nw + dx] = stored[static_cast<size_t>(y) * w + x];
    }
  }
  return true;
}

bool LoadPngFile(TImg& image, const std::string& fileName) {
  TDecodedImage picture;
  if (!DecodeFile(fileName, DecodePng, picture)) return false;
  image.ResizeCanvas(picture.Width, picture.Height);
  // The result of ResizeCanvas is checked here, through HasPixels and SameSize, before the copy
  // depends on it.
  if (!image.HasPixels() || !SameSize(image, picture)) return false;
  CopyPixels(image, picture);
  return true;
}

bool SavePngFile(const TImg& image, const std::string& fileName, bool withAlpha) {
  std::vector<uint8_t> bytes;
  // The row stride passed to the encoder is the width, so the pixels are taken as packed rows.
  return image.HasPixels() && EncodePng(image.Pixels, image.Width, image.Height, image.Width, withAlpha, bytes) &&
         WriteFileSafely(fileName, bytes);
}

bool SaveImageAsJpegFile(const TImg& image, const std::string& fileName, int quality) {
  std::vector<uint8_t> bytes;
  return image.HasPixels() &&
         EncodeJpeg(image.Pixels, image.Width, image.Height, image.Width, quality < 0 ? 100 : quality, bytes) &&
         WriteFileSafely(fileName, bytes);
}
