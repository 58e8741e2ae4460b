/*
 * Writes and reads the 32-byte records of the frame stream as little-endian fields, and converts
 * rows between 32-bit pixels (red, green and blue in bits 16, 8 and 0) and the stored formats. The
 * 15-bit and 16-bit formats share one pack and unpack through a table of channel widths. Stored
 * rows are padded with zeros to a multiple of 4 bytes, and unpacked pixels are always opaque.
 */
#include "media/capture/CaptureRecord.h"

#include <algorithm>

#include "platform/LittleEndian.h"
#include "storage/VFile.h"

// Kind at byte 0, time at 4, the four values at 8 to 23; bytes 24 to 31 stay zero. Signed fields
// pass through uint32, so negative values come back unchanged.
void WriteCaptureRecord(TVFile& stream, const TCaptureRecord& record) {
  std::uint8_t bytes[kCaptureRecordBytes] = {};
  PutLe32(bytes, static_cast<std::uint32_t>(record.kind));
  PutLe32(bytes + 4, static_cast<std::uint32_t>(record.time));
  for (int i = 0; i < 4; ++i) PutLe32(bytes + 8 + 4 * i, static_cast<std::uint32_t>(record.value[i]));
  stream.Write(bytes, kCaptureRecordBytes);
}

bool ReadCaptureRecord(TVFile& stream, TCaptureRecord& record) {
  std::uint8_t bytes[kCaptureRecordBytes] = {};
  // The record is cleared first, so that a short read leaves kind End and all numbers zero.
  record = {};
  if (stream.Read(bytes, kCaptureRecordBytes) != kCaptureRecordBytes) return false;
  record.kind = static_cast<TCaptureRecordKind>(static_cast<std::int32_t>(GetLe32(bytes)));
  record.time = static_cast<std::int32_t>(GetLe32(bytes + 4));
  for (int i = 0; i < 4; ++i) record.value[i] = static_cast<std::int32_t>(GetLe32(bytes + 8 + 4 * i));
  return true;
}

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Bytes per pixel rounded up: 15 and 16 give 2, 24 gives 3, 32 gives 4.
int PixelBytes(TCapturePixelBits bits) { return (static_cast<int>(bits) + 7) / 8; }

// The word formats: bits per channel of red, green and blue (blue lowest).
struct TWordFormat {
  int red, green, blue;
};

TWordFormat WordFormat(TCapturePixelBits bits) {
  // Anything but 16 gets 5-5-5; it is called only for 15 and 16.
  return bits == TCapturePixelBits::Bits16 ? TWordFormat{5, 6, 5} : TWordFormat{5, 5, 5};
}

std::uint32_t Channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// A channel of n bits widened to 8, its top bits repeated below so that
// full intensity stays full.
std::uint32_t Widen(std::uint32_t value, int n) { return (value << (8 - n)) | (value >> (2 * n - 8)); }

std::uint16_t PackWord(std::uint32_t pixel, TWordFormat f) {
  // Each channel keeps its top bits. For 5-6-5, red 0xFF, green 0x80 and blue 0x10 give 31, 32 and
  // 2, packed as 31<<11 | 32<<5 | 2 = 0xFC02.
  const std::uint32_t r = Channel(pixel, 16) >> (8 - f.red), g = Channel(pixel, 8) >> (8 - f.green),
                      b = Channel(pixel, 0) >> (8 - f.blue);
  return static_cast<std::uint16_t>(r << (f.green + f.blue) | g << f.blue | b);
}

std::uint32_t UnpackWord(std::uint32_t word, TWordFormat f) {
  const std::uint32_t b = word & ((1u << f.blue) - 1), g = (word >> f.blue) & ((1u << f.green) - 1),
                      r = (word >> (f.blue + f.green)) & ((1u << f.red) - 1);
  // Widen turns a 5-bit 31 into 248|7 = 255 and a 6-bit 32 into 128|2 = 130; 0 stays 0.
  return kOpaque | Widen(r, f.red) << 16 | Widen(g, f.green) << 8 | Widen(b, f.blue);
}

}  // namespace

TCapturePixelBits CapturePixelBitsFor(int screenBits) {
  // Depths from 17 to 23 and above 24 are recorded as 32 bits.
  if (screenBits <= 15) return TCapturePixelBits::Bits15;
  if (screenBits == 16) return TCapturePixelBits::Bits16;
  if (screenBits == 24) return TCapturePixelBits::Bits24;
  return TCapturePixelBits::Bits32;
}

TPixelLayout CaptureRowLayout(TCapturePixelBits bits) {
  switch (bits) {
    case TCapturePixelBits::Bits15: return {16, 0x7C00, 0x3E0, 0x1F, false};
    case TCapturePixelBits::Bits16: return {16, 0xF800, 0x7E0, 0x1F, false};
    case TCapturePixelBits::Bits24: return {24, 0xFF0000, 0xFF00, 0xFF, false};
    case TCapturePixelBits::Bits32: break;
  }
  return {32, 0xFF0000, 0xFF00, 0xFF, false};
}

std::int64_t CaptureRowBytes(std::int32_t width, TCapturePixelBits bits) {
  // The int64 keeps large widths from overflowing. For example, 5 pixels at 24 bits are 15 bytes,
  // padded to 16.
  return (std::int64_t{PixelBytes(bits)} * width + 3) / 4 * 4;
}

void PackCaptureRow(const std::uint32_t* pixels, int width, TCapturePixelBits bits, std::uint8_t* row) {
  // The row must hold CaptureRowBytes(width, bits) bytes. The 32-bit format stores the whole pixel
  // word, top byte included.
  const int bytes = PixelBytes(bits);
  for (int x = 0; x < width; ++x) {
    std::uint8_t* at = row + std::int64_t{x} * bytes;
    switch (bits) {
      case TCapturePixelBits::Bits15:
      case TCapturePixelBits::Bits16: PutLe16(at, PackWord(pixels[x], WordFormat(bits))); break;
      case TCapturePixelBits::Bits24:
        at[0] = static_cast<std::uint8_t>(Channel(pixels[x], 0));
        at[1] = static_cast<std::uint8_t>(Channel(pixels[x], 8));
        at[2] = static_cast<std::uint8_t>(Channel(pixels[x], 16));
        break;
      case TCapturePixelBits::Bits32: PutLe32(at, pixels[x]); break;
    }
  }
  // The padding of a row is always the same, so that it never counts as a change.
  std::fill(row + std::int64_t{width} * bytes, row + CaptureRowBytes(width, bits), std::uint8_t{0});
}

void UnpackCaptureRow(const std::uint8_t* row, int width, TCapturePixelBits bits, std::uint32_t* pixels) {
  const int bytes = PixelBytes(bits);
  for (int x = 0; x < width; ++x) {
    const std::uint8_t* at = row + std::int64_t{x} * bytes;
    switch (bits) {
      case TCapturePixelBits::Bits15:
      case TCapturePixelBits::Bits16: pixels[x] = UnpackWord(GetLe16(at), WordFormat(bits)); break;
      case TCapturePixelBits::Bits24:
        // Stored bytes are blue, green, red; the 32-bit top byte is replaced by opaque alpha.
        pixels[x] = kOpaque | std::uint32_t{at[2]} << 16 | std::uint32_t{at[1]} << 8 | at[0];
        break;
      case TCapturePixelBits::Bits32: pixels[x] = GetLe32(at) | kOpaque; break;
    }
  }
}
