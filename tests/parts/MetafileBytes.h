/*
 * Builds Windows metafile and enhanced metafile byte streams for tests, one record at a time. Each
 * builder appends records to its own buffer through chained calls. Bytes then wraps that buffer,
 * without changing it, in the header and end record the format needs, so it can be called again
 * after more records. PutLe16 and PutLe32 write every number little-endian, and colours and
 * palette entries get the same red-blue swap. The enhanced builder also counts its records for its
 * header.
 */
#pragma once

// Small metafiles written record by record, for the tests of the player
// and of illustration parts.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "parts/MetafileReader.h"

// Writes the low byte, then the next one. Bits above 16 are dropped, so 0x12345 gives 0x45, 0x23.
inline void PutLe16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

// A colour reference of the metafile: 0x00BBGGRR from 0xRRGGBB.
constexpr std::uint32_t ColourRef(std::uint32_t rgb) {
  // Swaps the red and blue bytes and keeps green: 0x123456 becomes 0x563412.
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

// The older form: 16-bit parameters, a colour as two of them (low word first).
class TWmfBytes {
 public:
  TWmfBytes& Record(TWmfRecord function, std::initializer_list<int> words) {
    // The size counts 16-bit words: two for itself, one for the function and one per parameter, so
    // Select(0) is 4 words, 8 bytes.
    PutLe32(records_, static_cast<std::uint32_t>(3 + words.size()));
    PutLe16(records_, static_cast<std::uint16_t>(function));
    for (int w : words) PutLe16(records_, static_cast<std::uint16_t>(w));
    return *this;
  }
  // Raw bytes appended as they are (a broken record).
  TWmfBytes& Raw(std::initializer_list<std::uint8_t> bytes) {
    records_.insert(records_.end(), bytes);
    return *this;
  }
  TWmfBytes& Pen(int style, int width, std::uint32_t rgb) {
    const std::uint32_t c = ColourRef(rgb);
    // Parameters are style, width, a zero word, then the colour with its low word first.
    return Record(TWmfRecord::CreatePenIndirect, {style, width, 0, static_cast<int>(c & 0xFFFF), static_cast<int>(c >> 16)});
  }
  TWmfBytes& Brush(int style, std::uint32_t rgb) {
    const std::uint32_t c = ColourRef(rgb);
    return Record(TWmfRecord::CreateBrushIndirect, {style, static_cast<int>(c & 0xFFFF), static_cast<int>(c >> 16), 0});
  }
  TWmfBytes& Select(int slot) { return Record(TWmfRecord::SelectObject, {slot}); }
  // The parameters go in reverse order of the arguments, bottom first.
  TWmfBytes& Rectangle(int l, int t, int r, int b) { return Record(TWmfRecord::Rectangle, {b, r, t, l}); }
  // Palette entries 0x00RRGGBB.
  TWmfBytes& Palette(std::initializer_list<std::uint32_t> entries) {
    std::vector<std::uint8_t> params;
    // The word 0x300 and the entry count come before the entries, each swapped to 0x00BBGGRR. With
    // two entries, params holds 12 bytes and the size is 3 + 6 = 9 words.
    PutLe16(params, 0x300);
    PutLe16(params, static_cast<std::uint32_t>(entries.size()));
    for (std::uint32_t e : entries) PutLe32(params, (e >> 16 & 0xFF) | (e & 0xFF00) | (e & 0xFF) << 16);
    PutLe32(records_, static_cast<std::uint32_t>(3 + params.size() / 2));
    PutLe16(records_, static_cast<std::uint16_t>(TWmfRecord::CreatePalette));
    records_.insert(records_.end(), params.begin(), params.end());
    return *this;
  }

  // With a placeable header for the rectangle (inch units an inch) when
  // placeable, else plain.
  std::vector<std::uint8_t> Bytes(bool placeable, int left, int top, int right, int bottom, int inch = 96,
                                  int objects = 8) const {
    std::vector<std::uint8_t> out;
    // The placeable header goes before the plain header and is not counted in the size written
    // below.
    if (placeable) {
      PutLe32(out, kPlaceableKey);
      PutLe16(out, 0);
      for (int v : {left, top, right, bottom}) PutLe16(out, static_cast<std::uint16_t>(v));
      PutLe16(out, static_cast<std::uint16_t>(inch));
      PutLe32(out, 0);
      PutLe16(out, 0);
    }
    PutLe16(out, 1);
    PutLe16(out, 9);
    PutLe16(out, 0x300);
    // Total size in words covers the 18-byte header, the records and the 6-byte end record, so
    // with no records it is 12 words.
    PutLe32(out, static_cast<std::uint32_t>((18 + records_.size() + 6) / 2));
    PutLe16(out, static_cast<std::uint16_t>(objects));
    PutLe32(out, 0);
    PutLe16(out, 0);
    out.insert(out.end(), records_.begin(), records_.end());
    // The end record: 3 words, function 0.
    PutLe32(out, 3);
    PutLe16(out, 0);
    return out;
  }

 private:
  std::vector<std::uint8_t> records_;
};

// The enhanced form: 32-bit parameters.
class TEmfBytes {
 public:
  TEmfBytes& Record(TEmfRecord type, std::initializer_list<std::int64_t> values) {
    return RecordValues(type, std::vector<std::int64_t>(values));
  }
  TEmfBytes& RecordValues(TEmfRecord type, const std::vector<std::int64_t>& values) {
    PutLe32(records_, static_cast<std::uint32_t>(type));
    // The size is in bytes: 8 for type and size, plus 4 per value. Each value is cut to 32 bits,
    // so a handle like 0x80000008 or a negative value keeps its 32-bit pattern.
    PutLe32(records_, static_cast<std::uint32_t>(8 + 4 * values.size()));
    for (std::int64_t v : values) PutLe32(records_, static_cast<std::uint32_t>(v));
    // count_ feeds the record count in the header.
    ++count_;
    return *this;
  }
  // A record whose parameters are 16-bit pairs after the bounds and count.
  TEmfBytes& Points16(TEmfRecord type, std::initializer_list<int> xy) {
    std::vector<std::uint8_t> params(16, 0);
    PutLe32(params, static_cast<std::uint32_t>(xy.size() / 2));
    for (int v : xy) PutLe16(params, static_cast<std::uint16_t>(v));
    while (params.size() % 4) params.push_back(0);
    PutLe32(records_, static_cast<std::uint32_t>(type));
    PutLe32(records_, static_cast<std::uint32_t>(8 + params.size()));
    records_.insert(records_.end(), params.begin(), params.end());
    ++count_;
    return *this;
  }
  // The same with 32-bit points.
  TEmfBytes& Points(TEmfRecord type, std::initializer_list<std::int64_t> xy) {
    // Four zero bounds, then the pair count, before the coordinates.
    std::vector<std::int64_t> values{0, 0, 0, 0, static_cast<std::int64_t>(xy.size() / 2)};
    values.insert(values.end(), xy);
    return RecordValues(type, values);
  }
  TEmfBytes& Brush(int slot, int style, std::uint32_t rgb) {
    return Record(TEmfRecord::CreateBrushIndirect, {slot, style, ColourRef(rgb), 0});
  }
  TEmfBytes& Pen(int slot, int style, int width, std::uint32_t rgb) {
    return Record(TEmfRecord::CreatePen, {slot, style, width, 0, ColourRef(rgb)});
  }
  TEmfBytes& Select(std::int64_t slot) { return Record(TEmfRecord::SelectObject, {slot}); }

  // The frame in hundredths of a millimetre on a reference device of 10
  // pixels a millimetre (so 10 frame units a pixel), with palette entries
  // 0x00RRGGBB in the end record when given.
  std::vector<std::uint8_t> Bytes(int left, int top, int right, int bottom,
                                  const std::vector<std::uint32_t>& palette = {}) const {
    std::vector<std::uint8_t> eof;
    PutLe32(eof, static_cast<std::uint32_t>(TEmfRecord::Eof));
    // 20 bytes of fixed fields plus 4 per entry. The offset 16 points just past the count and
    // offset fields when there are entries, and the size is written again at the end.
    const std::uint32_t eofSize = static_cast<std::uint32_t>(20 + 4 * palette.size());
    PutLe32(eof, eofSize);
    PutLe32(eof, static_cast<std::uint32_t>(palette.size()));
    PutLe32(eof, palette.empty() ? 0 : 16);
    for (std::uint32_t e : palette) PutLe32(eof, (e >> 16 & 0xFF) | (e & 0xFF00) | (e & 0xFF) << 16);
    PutLe32(eof, eofSize);

    std::vector<std::uint8_t> out;
    PutLe32(out, static_cast<std::uint32_t>(TEmfRecord::Header));
    PutLe32(out, 88);
    // Bounds in pixels are the frame divided by 10, so a frame of 0..2540 gives bounds 0..254.
    for (int v : {left / 10, top / 10, right / 10, bottom / 10, left, top, right, bottom})
      PutLe32(out, static_cast<std::uint32_t>(v));
    PutLe32(out, kEnhancedSignature);
    PutLe32(out, 0x10000);
    PutLe32(out, static_cast<std::uint32_t>(88 + records_.size() + eof.size()));
    // Two more than count_, for the header and the end record.
    PutLe32(out, static_cast<std::uint32_t>(count_ + 2));
    PutLe16(out, 16);
    PutLe16(out, 0);
    PutLe32(out, 0);
    PutLe32(out, 0);
    PutLe32(out, static_cast<std::uint32_t>(palette.size()));
    // A reference device of 1000 x 1000 pixels over 100 x 100 millimetres, the 10 pixels a
    // millimetre the frame assumes.
    for (int v : {1000, 1000, 100, 100}) PutLe32(out, static_cast<std::uint32_t>(v));
    out.insert(out.end(), records_.begin(), records_.end());
    out.insert(out.end(), eof.begin(), eof.end());
    return out;
  }

 private:
  std::vector<std::uint8_t> records_;
  int count_ = 0;
};
