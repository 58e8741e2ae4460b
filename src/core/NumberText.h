#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Conversions between numbers and the texts users type and see: numbers typed
// into fields and found in scripts, table cells shown through display masks,
// attribute values edited as text.
//
// Non-finite values never reach arithmetic that would misbehave: every
// formatter shows them as "INF", "-INF" or "NAN" (FormatNumberToWidth gives "?"
// when that text does not fit its width).

// Reads a number the way users write it: leading blanks and control characters
// are skipped, ',' groups thousands before the point, "0x" starts hexadecimal
// (only without a sign), the exponent is capped at ±200, and reading stops at
// the first character that cannot continue the number. Text that holds no
// number gives 0; a value beyond the range of double gives ±infinity.
double ParseNumberText(std::string_view text);

// Number text: 15 significant digits, fixed notation for decimal exponents
// -3..15 of 0.d1d2..., else "1.5E-7" style.
std::string NumberText(double value);

// Truncation toward zero keeping the low 32 bits of the 64-bit result (a value
// beyond the 64-bit range, or NaN, gives 0).
std::int32_t TruncateToInt32(double value);
// Truncation toward zero limited to -2147483648..2147483647 (NaN gives 0).
std::int32_t ClampToInt32(double value);

// At most 30 decimals; the value is rounded half away from zero at the last
// place shown and at least one integer digit is always shown.
// Trim drops trailing zeros after the point (and a bare point); Fixed keeps them.
std::string FormatFloatTrim(double value, int decimals);
std::string FormatFloatFixed(double value, int decimals);

// Display masks: '0' a digit always shown, '#' a digit shown when significant,
// the first '.' the decimal point, ',' groups thousands, "E0" (or "e0") the
// exponent form; other characters are copied. The value is rounded half up
// (toward plus infinity) at the mask's decimal places. An empty mask gives
// FormatNumberToWidth(value, 8).
std::string FormatNumberByMask(const std::string& mask, double value);

// The number in at most |width| characters (width clamped to -32..32),
// right-aligned with blanks when width is negative, switching to the exponent
// form "1.5E12" when the fixed form does not fit and giving "?" when nothing
// fits. decimals 255 means as many decimals as fit, trailing zeros dropped.
std::string FormatNumberToWidth(double value, int width, int decimals = 255);
