#include "core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace {

constexpr int kMaxFormatDecimals = 30;
constexpr int kMaxParseExponent = 200;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsDigitSlot(char c) { return c == '0' || c == '#'; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

double Pow10(int exponent) { return std::pow(10.0, exponent); }

// floor(value × 10^places + 0.5) / 10^places. Once the scaled value reaches
// 2^52 the double holds no finer digits than the places asked for, and adding
// 0.5 would round it up by one unit, so it is left alone (this also keeps
// huge place counts from turning the value into inf/inf).
double RoundHalfUpAt(double value, int places) {
  const double scale = Pow10(places);
  if (!(scale > 0) || !std::isfinite(scale)) return value;
  const double scaled = value * scale;
  if (!(std::fabs(scaled) < 0x1p52)) return value;
  return std::floor(scaled + 0.5) / scale;
}

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// A non-negative finite value as decimal digits: value = 0.digits × 10^pointPos,
// digits without leading zeros (empty for zero). Built from the shortest text
// that reads back as the same double, so 2.675 is rounded as the 2.675 the user
// typed and not as the binary value just below it.
struct TDecimal {
  std::string digits;
  int pointPos = 0;
};

TDecimal ToDecimal(double magnitude) {
  TDecimal d;
  if (magnitude == 0) return d;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific);
  const char* p = buffer;
  while (p < result.ptr && *p != 'e') {
    if (IsDigit(*p)) d.digits += *p;
    ++p;
  }
  int exponent = 0;
  if (p < result.ptr) {
    ++p;
    if (p < result.ptr && *p == '+') ++p;
    std::from_chars(p, result.ptr, exponent);
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  d.pointPos = exponent + 1;
  return d;
}

// Rounds half away from zero so that no digit below 10^-places remains.
void RoundDecimal(TDecimal& d, int places) {
  const long keep = static_cast<long>(d.pointPos) + places;
  if (keep >= static_cast<long>(d.digits.size())) return;
  if (keep < 0) {
    d = TDecimal{};
    return;
  }
  const bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    long i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.pointPos;
    } else {
      ++d.digits[i];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.pointPos = 0;
}

char DigitAt(const TDecimal& d, long index) {
  return index >= 0 && index < static_cast<long>(d.digits.size()) ? d.digits[index] : '0';
}

// The display-mask formatter shared by every routine here.
std::string FormatByMask(const std::string& mask, double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  const size_t point = mask.find('.');
  const size_t intEnd = point == std::string::npos ? mask.size() : point;

  int intSlots = 0, firstZeroSlot = -1, fracSlots = 0, minFrac = 0;
  bool group = false;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == ',') group = true;
    if (!IsDigitSlot(c)) continue;
    if (i < intEnd) {
      if (c == '0' && firstZeroSlot < 0) firstZeroSlot = intSlots;
      ++intSlots;
    } else if (i > intEnd) {
      ++fracSlots;
      if (c == '0') minFrac = fracSlots;
    }
  }
  // Every slot from the first '0' on shows a digit, significant or not.
  const int minInt = firstZeroSlot < 0 ? 0 : intSlots - firstZeroSlot;

  TDecimal d = ToDecimal(std::fabs(value));
  RoundDecimal(d, fracSlots);

  std::string intDigits;
  for (long i = 0; i < d.pointPos; ++i) intDigits += DigitAt(d, i);
  if (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(0, minInt - intDigits.size(), '0');
  std::string fracDigits;
  for (long j = 0; j < fracSlots; ++j) fracDigits += DigitAt(d, d.pointPos + j);
  while (static_cast<int>(fracDigits.size()) > minFrac && fracDigits.back() == '0') fracDigits.pop_back();

  std::string out;
  // A value that rounds to zero is shown without its sign.
  if (value < 0 && !d.digits.empty()) out += '-';

  const long length = static_cast<long>(intDigits.size());
  auto putDigit = [&](long place) {  // place counts from 1 at the units digit
    out += intDigits[length - place];
    if (group && place > 1 && (place - 1) % 3 == 0) out += ',';
  };
  auto putLeadingDigits = [&](long slots) {  // digits that have no slot of their own
    for (long place = length; place > slots; --place) putDigit(place);
  };
  long slot = 0;
  for (size_t i = 0; i < intEnd; ++i) {
    const char c = mask[i];
    if (IsDigitSlot(c)) {
      const long place = intSlots - slot;
      if (slot == 0) putLeadingDigits(intSlots);
      if (place <= length) putDigit(place);
      ++slot;
    } else if (c != ',') {
      out += c;
    }
  }
  if (intSlots == 0) putLeadingDigits(0);

  if (point == std::string::npos) return out;
  if (!fracDigits.empty()) out += '.';
  long fracSlot = 0;
  for (size_t i = point + 1; i < mask.size(); ++i) {
    const char c = mask[i];
    if (IsDigitSlot(c)) {
      if (fracSlot < static_cast<long>(fracDigits.size())) out += fracDigits[fracSlot];
      ++fracSlot;
    } else if (c != ',') {
      out += c;
    }
  }
  return out;
}

std::string DecimalsMask(int decimals, char slot) {
  if (decimals <= 0) return "0";
  return "0." + std::string(std::min(decimals, kMaxFormatDecimals), slot);
}

// value / 10^exponent, also for the exponents of subnormal values where 10^exponent
// itself is no longer a normal double.
double DivideByPow10(double value, int exponent) {
  if (exponent < -300) return (value * 1e100) / Pow10(exponent + 100);
  return value / Pow10(exponent);
}

int ReadExponent(std::string_view text, size_t i) {
  bool negative = false;
  if (text[i] == '-') {
    negative = true;
    ++i;
  } else if (!IsDigit(text[i])) {
    ++i;
  }
  int exponent = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    exponent = std::min(exponent * 10 + (text[i] - '0'), kMaxParseExponent);
  }
  return negative ? -exponent : exponent;
}

