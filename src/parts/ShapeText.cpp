/*
 * Reads and writes the comma-separated description of a shape. Fields splits the text,
 * FieldInteger takes the leading integer of a field, and ParseShapeText clamps each numeric field
 * into its 32-bit member, all except the colour, whose low 32 bits are kept. FormatShapeText
 * writes the same six fields back, with the colour written signed.
 */
#include "parts/ShapeText.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Every comma starts a new field. Empty text yields one empty field, and "a,,b" yields an empty
// middle field.
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}

}  // namespace

// Leading spaces and tabs are skipped, reading stops at the first non-digit ("12px" gives 12), and
// a sign with no digits gives 0.
std::int64_t FieldInteger(const std::string& field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  std::int64_t value = 0;
  bool digits = false;
  for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i) {
    digits = true;
    // Beyond 32 bits the value is only clamped.
    value = std::min<std::int64_t>(value * 10 + (field[i] - '0'), 0x100000000LL);
  }
  if (!digits) return 0;
  return negative ? -value : value;
}

TShapeText ParseShapeText(const std::string& text) {
  const std::vector<std::string> f = Fields(text);
  auto number = [&](std::size_t i) { return i < f.size() ? FieldInteger(f[i]) : 0; };
  auto clamped = [&](std::size_t i) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(number(i), INT32_MIN, INT32_MAX));
  };
  TShapeText shape;
  shape.Name = f.empty() ? std::string() : f[0];
  shape.Style = clamped(1);
  shape.Filled = clamped(2);
  shape.Width = clamped(3);
  // A colour may be written signed or unsigned: its low 32 bits count.
  shape.Colour = static_cast<std::uint32_t>(number(4));
  shape.Inset = clamped(5);
  return shape;
}

std::int32_t ShapeInsetOf(const std::string& text) {
  const std::vector<std::string> f = Fields(text);
  // Fewer than six fields means no inset, so the result is 0.
  if (f.size() < 6) return 0;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(FieldInteger(f[5]), INT32_MIN, INT32_MAX));
}

std::string FormatShapeText(const TShapeText& shape) {
  // Casting the colour to signed writes 0xFF000000 as "-16777216", which FieldInteger reads back
  // to the same bits.
  return shape.Name + "," + std::to_string(shape.Style) + "," + std::to_string(shape.Filled) + "," +
         std::to_string(shape.Width) + "," + std::to_string(static_cast<std::int32_t>(shape.Colour)) + "," +
         std::to_string(shape.Inset);
}
