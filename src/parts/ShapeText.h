#pragma once

#include <cstdint>
#include <string>

// The description a shape part keeps in its text attribute: name, style,
// filled, width, colour and inset, separated by ",". Numbers are read as
// the integer at the start of their field (0 when there is none or the
// field is missing).
struct TShapeText {
  std::string Name;
  // 0 solid, 1 dotted, 2 dashed.
  std::int32_t Style = 0;
  std::int32_t Filled = 0;
  // Line width in pixels.
  std::int32_t Width = 0;
  // 0xAARRGGBB, written as a signed decimal.
  std::uint32_t Colour = 0;
  std::int32_t Inset = 0;
};

// Line styles of a shape's outline.
enum class TShapeStyle : std::int32_t { Solid = 0, Dotted = 1, Dashed = 2 };

TShapeText ParseShapeText(const std::string& text);
// The inset alone: the integer after the fifth ",", 0 without one.
std::int32_t ShapeInsetOf(const std::string& text);
std::string FormatShapeText(const TShapeText& shape);
// The integer at the start of a field, at most 2^32 either way so that a
// colour written unsigned keeps its bits (0 when there is none).
std::int64_t FieldInteger(const std::string& field);
