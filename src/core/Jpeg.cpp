#include "core/Jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// libjpeg reports errors by calling error_exit, which must not return; we
// jump back to the call that started the work. The functions that set the
// jump point keep only trivially destructible locals alive across it.
struct TJpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

[[noreturn]] void JumpOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<TJpegError*>(info->err)->Jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

constexpr uint64_t kMaxPixelsPerByte = 1024;

void InstallErrorManager(TJpegError& error) {
  jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JumpOnError;
  error.Manager.output_message = IgnoreMessage;
}

// The coded bytes go straight into the caller's vector. Room for a byte a
// pixel is reserved first: memory reserved and never written costs nothing,
// while a buffer that grows is copied and its fresh pages touched again at
// every step.
struct TVectorDestination {
  jpeg_destination_mgr Manager;  // first, so that libjpeg's pointer is ours
  std::vector<uint8_t>* Out = nullptr;
};

constexpr size_t kJpegChunk = size_t{64} << 10;
constexpr uint64_t kMaxReservedJpeg = uint64_t{64} << 20;

// The vector grown by at least a chunk, with libjpeg's window on what is new;
// false when memory cannot be had.
bool GrowDestination(TVectorDestination& destination) {
  std::vector<uint8_t>& out = *destination.Out;
  const size_t used = out.size();
  try {
    out.resize(used + std::max(kJpegChunk, used / 2));
  } catch (const std::bad_alloc&) {
    return false;
  }
  destination.Manager.next_output_byte = out.data() + used;
  destination.Manager.free_in_buffer = out.size() - used;
  return true;
}

void InitDestination(j_compress_ptr info) {
  if (!GrowDestination(*reinterpret_cast<TVectorDestination*>(info->dest))) ERREXIT(info, JERR_OUT_OF_MEMORY);
}

boolean EmptyDestination(j_compress_ptr info) {
  // libjpeg calls this with the whole window filled.
  if (!GrowDestination(*reinterpret_cast<TVectorDestination*>(info->dest))) ERREXIT(info, JERR_OUT_OF_MEMORY);
  return TRUE;
}

void TermDestination(j_compress_ptr info) {
  auto* destination = reinterpret_cast<TVectorDestination*>(info->dest);
  destination->Out->resize(destination->Out->size() - destination->Manager.free_in_buffer);
}

// Everything that lives across setjmp is a plain object owned by the caller.
struct TEncodeJob {
  jpeg_compress_struct Info;
  TJpegError Error;
  TVectorDestination Destination;
  uint32_t* Row = nullptr;  // widened row of a 1-pixel-wide picture
  const std::function<void(const uint32_t*)>* EachRow = nullptr;
};

