#include "core/Bmp.h"

#include <algorithm>
#include <cstring>

#include "core/PixelLayout.h"
#include "core/Png.h"
#include "platform/LittleEndian.h"

namespace {

constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;

struct TDibLayout {
  int32_t Width = 0;
  int32_t Height = 0;  // rows of the picture (positive)
  bool TopDown = false;
  int Bits = 0;
  size_t RowBytes = 0;
};

// Reads the device-independent bitmap whose header starts at `info`. Pixels
// start at pixelsAt, or right after the colour table when pixelsAt is 0.
// heightDivisor is 2 for icon entries, whose height counts the mask too.
// On success `end` is the offset after the last pixel row.
bool DecodeDib(const uint8_t* data, size_t size, size_t info, size_t pixelsAt, int heightDivisor,
               TDecodedImage& out, TDibLayout& layout, size_t& end) {
  if (info > size || size - info < 12) return false;
  const uint32_t headerSize = GetLe32(data + info);
  if (headerSize < 12 || headerSize > size - info) return false;
  int64_t width, height;
  uint32_t compression = kRgb, colorsUsed = 0;
  int bits;
  size_t paletteEntry = 4;
  if (headerSize == 12) {
    width = GetLe16(data + info + 4);
    height = static_cast<int16_t>(GetLe16(data + info + 6));
    bits = GetLe16(data + info + 10);
    paletteEntry = 3;
  } else {
    if (headerSize < 40) return false;
    width = static_cast<int32_t>(GetLe32(data + info + 4));
    height = static_cast<int32_t>(GetLe32(data + info + 8));
    bits = GetLe16(data + info + 14);
    compression = GetLe32(data + info + 16);
    colorsUsed = GetLe32(data + info + 32);
  }
  layout.TopDown = height < 0;
  if (height < 0) height = -height;
  height /= heightDivisor;
  if (!IsSanePictureSize(width, height)) return false;
  if (compression != kRgb && !(compression == kBitFields && (bits == 16 || bits == 32))) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;

  size_t at = info + headerSize;
  uint32_t masks[4] = {0x7C00, 0x03E0, 0x001F, 0};
  if (bits == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
    masks[3] = 0xFF000000;
  }
  if (compression == kBitFields) {
    const size_t inHeader = headerSize >= 52 ? info + 40 : 0;
    const size_t from = inHeader ? inHeader : at;
    if (!inHeader) {
      if (size - at < 12) return false;
      at += 12;
    }
    for (int i = 0; i < 3; ++i) masks[i] = GetLe32(data + from + 4 * i);
    masks[3] = headerSize >= 56 ? GetLe32(data + info + 52) : 0;
  }

  uint32_t palette[256] = {};
  if (bits <= 8) {
    const uint64_t entries = colorsUsed == 0 || colorsUsed > (1u << bits) ? (1u << bits) : colorsUsed;
    if (entries * paletteEntry > size - at) return false;
    for (uint64_t i = 0; i < entries; ++i) {
      const uint8_t* e = data + at + i * paletteEntry;
      palette[i] = uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0];
    }
    at += static_cast<size_t>(entries * paletteEntry);
  }
  if (pixelsAt == 0) pixelsAt = at;
  layout.Width = static_cast<int32_t>(width);
  layout.Height = static_cast<int32_t>(height);
  layout.Bits = bits;
  layout.RowBytes = static_cast<size_t>((width * bits + 31) / 32 * 4);
  if (pixelsAt > size || layout.RowBytes * static_cast<uint64_t>(height) > size - pixelsAt) return false;
  end = pixelsAt + layout.RowBytes * static_cast<size_t>(height);

