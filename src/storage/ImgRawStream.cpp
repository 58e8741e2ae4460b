#include "storage/ImgRawStream.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <vector>

#include "core/PixelBuffer.h"
#include "core/UntouchedPages.h"
#include "storage/VFile.h"

// Pixels are moved between the stream and the buffer as they lie in memory:
// 0xAARRGGBB little-endian is the byte order B, G, R, A of the stream.
static_assert(std::endian::native == std::endian::little);

namespace {

// From this size on a picture's pixels may lie in pages nobody touched (the
// heap maps such blocks fresh), which are worth asking about before reading.
// A picture's pixels are always the heap's, never a file's mapping.
constexpr int64_t kUntouchedFrom = 256 * 1024;

// Bytes of the whole area's pixels, or -1 when they would not fit a stream
// (with room for the pad byte).
int64_t AreaBytes(const TRect& area) {
  if (area.IsEmpty()) return -1;
  const int64_t bytes = int64_t{area.Width()} * area.Height() * 4;
  return bytes < INT32_MAX ? bytes : -1;
}

uint32_t ReadOneColour(TVFile* file) {
  uint8_t bytes[4] = {};
  file->Seek(0);
  file->Read(bytes, 4);
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

void FillCommon(TImg& image, const TRect& common, uint32_t colour) {
  for (int32_t y = common.top; y < common.bottom; ++y) {
    uint32_t* row = image.Pixels + int64_t{y - image.Bounds.top} * image.Width + (common.left - image.Bounds.left);
    std::fill(row, row + common.Width(), colour);
  }
}

int32_t RowOffset(const TRect& area, int32_t left, int32_t y) {
  return static_cast<int32_t>((int64_t{left - area.left} + int64_t{y - area.top} * area.Width()) * 4);
}

void ReadCommonRows(TImg& image, TVFile* file, const TRect& area, const TRect& common) {
  if (image.Bounds == area) {
    file->Seek(0);
    file->Read(image.Pixels, static_cast<int32_t>(AreaBytes(area)));
    return;
  }
  for (int32_t y = common.top; y < common.bottom; ++y) {
    file->Seek(RowOffset(area, common.left, y));
    file->Read(image.Pixels + int64_t{y - image.Bounds.top} * image.Width + (common.left - image.Bounds.left),
               common.Width() * 4);
  }
}

// The common rows, or an empty rectangle when nothing can be moved.
TRect Common(const TImg& image, const TRect& area) {
  if (!image.HasPixels() || AreaBytes(area) < 0) return {};
  const TRect common = IntersectRects(image.Bounds, area);
  return common.IsEmpty() ? TRect{} : common;
}

void ZeroFill(TVFile* file, int64_t from, int64_t to) {
  std::vector<uint8_t> zeros(static_cast<size_t>(std::min<int64_t>(to - from, 65536)), 0);
  file->Seek(static_cast<int32_t>(from));
  while (from < to) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(to - from, 65536));
    file->Write(zeros.data(), n);
    from += n;
  }
}

// The image's pixels from the stream; cleared tells that they are all 0
// already, which saves writing the transparent ones.
void TakeRawStream(TImg& image, TVFile* file, const TRect& area, bool cleared) {
  image.Area = area;
  image.RawStream = file;
  const TRect common = Common(image, area);
  if (!cleared && image.HasPixels() && common != image.Bounds)
    std::fill_n(image.Pixels, int64_t{image.Width} * image.Height, 0u);
  if (common.IsEmpty()) return;
  if (file->Size() > 4) {
    ReadCommonRows(image, file, area, common);
  } else if (const uint32_t colour = ReadOneColour(file); colour != 0 || !cleared) {
    FillCommon(image, common, colour);
  }
}

}  // namespace

TImg ImgFromRawStream(TVFile* file, const TRect& area, const TRect& bounds) {
  TImg image(bounds);
  TakeRawStream(image, file, area, true);
  return image;
}

void ReadRawStreamOver(TImg& image, TVFile* file, const TRect& area) { TakeRawStream(image, file, area, false); }

void ReadRawArea(TImg& image, TVFile* file, const TRect& area) {
  image.RawStream = file;
  image.Area = area;
  image.Quality = 0;
  const TRect common = Common(image, area);
  if (common.IsEmpty()) return;
  if (file->Size() <= 5)
    FillCommon(image, common, ReadOneColour(file));
  else
    ReadCommonRows(image, file, area, common);
}

void LoadRawArea(TImg& image, TVFile* file, const TRect& area, const TRect& bounds) {
  image.RawStream = file;
  if (bounds.IsEmpty()) {
    ReplacePixelBuffer(image, 0, 0);
    image.Bounds = TRect{};
  } else {
    if (bounds.Width() != image.Width || bounds.Height() != image.Height || !image.HasPixels())
      ReplacePixelBuffer(image, bounds.Width(), bounds.Height());
    image.Bounds = bounds;
  }
  image.Area = area;
  ReadRawArea(image, file, area);
}

void WriteRawArea(TImg& image, TVFile* file, bool pad) {
  image.RawStream = file;
  const TRect& area = image.Area;
  const TRect common = Common(image, area);
  if (common.IsEmpty()) return;
  const int64_t areaBytes = AreaBytes(area);
  if (image.Bounds == area) {
    file->Seek(0);
    // A picture nobody drew on (the blank picture of a part turned into an
    // image) is zeros, mostly in pages never touched: they are written as
    // zeros, without a page fault each to read them and without storing them.
    if (areaBytes >= kUntouchedFrom && AnonymousBytesAreZero(image.Pixels, static_cast<size_t>(areaBytes)))
      file->Write(nullptr, static_cast<int32_t>(areaBytes));
    else
      file->Write(image.Pixels, static_cast<int32_t>(areaBytes));
  } else {
    if (file->Size() == 4) {
      const uint32_t colour = ReadOneColour(file);
      const std::vector<uint32_t> row(static_cast<size_t>(area.Width()), colour);
      file->Seek(0);
      for (int32_t y = 0; y < area.Height(); ++y) file->Write(row.data(), area.Width() * 4);
    }
    for (int32_t y = common.top; y < common.bottom; ++y) {
      file->Seek(RowOffset(area, common.left, y));
      file->Write(image.Pixels + int64_t{y - image.Bounds.top} * image.Width + (common.left - image.Bounds.left),
                  common.Width() * 4);
    }
  }
  const int64_t size = file->Size();
  if (size > areaBytes)
    file->SetSize(static_cast<int32_t>(areaBytes));
  else if (size < areaBytes)
    ZeroFill(file, size, areaBytes);
  if (pad) {
    const uint8_t zero = 0;
    file->Seek(static_cast<int32_t>(areaBytes));
    file->Write(&zero, 1);
  }
}
