// Metafile headers, palettes and the walk over the records.
#include "parts/MetafileReader.h"

#include <bit>
#include <cmath>

#include "platform/LittleEndian.h"

namespace {

// A record's type and size, 4 bytes each.
constexpr std::size_t kEmfRecordHead = 8;
// The fields of the enhanced header up to the reference device's size in
// millimetres.
constexpr std::size_t kEmfHeaderSize = 88;
constexpr std::size_t kMaxPaletteEntries = 256;
constexpr double kScreenDpi = 96;
// The enhanced frame counts hundredths of a millimetre.
constexpr double kFrameUnitsPerInch = 2540;
// The most either picture side may report.
constexpr double kMaxOwnSide = 1e6;

std::int32_t OwnSide(double value) {
  const double v = std::fabs(value);
  // NaN, infinite and too-large values all give 1e6; otherwise the rounded absolute value, so
  // -300.4 gives 300.
  if (!(v < kMaxOwnSide)) return static_cast<std::int32_t>(kMaxOwnSide);
  return static_cast<std::int32_t>(std::lround(v));
}

// count palette entries of 4 bytes (red, green, blue, flags) at offset at.
void TakePalette(const TRecordParams& p, std::size_t at, std::uint32_t count, TMetafileInfo& info) {
  if (count > kMaxPaletteEntries) count = kMaxPaletteEntries;
  // A table that does not fit leaves any earlier palette and HasPalette as they were.
  if (!p.Holds(at, count, 4)) return;
  info.HasPalette = true;
  info.Palette.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t entry = p.U32(at + 4 * i);
    // Packed red in the low byte, repacked as 0x00RRGGBB with the flags dropped: 0x00332211
    // becomes 0x112233.
    const std::uint32_t red = entry & 0xFF, green = entry >> 8 & 0xFF, blue = entry >> 16 & 0xFF;
    info.Palette.push_back(red << 16 | green << 8 | blue);
  }
}

// Reads the optional placeable header and then the standard header; first is set to the offset of
// the first record.
bool ReadWindowsHeader(std::span<const std::uint8_t> bytes, TMetafileInfo& info, std::size_t& first) {
  const TRecordParams all(bytes);
  std::size_t at = 0;
  if (all.Holds(0, 1, kPlaceableSize) && all.U32(0) == kPlaceableKey) {
    info.Placeable = true;
    info.Left = all.I16(6), info.Top = all.I16(8), info.Right = all.I16(10), info.Bottom = all.I16(12);
    // Units per inch, 0 taken as 1440: a rectangle 1440 units wide at 1440 per inch is 96 pixels.
    const double inch = all.U16(14) != 0 ? all.U16(14) : 1440;
    info.Width = OwnSide((info.Right - info.Left) * kScreenDpi / inch);
    info.Height = OwnSide((info.Bottom - info.Top) * kScreenDpi / inch);
    at = kPlaceableSize;
  }
  if (!all.Holds(at, 1, kWmfHeaderSize)) return false;
  const std::uint16_t type = all.U16(at);
  // Only types 1 and 2 are accepted, with the header-size field equal to the expected word count.
  if ((type != 1 && type != 2) || all.U16(at + kWmfHeaderWordsAt) != kWmfHeaderWords) return false;
  info.ObjectCount = all.U16(at + 10);
  first = at + kWmfHeaderSize;
  return true;
}

bool ReadEnhancedHeader(std::span<const std::uint8_t> bytes, TMetafileInfo& info) {
  const TRecordParams all(bytes);
  // Type, signature and the declared header size, which must be at least the fields read here and
  // no more than the bytes.
  if (!all.Holds(0, 1, kEmfHeaderSize) || all.U32(0) != static_cast<std::uint32_t>(TEmfRecord::Header) ||
      all.U32(40) != kEnhancedSignature || all.U32(4) < kEmfHeaderSize || all.U32(4) > bytes.size())
    return false;
  const double frameLeft = all.I32(24), frameTop = all.I32(28), frameRight = all.I32(32), frameBottom = all.I32(36);
  info.ObjectCount = all.U16(56);
  // 2540 frame units are one inch, or 96 pixels.
  info.Width = OwnSide((frameRight - frameLeft) * kScreenDpi / kFrameUnitsPerInch);
  info.Height = OwnSide((frameBottom - frameTop) * kScreenDpi / kFrameUnitsPerInch);
  // The frame in the reference device's pixels; a device that gives no size
  // counts as a screen.
  const double devX = all.I32(72), devY = all.I32(76), mmX = all.I32(80), mmY = all.I32(84);
  // Pixels per hundredth of a millimetre: 1920 pixels over 508 mm give 1920 / 50800, about 0.038.
  const double perUnitX = devX > 0 && mmX > 0 ? devX / (mmX * 100) : kScreenDpi / kFrameUnitsPerInch;
  const double perUnitY = devY > 0 && mmY > 0 ? devY / (mmY * 100) : kScreenDpi / kFrameUnitsPerInch;
  info.FrameLeft = frameLeft * perUnitX, info.FrameRight = frameRight * perUnitX;
  info.FrameTop = frameTop * perUnitY, info.FrameBottom = frameBottom * perUnitY;
  if (info.FrameLeft == info.FrameRight || info.FrameTop == info.FrameBottom) {
    // No frame: the bounds, whose right and bottom are inside the picture.
    info.FrameLeft = all.I32(8), info.FrameTop = all.I32(12);
    // The bounds are inclusive, hence the +1.
    info.FrameRight = all.I32(16) + 1.0, info.FrameBottom = all.I32(20) + 1.0;
  }
  return true;
}

}  // namespace

