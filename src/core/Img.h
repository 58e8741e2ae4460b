#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/Rect.h"
#include "core/Sampling.h"

class TVFile;

// Asks for an image whose pixels are left as the memory had them.
struct TUnsetPixels {};
// Asks for a filled image the board keeps as the picture of its whole view.
struct TViewPicture {};

// How a new picture's memory starts: zeroed, or as it was for a caller that
// writes every pixel (the picture of the board's whole view too).
enum class TPixelStart { Cleared, Written, WrittenView };

// The raster image every painter draws into. Pixels are 0xAARRGGBB with
// straight (not premultiplied) alpha, row-major, top row first, followed by
// two spare rows that samplers may read past the last row. An image without a
// buffer (empty, or its allocation failed) stays valid and every operation on
// it does nothing.
class TImg {
 public:
  int32_t Width = 0;
  int32_t Height = 0;
  uint32_t* Pixels = nullptr;  // owned; Width * (Height + 2) values
  TRect Bounds;                // where the pixels lie in the image's coordinates
  TRect Area;                  // the whole picture kept in the raw stream
  TVFile* RawStream = nullptr; // not owned, never closed here
  int32_t Quality = 0;         // JPEG quality of the compact form

  // Blank image centred on the origin: Bounds.left = -(width / 2).
  TImg(int32_t width, int32_t height);
  // Nearest-neighbour copy of source at the new size.
  TImg(int32_t width, int32_t height, const TImg& source);
  // Blank image whose Bounds and Area are rect.
  explicit TImg(const TRect& rect);
  // Image whose Bounds and Area are rect with every pixel value: the memory
  // is written once instead of cleared and then filled.
  TImg(const TRect& rect, uint32_t value);
  // The same for a picture of the board's whole view (the picture drawn and
  // the one the window shows): made once and then kept, its memory is laid
  // out so that its first writing is not held up a page at a time.
  TImg(const TRect& rect, uint32_t value, TViewPicture);
  // Image whose Bounds and Area are rect and whose pixels are not set, for a
  // caller that writes every one before any is read; the spare rows read as
  // nothing.
  TImg(const TRect& rect, TUnsetPixels);
  TImg(const TRect& rect, TUnsetPixels, TViewPicture);
  TImg(const TImg& other);
  TImg& operator=(const TImg&) = delete;
  ~TImg();

  bool HasPixels() const { return Pixels != nullptr; }

  // Every pixel of the picture (not the spare rows) := value.
  void Fill(uint32_t value);
  // The spare rows read as nothing, as in a cleared picture.
  void ClearSpareRows();

  // Changes the canvas size, keeping the old picture centred (cropped or
  // padded with transparent pixels). A size of zero or less empties it.
  void ResizeCanvas(int32_t width, int32_t height);

  // Over compositing; rect is in the destination's coordinates and its
  // top-left corner receives this image's top-left pixel.
  void DrawTo(TImg& destination, const TRect& rect, int opacity) const;
  // As DrawTo, reading from pixel index start with this image's row stride.
  void DrawPartTo(TImg& destination, const TRect& rect, int opacity, int64_t start) const;
  // Repeats this image over rect, anchored at its top-left corner.
  void TileTo(TImg& destination, const TRect& rect) const;
  // Composites source with its centre at (cx, cy) of this image.
  void DrawCentredOver(int32_t cx, int32_t cy, const TImg& source);
  // Tints the visible pixels of rect with a 0xAARRGGBB colour.
  void BlendRect(const TRect& rect, uint32_t colour, int opacity);

  // Alpha-weighted bilinear sample at (x, y) in 1/1024 pixel from the
  // picture's top-left corner; 0 outside.
  uint32_t SampleBilinear(int32_t x, int32_t y) const;
  // 0 unless -1024 <= x <= Width * 1024 and -1024 <= y <= Height * 1024.
  uint32_t SampleBilinearClamped(int32_t x, int32_t y) const;

  // Draws this image into rect of destination through transform, six doubles
  // m0, m1, tx, m2, m3, ty mapping a destination point to a source point
  // (x = m0 X + m1 Y + tx, y = m2 X + m3 Y + ty); ox and oy add to tx and ty.
  void DrawTransformedTo(TImg& destination, const TRect& rect,
                         std::span<const double, 6> transform, int opacity,
                         double ox, double oy, TSampling sampling = TSampling::Smooth) const;

  // Replaces the picture by a bilinear resampling of the new size.
  void Rescale(int32_t width, int32_t height);

 private:
  // Leaves Pixels null (after reporting once) when memory cannot be had.
  // Uncleared memory is only asked for by a caller that writes every pixel.
  TImg(const TRect& rect, uint32_t value, TPixelStart start);
  void Allocate(int32_t width, int32_t height, TPixelStart start = TPixelStart::Cleared);
  void AllocateRect(const TRect& rect, TPixelStart start);
  bool AllocationFailed = false;
};

void FillImageRect(TImg& image, const TRect& rect, uint32_t value);
void FillImageDiamond(TImg& image, const TRect& rect, uint32_t value);
void DrawImageRectFrame(TImg& image, const TRect& rect, uint32_t value);
// rect is inclusive here: its right column and bottom row are filled too.
void FillImageEllipse(TImg& image, const TRect& rect, uint32_t value);

// Smallest rectangle holding every visible pixel; (0, bottom, 0, bottom) of
// Bounds when there is none.
TRect GetOpaqueBounds(const TImg& image);
bool IsImageTransparent(const TImg& image);
// The pixel at (x, y) of the image's coordinates and its index in Pixels;
// 0 and index -1 outside Bounds or without a buffer.
uint32_t GetImagePixel(const TImg& image, int32_t x, int32_t y, int64_t* index = nullptr);

void DrawImageTransformed(const TImg& source, TImg& destination, const TRect& rect,
                          std::span<const double, 6> transform, int opacity,
                          double ox, double oy, TSampling sampling = TSampling::Smooth);
// Box reduction: each destination pixel is the rounded average of the source
// pixels that fall on it. The destination is at most as large as the source.
void DownscaleAverageTo(const TImg& source, TImg& destination);

// Pixel buffers come from a replaceable allocator so that tests can make it
// fail. It must return memory that std::free releases, zeroed when start is
// Cleared, or null.
using TPixelAllocator = void* (*)(size_t bytes, TPixelStart start);
// Installs allocator (null restores the default) and returns the previous one.
TPixelAllocator SetPixelAllocator(TPixelAllocator allocator);

// Called once when a pixel allocation fails, before the single retry; the main
// window installs its memory-cache release here.
using TMemoryReleaser = void (*)();
TMemoryReleaser SetMemoryReleaser(TMemoryReleaser releaser);
