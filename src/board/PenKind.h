#pragma once

#include <cstdint>

// What a pen slot draws with (BoardConfig::PenKind, a byte per slot).
enum class TPenKind : std::uint8_t {
  None = 0,  // no pen; draws as a thin pen
  Pen = 1,
  Marker = 2,  // translucent
  StraightLine = 3,
  StraightMarker = 4,
  HidingPen = 5,  // its strokes become hiding parts
  FigurePen = 6,  // builds figure parts point by point
  Bucket = 7,
  TextPen = 8,  // marks where a text goes
  Drop = 9,     // its width follows the speed
  // A hiding pen that, with a size index above 0, hides only the
  // silhouettes of the movable parts.
  SilhouettePen = 10,
};

// A kind as stored: a number that is no pen kind draws as a plain pen, as
// the configuration reader makes of a slot without a kind.
constexpr TPenKind PenKindFromNumber(std::uint8_t number) {
  return number <= static_cast<std::uint8_t>(TPenKind::SilhouettePen) ? static_cast<TPenKind>(number) : TPenKind::Pen;
}

constexpr std::uint8_t KindNumber(TPenKind kind) { return static_cast<std::uint8_t>(kind); }

// The hiding pens.
constexpr bool IsHidingPen(TPenKind kind) { return kind == TPenKind::HidingPen || kind == TPenKind::SilhouettePen; }
// The straight pens, which draw squares along one axis.
constexpr bool IsStraightPen(TPenKind kind) {
  return kind == TPenKind::StraightLine || kind == TPenKind::StraightMarker;
}