// Reinterprets U16's bits, so a field that does not fit also reads 0.
std::int16_t TRecordParams::I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }

std::uint16_t TRecordParams::U16(std::size_t at) const {
  return Holds(at, 1, 2) ? GetLe16(bytes_.data() + at) : 0;
}

std::int32_t TRecordParams::I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }

std::uint32_t TRecordParams::U32(std::size_t at) const {
  return Holds(at, 1, 4) ? GetLe32(bytes_.data() + at) : 0;
}

float TRecordParams::F32(std::size_t at) const { return std::bit_cast<float>(U32(at)); }

bool TRecordParams::Holds(std::size_t at, std::uint64_t count, std::size_t size) const {
  if (at > bytes_.size()) return false;
  // Dividing rather than multiplying count by size keeps large counts from overflowing; at the
  // very end only a count of 0 fits.
  return count <= (bytes_.size() - at) / size;
}

TMetafileInfo ReadMetafileInfo(std::span<const std::uint8_t> bytes) {
  TMetafileInfo info;
  std::size_t first = 0;
  if (ReadEnhancedHeader(bytes, info)) {
    info.Kind = TMetafileKind::Enhanced;
    const TRecordParams header(bytes);
    // When the header's field at 68 is non-zero the palette comes from the end record. That record
    // is visited last and TakePalette clears first, so it replaces one from a CreatePalette
    // record.
    const bool eofPalette = header.U32(68) != 0;
    ForEachMetafileRecord(bytes, info, [&](std::uint32_t type, const TRecordParams& p) {
      if (type == static_cast<std::uint32_t>(TEmfRecord::Eof) && eofPalette && p.U32(0) != 0) {
        // The offset counts from the record's start, before its type and size.
        const std::uint32_t offset = p.U32(4);
        // An offset smaller than the record head would point before the parameters and is ignored.
        if (offset >= kEmfRecordHead) TakePalette(p, offset - kEmfRecordHead, p.U32(0), info);
      } else if (type == static_cast<std::uint32_t>(TEmfRecord::CreatePalette) && !info.HasPalette) {
        TakePalette(p, 8, p.U16(6), info);
      }
    });
    return info;
  }
  info = TMetafileInfo{};
  // Bytes that are no metafile of either form give Kind None.
  if (!ReadWindowsHeader(bytes, info, first)) return TMetafileInfo{};
  info.Kind = TMetafileKind::Windows;
  bool windowSeen = false;
  ForEachMetafileRecord(bytes, info, [&](std::uint32_t type, const TRecordParams& p) {
    if (type == static_cast<std::uint32_t>(TWmfRecord::CreatePalette) && !info.HasPalette) {
      // The older form's palette: count at 2, entries from 4.
      TakePalette(p, 4, p.U16(2), info);
    } else if (type == static_cast<std::uint32_t>(TWmfRecord::SetWindowExt) && !info.Placeable && !windowSeen) {
      // Without the placeable header the first window tells the size.
      windowSeen = true;
      // The window extent stores height before width; its units are taken as pixels.
      info.Width = OwnSide(p.I16(2));
      info.Height = OwnSide(p.I16(0));
    }
  });
  return info;
}

void ForEachMetafileRecord(std::span<const std::uint8_t> bytes, const TMetafileInfo& info,
                           const std::function<void(std::uint32_t type, const TRecordParams& params)>& visit) {
  const TRecordParams all(bytes);
  if (info.Kind == TMetafileKind::Enhanced) {
    std::size_t at = 0;
    while (all.Holds(at, 1, kEmfRecordHead)) {
      const std::uint32_t type = all.U32(at);
      const std::uint32_t size = all.U32(at + 4);
      // A size smaller than the head or past the end stops the walk; a smaller one could also fail
      // to move on.
      if (size < kEmfRecordHead || size > bytes.size() - at) return;
      // The record at 0 is the header itself and is not visited; the end record is.
      if (at != 0) visit(type, TRecordParams(bytes.subspan(at + kEmfRecordHead, size - kEmfRecordHead)));
      if (type == static_cast<std::uint32_t>(TEmfRecord::Eof)) return;
      at += size;
    }
    return;
  }
  if (info.Kind != TMetafileKind::Windows) return;
  std::size_t at = (info.Placeable ? kPlaceableSize : 0) + kWmfHeaderSize;
  while (all.Holds(at, 1, kWmfRecordHead)) {
    // The older form counts 16-bit words; doubling in 64 bits cannot overflow.
    const std::uint64_t size = std::uint64_t{all.U32(at)} * 2;
    const std::uint16_t function = all.U16(at + 4);
    if (size < kWmfRecordHead || size > bytes.size() - at) return;
    // Unlike the enhanced form, the end record is not visited.
    if (function == static_cast<std::uint16_t>(TWmfRecord::Eof)) return;
    visit(function, TRecordParams(bytes.subspan(at + kWmfRecordHead, static_cast<std::size_t>(size) - kWmfRecordHead)));
    at += static_cast<std::size_t>(size);
  }
}
