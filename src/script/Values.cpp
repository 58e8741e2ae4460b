#include "script/Values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/NumberText.h"

std::string NumberText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";

  // "%.14e" rounds correctly to 15 significant digits: d.dddddddddddddde±x.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  std::string digits;
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  const int exponent = std::atoi(p + 1) + 1;  // value = 0.d1d2... × 10^exponent
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());

  std::string text = value < 0 ? "-" : "";
  if (exponent >= -3 && exponent <= 15) {
    if (exponent <= 0) {
      text += "0.";
      text.append(static_cast<std::size_t>(-exponent), '0');
      text += digits;
    } else if (exponent >= n) {
      text += digits;
      text.append(static_cast<std::size_t>(exponent - n), '0');
    } else {
      text += digits.substr(0, static_cast<std::size_t>(exponent));
      text += '.';
      text += digits.substr(static_cast<std::size_t>(exponent));
    }
    return text;
  }
  text += digits[0];
  if (n > 1) {
    text += '.';
    text += digits.substr(1);
  }
  text += 'E';
  text += std::to_string(exponent - 1);
  return text;
}

std::int32_t TruncateToInt32(double value) {
  // -2^63 <= value < 2^63 converts without undefined behaviour.
  if (!(value >= -0x1p63 && value < 0x1p63)) return 0;
  const auto wide = static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

std::int32_t ClampToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

std::string TextOf(const TValue& v) {
  switch (v.Tag) {
    case kSlotInteger:
      return std::to_string(v.Integer);
    case kSlotText:
      return v.Text;
    default:
      return NumberText(v.Real);
  }
}

void ToReal(TValue& v) {
  if (v.Tag != kSlotReal) v.SetReal(RealOf(v));
}

void ToInteger(TValue& v) {
  if (v.Tag != kSlotInteger) v.SetInteger(IntegerOf(v));
}

void ToText(TValue& v) {
  if (v.Tag != kSlotText) v.SetText(TextOf(v));
}

bool IsTrue(const TValue& v) {
  switch (v.Tag) {
    case kSlotInteger:
      return v.Integer > 0;
    case kSlotText:
      return ParseNumberText(v.Text) >= 1;
    default:
      return v.Real >= 1;
  }
}

std::string_view TrimText(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

void CheckNonFiniteResult(double result, double a, double b) {
  if (std::isnan(result)) {
    if (!std::isnan(a) && !std::isnan(b)) throw TRunFault(kFaultInvalidOperation);
  } else if (std::isinf(result) && std::isfinite(a) && std::isfinite(b)) {
    throw TRunFault(kFaultOverflow);
  }
}