  out.Width = layout.Width;
  out.Height = layout.Height;
  out.Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  const TPixelChannel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
  const bool plain32 = bits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
  for (int32_t row = 0; row < layout.Height; ++row) {
    const uint8_t* src = data + pixelsAt + layout.RowBytes * static_cast<size_t>(row);
    const int32_t y = layout.TopDown ? row : layout.Height - 1 - row;
    uint32_t* dst = out.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = 0; x < layout.Width; ++x) {
      switch (bits) {
        case 1: dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: dst[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: dst[x] = palette[src[x]]; break;
        case 24: dst[x] = uint32_t{src[3 * x + 2]} << 16 | uint32_t{src[3 * x + 1]} << 8 | src[3 * x]; break;
        case 16: {
          const uint32_t v = GetLe16(src + 2 * x);
          dst[x] = red.Get(v) << 16 | green.Get(v) << 8 | blue.Get(v);
          break;
        }
        default: {
          const uint32_t v = GetLe32(src + 4 * x);
          dst[x] = plain32 ? (masks[3] == 0xFF000000 || masks[3] == 0 ? v : (v & 0xFFFFFF) | alpha.Get(v) << 24)
                           : alpha.Get(v) << 24 | red.Get(v) << 16 | green.Get(v) << 8 | blue.Get(v);
          break;
        }
      }
    }
  }
  return true;
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, TDecodedImage& out) {
  out = TDecodedImage{};
  if (!data || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t offBits = GetLe32(data + 10);
  TDibLayout layout;
  size_t end = 0;
  // A pixel offset that points into the headers is ignored: the rows then
  // follow the colour table, as in files written by most programs.
  const size_t pixelsAt = offBits >= 14 + 12 && offBits < size ? offBits : 0;
  if (DecodeDib(data, size, 14, pixelsAt, 1, out, layout, end)) return true;
  out = TDecodedImage{};
  return false;
}

// The file and info headers of an uncompressed bottom-up bitmap whose pixel
// rows (imageBytes, checked by the caller to fit 32 bits) follow at once.
static void AppendBmpHeader(std::vector<uint8_t>& out, int32_t width, int32_t height, uint16_t bits,
                            uint64_t imageBytes) {
  out.reserve(54 + static_cast<size_t>(imageBytes));
  out.push_back('B');
  out.push_back('M');
  AppendLe32(out, static_cast<uint32_t>(54 + imageBytes));
  AppendLe32(out, 0);
  AppendLe32(out, 54);
  AppendLe32(out, 40);
  AppendLe32(out, static_cast<uint32_t>(width));
  AppendLe32(out, static_cast<uint32_t>(height));
  AppendLe16(out, 1);
  AppendLe16(out, bits);
  AppendLe32(out, kRgb);
  AppendLe32(out, static_cast<uint32_t>(imageBytes));
  AppendLe32(out, 3780);  // 96 dpi
  AppendLe32(out, 3780);
  AppendLe32(out, 0);
  AppendLe32(out, 0);
}

std::vector<uint8_t> EncodeBmp(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
  std::vector<uint8_t> out;
  if (!pixels || width <= 0 || height <= 0 || stride < width) return out;
  const uint64_t imageBytes = uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height) * 4;
  if (imageBytes > UINT32_MAX - 54) return out;
  AppendBmpHeader(out, width, height, 32, imageBytes);
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
    for (int32_t x = 0; x < width; ++x) AppendLe32(out, row[x]);
  }
  return out;
}

std::vector<uint8_t> EncodeBmp24(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
  std::vector<uint8_t> out;
  if (!pixels || width <= 0 || height <= 0 || stride < width) return out;
  const uint64_t rowBytes = (uint64_t{static_cast<uint32_t>(width)} * 3 + 3) / 4 * 4;
  const uint64_t imageBytes = rowBytes * static_cast<uint32_t>(height);
  if (imageBytes > UINT32_MAX - 54) return out;
  AppendBmpHeader(out, width, height, 24, imageBytes);
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
    for (int32_t x = 0; x < width; ++x) {
      out.push_back(static_cast<uint8_t>(row[x]));
      out.push_back(static_cast<uint8_t>(row[x] >> 8));
      out.push_back(static_cast<uint8_t>(row[x] >> 16));
    }
    out.resize(out.size() + static_cast<size_t>(rowBytes - static_cast<uint64_t>(width) * 3));
  }
  return out;
}

