/*
 * DecodePng checks the signature, finds the last tRNS chunk itself, and has RunDecode read the
 * file from memory through libpng. Non-palette images become four bytes a pixel, written straight
 * into the output. Palette images are read as one index byte a pixel and mapped by PalettePixels.
 * EncodePng writes 32-bit pixels row by row as 8-bit RGB or RGBA into a byte vector. Any libpng
 * error longjmps back to the setjmp in RunDecode or RunEncode, which then answer false; the
 * callers destroy the libpng structures and clear their output either way.
 */
#include "core/Png.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// libpng keeps the first of several "tRNS" chunks; the board has always taken
// the last one, so the chunk list is walked here (PLTE and every other chunk
// passed over). Answers false when there is none.
bool FindLastTrns(const uint8_t* data, size_t size, std::vector<uint8_t>& trns) {
  bool found = false;
  size_t at = 8;
  // Each chunk is 12 bytes of length, type and CRC around its data; testing at <= size first keeps
  // size - at from wrapping.
  while (at <= size && size - at >= 12) {
    const uint32_t length = BigEndian32(data + at);
    // A chunk running past the data ends the walk, keeping any tRNS found before it. For size 100
    // at 80, a length of 9 exceeds 8 and stops.
    if (length > size - at - 12) break;
    if (std::memcmp(data + at + 4, "tRNS", 4) == 0) {
      trns.assign(data + at + 8, data + at + 8 + length);
      found = true;
    }
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) break;
    // size_t{length} keeps the sum from wrapping in 32 bits.
    at += 12 + size_t{length};
  }
  return found;
}

struct TMemoryReader {
  const uint8_t* Data;
  size_t Size;
  size_t Position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<TMemoryReader*>(png_get_io_ptr(png));
  // Position never exceeds Size, so the subtraction cannot wrap; png_error reaches StopOnError,
  // which jumps out.
  if (count > reader->Size - reader->Position) png_error(png, "truncated");
  std::memcpy(out, reader->Data + reader->Position, count);
  reader->Position += count;
}

void IgnoreWarning(png_structp, png_const_charp) {}

// The error handler must not return to libpng, so it jumps back to the setjmp in RunDecode or
// RunEncode.
void StopOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// State that lives across the jump point, owned by the caller so that no
// destructor is skipped when libpng jumps back.
struct TDecodeJob {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  TMemoryReader Reader{};
  std::vector<png_bytep> Rows;
  std::vector<uint8_t> Indexes;
  bool Palette = false;
};

bool RunDecode(TDecodeJob& job, TDecodedImage& out) {
  png_structp png = job.Png;
  png_infop info = job.Info;
  // A nonzero return means an error jumped back here; out may then be partly filled, and DecodePng
  // resets it.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &job.Reader, ReadFromMemory);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!IsSanePictureSize(width, height)) return false;
  const int colorType = png_get_color_type(png, info);
  job.Palette = colorType == PNG_COLOR_TYPE_PALETTE;
  // This makes png_read_image return whole rows for interlaced files too.
  png_set_interlace_handling(png);
  if (job.Palette) {
    // Indexes of 1, 2 or 4 bits are spread to one byte each.
    png_set_packing(png);
  } else {
    // For these colour types transparency comes from libpng's own tRNS, not the one FindLastTrns
    // found.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // The bytes come out as B, G, R, A. Read as a little-endian uint32 this gives the same
    // 0xAARRGGBB that PalettePixels builds.
    png_set_bgr(png);
  }
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  // Exactly 1 or 4 bytes a pixel (width 10 gives 10 or 40) must hold, or rows would not fit the
  // buffers below.
  if (rowBytes != (job.Palette ? size_t{width} : size_t{width} * 4)) return false;

  out.Width = static_cast<int32_t>(width);
  out.Height = static_cast<int32_t>(height);
  out.Pixels.resize(size_t{width} * height);
  job.Rows.resize(height);
  if (job.Palette) {
    job.Indexes.resize(size_t{width} * height);
    for (png_uint_32 y = 0; y < height; ++y) job.Rows[y] = job.Indexes.data() + size_t{y} * width;
  } else {
    // Rows point straight into out.Pixels, so nothing is copied afterwards.
    for (png_uint_32 y = 0; y < height; ++y)
      job.Rows[y] = reinterpret_cast<png_bytep>(out.Pixels.data() + size_t{y} * width);
  }
  png_read_image(png, job.Rows.data());
  // The chunks after the image data are read and dropped, so an error there still fails the
  // decode.
  png_read_end(png, nullptr);
  return true;
}

void PalettePixels(TDecodeJob& job, const std::vector<uint8_t>& trns, bool hasTrns, TDecodedImage& out) {
  png_colorp palette = nullptr;
  int count = 0;
  png_get_PLTE(job.Png, job.Info, &palette, &count);
  uint32_t lookup[256];
  for (int i = 0; i < 256; ++i) {
    // All 256 entries are filled so that any index byte maps. Alpha is 255 past the tRNS data, and
    // colour is black past the palette: a tRNS of {0, 128} makes index 0 transparent, 1
    // half-transparent and the rest opaque.
    const uint32_t alpha = hasTrns && static_cast<size_t>(i) < trns.size() ? trns[static_cast<size_t>(i)] : 255;
    const uint32_t colour = palette && i < count ? uint32_t{palette[i].red} << 16 |
                                                       uint32_t{palette[i].green} << 8 | palette[i].blue
                                                 : 0;
    lookup[i] = alpha << 24 | colour;
  }
  for (size_t i = 0; i < out.Pixels.size(); ++i) out.Pixels[i] = lookup[job.Indexes[i]];
}

struct TMemoryWriter {
  std::vector<uint8_t>* Out;
};

void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
  auto* writer = static_cast<TMemoryWriter*>(png_get_io_ptr(png));
  writer->Out->insert(writer->Out->end(), data, data + count);
}

void FlushNothing(png_structp) {}

bool RunEncode(png_structp png, png_infop info, TMemoryWriter& writer, const uint32_t* pixels,
               int32_t width, int32_t height, int32_t stride, bool withAlpha) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &writer, WriteToMemory, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  // Without alpha, the fourth byte of each pixel is dropped on writing.
  if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int32_t y = 0; y < height; ++y) {
    // The stride counts pixels, not bytes, so rows may be padded.
    png_bytep row = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * stride));
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, TDecodedImage& out) {
  // Resetting first means every false return leaves out empty.
  out = TDecodedImage{};
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  std::vector<uint8_t> trns;
  const bool hasTrns = FindLastTrns(data, size, trns);
  TDecodeJob job;
  job.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, StopOnError, IgnoreWarning);
  if (!job.Png) return false;
  job.Info = png_create_info_struct(job.Png);
  job.Reader = TMemoryReader{data, size, 0};
  const bool ok = job.Info && RunDecode(job, out);
  if (ok && job.Palette) PalettePixels(job, trns, hasTrns, out);
  // A null Info is passed as nullptr so that only what was created is destroyed.
  png_destroy_read_struct(&job.Png, job.Info ? &job.Info : nullptr, nullptr);
  if (!ok) out = TDecodedImage{};
  return ok;
}

bool EncodePng(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, bool withAlpha,
               std::vector<uint8_t>& out) {
  out.clear();
  // The stride must cover at least one row of width pixels.
  if (!pixels || width <= 0 || height <= 0 || stride < width) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, StopOnError, IgnoreWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  TMemoryWriter writer{&out};
  // Without an info struct RunEncode is not called and the result is false.
  const bool ok = info && RunEncode(png, info, writer, pixels, width, height, stride, withAlpha);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!ok) out.clear();
  return ok;
}
