#include "platform/MetafileBounds.h"

#include <algorithm>
#include <optional>

#include "platform/LittleEndian.h"
#include "platform/MetafileFormat.h"
#include "platform/PictureLimit.h"

namespace {

// The end record is the smallest.
constexpr std::uint32_t kSmallestRecordWords = 3;

// A bit-block transfer with parameters of this size carries only a raster
// operation, no bitmap.
constexpr std::size_t kBitBltWithoutBitmap = 18;
// A hollow brush: style (2 bytes), colour (4) and hatch (2).
constexpr std::uint16_t kHollowBrushStyle = 1;
constexpr std::size_t kBrushParams = 8;

// Bitmap headers: the small one holds 16-bit sides, the usual one 32-bit
// sides, the depth, the compression and the palette's length.
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kRunsOfNibbles = 2;
constexpr std::size_t kPaletteEntry = 4;
constexpr std::uint64_t kMaxDecodedBytes = kMaxDecodedPixels * 4;

// The enhanced form begins with its header record (type 1, then its size);
// the description's length in characters and its offset lie 4 bytes each
// from byte 60.
constexpr std::uint32_t kEnhancedHeaderType = 1;
constexpr std::size_t kDescriptionAt = 60;
constexpr std::size_t kDescriptionFields = 8;

// Where a record's bitmap starts in its parameters; none for records
// without one.
std::optional<std::size_t> BitmapAt(TWmfRecord function, std::size_t paramsSize) {
  switch (function) {
    case TWmfRecord::DibCreatePatternBrush:
      return 4;
    case TWmfRecord::DibBitBlt:
      if (paramsSize == kBitBltWithoutBitmap) return std::nullopt;
      return 16;
    case TWmfRecord::DibStretchBlt:
      return 20;
    case TWmfRecord::SetDibToDev:
      return 18;
    case TWmfRecord::StretchDib:
      return 22;
    default:
      return std::nullopt;
  }
}

// The side the library takes from a 32-bit header field: its low 16 bits,
// of the magnitude as well when the value is negative (a bitmap stored top
// row first), whichever is larger.
std::uint64_t LibrarySide(std::uint32_t value) {
  const std::uint64_t low = value & 0xFFFF;
  if (static_cast<std::int32_t>(value) >= 0) return low;
  return std::max<std::uint64_t>(low, (0u - value) & 0xFFFF);
}

// Whether the library decodes the bitmap (the rest of its record) within the
// picture-size limit, reading its palette from the record. A size the
// record gives (not 0) takes the header's place, as the library takes it.
bool BitmapFits(std::span<const std::uint8_t> dib, std::uint16_t recordWidth, std::uint16_t recordHeight) {
  if (dib.size() < 4) return false;
  const std::uint8_t* p = dib.data();
  const std::uint32_t headerSize = GetLe32(p);
  std::uint64_t width = 0, height = 0, bits = 0, colours = 0;
  bool nibbleRuns = false;
  if (headerSize == kCoreHeaderSize && dib.size() >= kCoreHeaderSize) {
    width = GetLe16(p + 4), height = GetLe16(p + 6), bits = GetLe16(p + 10);
  } else if (headerSize >= kInfoHeaderSize && headerSize <= dib.size()) {
    width = LibrarySide(GetLe32(p + 4)), height = LibrarySide(GetLe32(p + 8)), bits = GetLe16(p + 14);
    nibbleRuns = GetLe32(p + 16) == kRunsOfNibbles;
    colours = GetLe32(p + 32);
  } else {
    return false;
  }
  if (recordWidth != 0) width = recordWidth;
  if (recordHeight != 0) height = recordHeight;
  // The library reads no more palette entries than the depth can tell
  // apart, and unpacks runs of nibbles into a byte each.
  if (bits <= 8) colours = std::min<std::uint64_t>(colours, std::uint64_t{1} << bits);
  if (nibbleRuns) bits *= 2;
  // Rows are padded to 4 bytes.
  const std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
  return colours <= (dib.size() - headerSize) / kPaletteEntry && width * height <= kMaxDecodedPixels &&
         rowBytes * height <= kMaxDecodedBytes;
}

// Leaves out the record's bitmap when it does not fit.
void BoundBitmap(std::span<std::uint8_t> record) {
  const auto function = static_cast<TWmfRecord>(GetLe16(record.data() + 4));
  const std::span<std::uint8_t> params = record.subspan(kWmfRecordHead);
  const std::optional<std::size_t> at = BitmapAt(function, params.size());
  if (!at) return;
  // Setting bits on the device names the bitmap's size in the record.
  const bool sized = function == TWmfRecord::SetDibToDev && params.size() >= 6;
  const std::uint16_t width = sized ? GetLe16(params.data() + 4) : 0;
  const std::uint16_t height = sized ? GetLe16(params.data() + 2) : 0;
  if (*at <= params.size() && BitmapFits(params.subspan(*at), width, height)) return;
  if (function == TWmfRecord::DibCreatePatternBrush && params.size() >= kBrushParams) {
    PutLe16(record.data() + 4, static_cast<std::uint16_t>(TWmfRecord::CreateBrushIndirect));
    std::fill(params.begin(), params.begin() + kBrushParams, 0);
    PutLe16(params.data(), kHollowBrushStyle);
    return;
  }
  PutLe16(record.data() + 4, static_cast<std::uint16_t>(TWmfRecord::Escape));
}

}  // namespace

bool BoundWindowsMetafile(std::span<std::uint8_t> bytes) {
  const std::size_t header =
      bytes.size() >= kPlaceableSize && GetLe32(bytes.data()) == kPlaceableKey ? kPlaceableSize : 0;
  if (bytes.size() - header < kWmfHeaderSize || GetLe16(bytes.data() + header + kWmfHeaderWordsAt) != kWmfHeaderWords)
    return false;
  std::uint32_t largest = kSmallestRecordWords;
  std::size_t at = header + kWmfHeaderSize;
  while (bytes.size() - at >= kWmfRecordHead) {
    const std::uint32_t words = GetLe32(bytes.data() + at);
    if (words < kSmallestRecordWords || words > (bytes.size() - at) / 2) break;
    const std::span<std::uint8_t> record = bytes.subspan(at, std::size_t{words} * 2);
    largest = std::max(largest, words);
    if (static_cast<TWmfRecord>(GetLe16(record.data() + 4)) == TWmfRecord::Eof) break;
    BoundBitmap(record);
    at += record.size();
  }
  PutLe32(bytes.data() + header + kWmfLargestRecordAt, largest);
  return true;
}

bool BoundEnhancedMetafile(std::span<std::uint8_t> bytes) {
  constexpr std::size_t kEnd = kDescriptionAt + kDescriptionFields;
  if (bytes.size() < kEnd || GetLe32(bytes.data()) != kEnhancedHeaderType || GetLe32(bytes.data() + 4) < kEnd ||
      GetLe32(bytes.data() + 4) > bytes.size())
    return false;
  std::fill_n(bytes.begin() + kDescriptionAt, kDescriptionFields, 0);
  return true;
}