std::string FitNumber(double value, int limit, int decimals) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  const int w = limit - (value < 0 ? 1 : 0);

  int k = 0;
  const double magnitude = std::fabs(value);
  if (magnitude > 1e-300) {
    const double log = std::log10(magnitude);
    if (log >= 0) {
      k = static_cast<int>(std::floor(std::log10(std::fabs(std::floor(value + 0.5))))) + 1;
    } else {
      k = static_cast<int>(std::floor(log));
    }
  }

  auto mantissaText = [decimals](double v, int q) {
    return decimals > q ? FormatFloatTrim(v, q) : FormatFloatFixed(v, decimals);
  };

  if (k > w || k < 2 - w) {
    int e = k > 0 ? k - 1 : k;
    std::string exponentText = "E" + std::to_string(e);
    const int m = w - static_cast<int>(exponentText.size());
    if (m - 1 < 0) {
      if (e > 0) return "?";
      k = e;  // no room for a mantissa: a small number falls back to the fixed form
    } else {
      double v = value / Pow10(e);
      int t = static_cast<int>(std::ceil(std::log10(std::fabs(v))));
      if (t < m) ++t;
      const int q = m - t;
      v = RoundHalfUpAt(v, q);
      if (std::fabs(v) >= 10) {
        v *= 0.1;
        ++e;
        exponentText = "E" + std::to_string(e);
      }
      return mantissaText(v, q) + exponentText;
    }
  }

  int q;
  if (k < 0) {
    q = w - 2;
  } else {
    if (k < w) ++k;
    q = w - k;
  }
  return mantissaText(RoundHalfUpAt(value, q), q);
}

}  // namespace

double ParseNumberText(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && static_cast<unsigned char>(text[i]) <= 32) ++i;
  bool negative = false;
  bool signGiven = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    signGiven = true;
    ++i;
  }

  if (!signGiven && i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    double value = 0;
    for (i += 2; i < n; ++i) {
      const int digit = HexDigitValue(text[i]);
      if (digit < 0) break;
      value = value * 16 + digit;
    }
    return value;
  }

  std::string intDigits, fracDigits;
  int exponent = 0;
  bool inFraction = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      (inFraction ? fracDigits : intDigits) += c;
      continue;
    }
    if (!inFraction && c == ',') continue;
    if (!inFraction && c == '.') {
      inFraction = true;
      continue;
    }
    if ((c == 'e' || c == 'E') && i + 1 < n) exponent = ReadExponent(text, i + 1);
    break;
  }

  // The digits read are handed to a correctly rounding conversion, so "0.3"
  // gives the same double as the literal 0.3 in the program.
  std::string number = intDigits.empty() ? "0" : intDigits;
  if (!fracDigits.empty()) number += "." + fracDigits;
  if (exponent != 0) number += "e" + std::to_string(exponent);
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // With a non-zero integer part the value is at least 1e-200 and can only
    // have overflowed; without one it is below 1e200 and can only have underflowed.
    const bool overflow = intDigits.find_first_not_of('0') != std::string::npos;
    value = overflow ? HUGE_VAL : 0.0;
  }
  if (value == 0) return 0.0;  // "-0" reads as plain zero
  return negative ? -value : value;
}

std::string FormatFloatTrim(double value, int decimals) {
  return FormatByMask(DecimalsMask(decimals, '#'), value);
}

std::string FormatFloatFixed(double value, int decimals) {
  return FormatByMask(DecimalsMask(decimals, '0'), value);
}

std::string FormatNumberByMask(const std::string& maskText, double value) {
  if (maskText.empty()) return FormatNumberToWidth(value, 8, 255);
  if (!std::isfinite(value)) return NonFiniteText(value);

  // Make sure the mask shows at least one integer digit and find its decimals.
  std::string mask = maskText;
  int decimals = 0;
  const size_t point = mask.find('.');
  if (point != std::string::npos) {
    for (size_t i = point + 1; i < mask.size() && IsDigitSlot(mask[i]); ++i) ++decimals;
    size_t i = point;
    while (i > 0 && !IsDigitSlot(mask[i - 1])) --i;
    if (i > 0) {
      mask[i - 1] = '0';
    } else {
      mask.insert(0, "0");
    }
  } else if (mask.find('0') == std::string::npos) {
    const size_t last = mask.rfind('#');
    if (last != std::string::npos) {
      mask[last] = '0';
    } else {
      mask.insert(0, "0");
    }
  }

  size_t letter = mask.find("E0");
  if (letter == std::string::npos) letter = mask.find("e0");
  if (letter == std::string::npos) return FormatByMask(mask, RoundHalfUpAt(value, decimals));

  int exponent = 0;
  double mantissa = 0;
  if (value != 0) {
    exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    mantissa = DivideByPow10(value, exponent);
  }
  mantissa = RoundHalfUpAt(mantissa, decimals);
  if (std::fabs(mantissa) >= 10) {
    mantissa *= 0.1;
    ++exponent;
  }
  return FormatByMask(mask.substr(0, letter), mantissa) + mask[letter] +
         FormatByMask(mask.substr(letter + 1), exponent);
}

std::string FormatNumberToWidth(double value, int width, int decimals) {
  width = std::clamp(width, -32, 32);
  if (width == 0) return "?";
  const int limit = std::abs(width);
  std::string text = FitNumber(value, limit, decimals);
  // A negative value in one character, or a mantissa carried into a longer
  // exponent, cannot be shown whole; cutting it would show a different number.
  if (static_cast<int>(text.size()) > limit) text = "?";
  if (width < 0) text.insert(0, limit - text.size(), ' ');
  return text;
}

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