namespace {

struct TIconEntry {
  uint64_t Area = 0;
  int Bits = 0;
  uint32_t Length = 0;
  uint32_t Offset = 0;
};

// One entry's picture: a PNG file, or a bitmap without file header whose
// height counts the AND mask below the colour rows.
bool DecodeIconEntry(const uint8_t* data, size_t size, const TIconEntry& entry, TDecodedImage& out) {
  if (entry.Offset > size || entry.Length > size - entry.Offset || entry.Length < 12) return false;
  const uint8_t* body = data + entry.Offset;
  if (std::memcmp(body, "\x89PNG", 4) == 0) return DecodePng(body, entry.Length, out);

  TDibLayout layout;
  size_t end = 0;
  if (!DecodeDib(body, entry.Length, 0, 0, 2, out, layout, end)) return false;
  // A 32-bit entry whose alpha is 0 throughout was written for the mask
  // alone (as old editors did): its alpha bytes mean nothing.
  const bool ownAlpha =
      layout.Bits == 32 && std::any_of(out.Pixels.begin(), out.Pixels.end(), [](uint32_t p) { return p >> 24 != 0; });
  if (!ownAlpha)
    for (uint32_t& p : out.Pixels) p |= 0xFF000000u;
  // The mask follows the colour rows; an icon without one is taken as opaque.
  const size_t maskRow = static_cast<size_t>((layout.Width + 31) / 32 * 4);
  if (maskRow * static_cast<size_t>(layout.Height) > entry.Length - end) return true;
  for (int32_t row = 0; row < layout.Height; ++row) {
    const uint8_t* mask = body + end + maskRow * static_cast<size_t>(row);
    const int32_t y = layout.TopDown ? row : layout.Height - 1 - row;
    uint32_t* dst = out.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(layout.Width);
    for (int32_t x = 0; x < layout.Width; ++x)
      if ((mask[x >> 3] >> (7 - (x & 7))) & 1) dst[x] &= 0x00FFFFFFu;
  }
  return true;
}

}  // namespace

bool DecodeIco(const uint8_t* data, size_t size, TDecodedImage& out) {
  out = TDecodedImage{};
  if (!data || size < 6 || GetLe16(data) != 0 || (GetLe16(data + 2) != 1 && GetLe16(data + 2) != 2)) return false;
  const size_t count = GetLe16(data + 4);
  if (count == 0 || count * 16 > size - 6) return false;
  std::vector<TIconEntry> entries(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = data + 6 + 16 * i;
    const uint64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    entries[i] = {w * h, GetLe16(e + 6), GetLe32(e + 8), GetLe32(e + 12)};
  }
  // The largest picture, of the most colours among equals; when it is
  // damaged, the next one that reads.
  std::stable_sort(entries.begin(), entries.end(), [](const TIconEntry& a, const TIconEntry& b) {
    return a.Area != b.Area ? a.Area > b.Area : a.Bits > b.Bits;
  });
  // A few tries: a file of thousands of damaged entries costs no more.
  constexpr size_t kMaxTries = 8;
  for (size_t i = 0; i < entries.size() && i < kMaxTries; ++i) {
    if (DecodeIconEntry(data, size, entries[i], out)) return true;
    out = TDecodedImage{};
  }
  return false;
}

std::vector<uint8_t> MakeIconFile(std::span<const uint8_t, 2176> iconBits) {
  std::vector<uint8_t> out;
  const uint32_t bodyBytes = 40 + 2176;
  // Directory: one 32 x 32 entry with 256 colours.
  AppendLe16(out, 0);
  AppendLe16(out, 1);
  AppendLe16(out, 1);
  out.push_back(32);
  out.push_back(32);
  out.push_back(0);
  out.push_back(0);
  AppendLe16(out, 1);
  AppendLe16(out, 8);
  AppendLe32(out, bodyBytes);
  AppendLe32(out, 6 + 16);
  // The entry's bitmap header: the height counts the pixel rows and the mask.
  AppendLe32(out, 40);
  AppendLe32(out, 32);
  AppendLe32(out, 64);
  AppendLe16(out, 1);
  AppendLe16(out, 8);
  AppendLe32(out, kRgb);
  AppendLe32(out, 1024 + 128);
  AppendLe32(out, 0);
  AppendLe32(out, 0);
  AppendLe32(out, 256);
  AppendLe32(out, 0);
  out.insert(out.end(), iconBits.begin(), iconBits.end());
  return out;
}