bool RunEncode(TEncodeJob& job, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
               int quality) {
  jpeg_compress_struct& info = job.Info;
  info.err = &job.Error.Manager;
  InstallErrorManager(job.Error);
  if (setjmp(job.Error.Jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  job.Destination.Manager.init_destination = InitDestination;
  job.Destination.Manager.empty_output_buffer = EmptyDestination;
  job.Destination.Manager.term_destination = TermDestination;
  info.dest = &job.Destination.Manager;
  const int32_t outWidth = width < 2 ? 2 : width;
  const int32_t outHeight = height < 2 ? 2 : height;
  info.image_width = static_cast<JDIMENSION>(outWidth);
  info.image_height = static_cast<JDIMENSION>(outHeight);
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.dct_method = JDCT_ISLOW;
  info.smoothing_factor = 0;
  info.optimize_coding = FALSE;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const int32_t y = static_cast<int32_t>(info.next_scanline) < height
                          ? static_cast<int32_t>(info.next_scanline)
                          : height - 1;
    const uint32_t* source = pixels + static_cast<ptrdiff_t>(y) * stride;
    if (job.EachRow && static_cast<int32_t>(info.next_scanline) < height) (*job.EachRow)(source);
    if (job.Row) {
      job.Row[0] = job.Row[1] = source[0];
      source = job.Row;
    }
    JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(source));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

struct TDecodeJob {
  jpeg_decompress_struct Info;
  TJpegError Error;
  const std::function<void()>* Progress = nullptr;
};

// Rows decoded between two calls of a decode's progress handler.
constexpr JDIMENSION kProgressRows = 16;

constexpr int kExifOrientationTag = 0x0112;
constexpr int kTiffShort = 3;
constexpr size_t kExifHeader = 6;  // "Exif\0\0"
constexpr int kMaxOrientation = 8;

// The orientation tag of an Exif block (1, upright, when there is none or
// the block is damaged). Every offset is checked against the block.
int ExifOrientation(const uint8_t* data, size_t size) {
  if (size < kExifHeader + 8 || std::memcmp(data, "Exif\0\0", kExifHeader) != 0) return 1;
  const uint8_t* tiff = data + kExifHeader;
  const size_t length = size - kExifHeader;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  const auto u16 = [&](size_t at) {
    return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
  };
  const auto u32 = [&](size_t at) {
    return little ? uint32_t{tiff[at]} | uint32_t{tiff[at + 1]} << 8 | uint32_t{tiff[at + 2]} << 16 |
                        uint32_t{tiff[at + 3]} << 24
                  : uint32_t{tiff[at]} << 24 | uint32_t{tiff[at + 1]} << 16 | uint32_t{tiff[at + 2]} << 8 |
                        uint32_t{tiff[at + 3]};
  };
  if (u16(2) != 42) return 1;
  const uint32_t ifd = u32(4);
  if (ifd > length || length - ifd < 2) return 1;
  const size_t count = static_cast<size_t>(u16(ifd));
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = ifd + 2 + i * 12;
    if (entry + 12 > length) break;
    if (u16(entry) != kExifOrientationTag) continue;
    if (u16(entry + 2) != kTiffShort || u32(entry + 4) < 1) return 1;
    const int value = u16(entry + 8);
    return value >= 1 && value <= kMaxOrientation ? value : 1;
  }
  return 1;
}

int FindOrientation(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
    if (marker->marker == JPEG_APP0 + 1 && marker->data)
      return ExifOrientation(marker->data, marker->data_length);
  return 1;
}

uint8_t Times255(int a, int b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// CMYK bytes of a row turned into opaque BGRA in place. Adobe's files keep
// the inks inverted.
void CmykToBgra(uint8_t* row, uint32_t width, bool inverted) {
  for (uint32_t x = 0; x < width; ++x, row += 4) {
    int c = row[0], m = row[1], y = row[2], k = row[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    row[0] = Times255(y, k);
    row[1] = Times255(m, k);
    row[2] = Times255(c, k);
    row[3] = 255;
  }
}

bool RunDecode(TDecodeJob& job, const uint8_t* data, size_t size, const TJpegTarget& target, TJpegInfo& result) {
  jpeg_decompress_struct& info = job.Info;
  info.err = &job.Error.Manager;
  InstallErrorManager(job.Error);
  if (setjmp(job.Error.Jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  // Even a flat picture needs a few bits per 8 x 8 block; a header that
  // claims far more pixels than its bytes can carry is a lie, refused before
  // anything is allocated for it.
  const uint64_t carried = (uint64_t{size} + 1024) * kMaxPixelsPerByte;
  if (!IsSanePictureSize(info.image_width, info.image_height) ||
      uint64_t{info.image_width} * info.image_height > carried) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  result.Orientation = FindOrientation(info);
  // The library gives ink pictures only as CMYK; they are turned into
  // colours here.
  const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGRA;
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = TRUE;
  info.scale_num = info.scale_denom = 1;
  jpeg_start_decompress(&info);
  if (info.output_components != 4) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  uint32_t* pixels = target(static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height));
  if (!pixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    uint32_t* line = pixels + static_cast<size_t>(info.output_scanline) * info.output_width;
    JSAMPROW row = reinterpret_cast<JSAMPROW>(line);
    jpeg_read_scanlines(&info, &row, 1);
    if (inks) CmykToBgra(row, info.output_width, info.saw_Adobe_marker);
    if (job.Progress && info.output_scanline % kProgressRows == 0) {
      try {
        (*job.Progress)();
      } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
      }
    }
  }
  jpeg_finish_decompress(&info);
  // Corrupt or missing data are warnings to the library, which goes on with
  // grey blocks.
  result.Incomplete = job.Error.Manager.num_warnings > 0;
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool EncodeJpeg(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int quality,
                std::vector<uint8_t>& out) {
  return EncodeJpeg(pixels, width, height, stride, quality, out, nullptr);
}

bool EncodeJpeg(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int quality,
                std::vector<uint8_t>& out, const std::function<void(const uint32_t* row)>& eachRow) {
  out.clear();
  if (!pixels || width <= 0 || height <= 0 || stride < width || width > 65500 || height > 65500)
    return false;
  try {
    // Room for a picture of fine detail at full quality, so that the coder
    // seldom has to move what it wrote.
    out.reserve(static_cast<size_t>(std::min<uint64_t>(uint64_t(width) * uint64_t(height) * 3, kMaxReservedJpeg)) +
                kJpegChunk);
  } catch (const std::bad_alloc&) {
    // It grows as it goes instead.
  }
  uint32_t widened[2] = {0, 0};
  TEncodeJob job{};
  job.Destination.Out = &out;
  job.Row = width == 1 ? widened : nullptr;
  job.EachRow = eachRow ? &eachRow : nullptr;
  const bool ok = RunEncode(job, pixels, width, height, stride, quality < 0 ? 0 : quality > 100 ? 100 : quality);
  if (!ok) out.clear();
  return ok;
}

bool DecodeJpegInto(const uint8_t* data, size_t size, const TJpegTarget& target, TJpegInfo& info,
                    const std::function<void()>& progress) {
  info = TJpegInfo{};
  if (!data || size < 4) return false;
  TDecodeJob job{};
  if (progress) job.Progress = &progress;
  return RunDecode(job, data, size, target, info);
}

bool DecodeJpeg(const uint8_t* data, size_t size, TDecodedImage& out) {
  out = TDecodedImage{};
  TJpegInfo info;
  const TJpegTarget target = [&out](int32_t width, int32_t height) -> uint32_t* {
    try {
      out.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    out.Width = width;
    out.Height = height;
    return out.Pixels.data();
  };
  if (DecodeJpegInto(data, size, target, info)) {
    out.Incomplete = info.Incomplete;
    return true;
  }
  out = TDecodedImage{};
  return false;
}
