#pragma once

#include <cstddef>
#include <cstdint>

// The older metafile form's fixed layout, shared by the board's reader and
// the bounds the SVG conversion puts on a file: an optional placeable header
// (its key first), the header (its own size in words at byte 2, the largest
// record's at byte 12), then records of a size in words (4 bytes), a
// function (2 bytes) and parameters.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kWmfHeaderSize = 18;
constexpr std::uint16_t kWmfHeaderWords = 9;
constexpr std::size_t kWmfHeaderWordsAt = 2;
constexpr std::size_t kWmfLargestRecordAt = 12;
constexpr std::size_t kWmfRecordHead = 6;

// Record numbers of the older form.
enum class TWmfRecord : std::uint16_t {
  Eof = 0x0000,
  SaveDC = 0x001E,
  CreatePalette = 0x00F7,
  SetBkMode = 0x0102,
  SetMapMode = 0x0103,
  SetPolyFillMode = 0x0106,
  RestoreDC = 0x0127,
  SelectObject = 0x012D,
  DibCreatePatternBrush = 0x0142,
  DeleteObject = 0x01F0,
  CreatePatternBrush = 0x01F9,
  SetWindowOrg = 0x020B,
  SetWindowExt = 0x020C,
  SetViewportOrg = 0x020D,
  SetViewportExt = 0x020E,
  OffsetWindowOrg = 0x020F,
  OffsetViewportOrg = 0x0211,
  LineTo = 0x0213,
  MoveTo = 0x0214,
  SelectPalette = 0x0234,
  CreatePenIndirect = 0x02FA,
  CreateFontIndirect = 0x02FB,
  CreateBrushIndirect = 0x02FC,
  Polygon = 0x0324,
  Polyline = 0x0325,
  ScaleWindowExt = 0x0410,
  ScaleViewportExt = 0x0412,
  Ellipse = 0x0418,
  Rectangle = 0x041B,
  PolyPolygon = 0x0538,
  RoundRect = 0x061C,
  Escape = 0x0626,
  CreateRegion = 0x06FF,
  DibBitBlt = 0x0940,
  DibStretchBlt = 0x0B41,
  SetDibToDev = 0x0D33,
  StretchDib = 0x0F43,
};
