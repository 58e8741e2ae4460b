#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/MetafileFormat.h"
#include "platform/MetafileSvg.h"

// Windows metafiles as they arrive in files and from the clipboard: the
// enhanced form, and the older form with or without its placeable header.
// Every size, count and offset is checked against the bytes before use; a
// record that does not fit ends the walk.

// The parameters of one record: bytes after its type and size.
class TRecordParams {
 public:
  explicit TRecordParams(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Size() const { return bytes_.size(); }
  // Fields at a byte offset; 0 when they do not fit.
  std::int16_t I16(std::size_t at) const;
  std::uint16_t U16(std::size_t at) const;
  std::int32_t I32(std::size_t at) const;
  std::uint32_t U32(std::size_t at) const;
  float F32(std::size_t at) const;
  // Whether count items of size bytes each fit from at on.
  bool Holds(std::size_t at, std::uint64_t count, std::size_t size) const;

 private:
  std::span<const std::uint8_t> bytes_;
};

struct TMetafileInfo {
  TMetafileKind Kind = TMetafileKind::None;
  // The picture's own size in screen pixels (96 a inch); 0 when the
  // metafile does not tell.
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  // The older form with a placeable header: the picture's rectangle in the
  // metafile's own units.
  bool Placeable = false;
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  // The enhanced form: the picture's frame in the reference device's
  // pixels.
  double FrameLeft = 0, FrameTop = 0, FrameRight = 0, FrameBottom = 0;
  // The slots of the object table.
  std::uint16_t ObjectCount = 0;
  // The first palette the metafile carries: 0x00RRGGBB, at most 256.
  bool HasPalette = false;
  std::vector<std::uint32_t> Palette;
};

// Reads the header and looks for the palette; Kind None when the bytes are
// no metafile.
TMetafileInfo ReadMetafileInfo(std::span<const std::uint8_t> bytes);

// Visits every record after the header in order, up to the end record or
// the first record whose size does not fit. The type is the function number
// of the older form or the record type of the enhanced form.
void ForEachMetafileRecord(std::span<const std::uint8_t> bytes, const TMetafileInfo& info,
                           const std::function<void(std::uint32_t type, const TRecordParams& params)>& visit);

// Record types of the enhanced form.
enum class TEmfRecord : std::uint32_t {
  Header = 1,
  PolyBezier = 2,
  Polygon = 3,
  Polyline = 4,
  PolyBezierTo = 5,
  PolyLineTo = 6,
  PolyPolyline = 7,
  PolyPolygon = 8,
  SetWindowExtEx = 9,
  SetWindowOrgEx = 10,
  SetViewportExtEx = 11,
  SetViewportOrgEx = 12,
  Eof = 14,
  SetMapMode = 17,
  SetPolyFillMode = 19,
  MoveToEx = 27,
  SaveDC = 33,
  RestoreDC = 34,
  SetWorldTransform = 35,
  ModifyWorldTransform = 36,
  SelectObject = 37,
  CreatePen = 38,
  CreateBrushIndirect = 39,
  DeleteObject = 40,
  Ellipse = 42,
  Rectangle = 43,
  RoundRect = 44,
  SelectPalette = 48,
  CreatePalette = 49,
  LineTo = 54,
  BeginPath = 59,
  EndPath = 60,
  CloseFigure = 61,
  FillPath = 62,
  StrokeAndFillPath = 63,
  StrokePath = 64,
  AbortPath = 68,
  PolyBezier16 = 85,
  Polygon16 = 86,
  Polyline16 = 87,
  PolyBezierTo16 = 88,
  PolylineTo16 = 89,
  PolyPolyline16 = 90,
  PolyPolygon16 = 91,
  ExtCreatePen = 95,
};

// The signature of the enhanced header.
constexpr std::uint32_t kEnhancedSignature = 0x464D4520u;
