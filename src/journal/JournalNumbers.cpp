#include "journal/JournalNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

std::string JournalNumberText(double value) {
  if (std::isnan(value)) return "0";
  if (std::isinf(value)) return value > 0 ? "1e999" : "-1e999";
  // A negative zero reads back as a plain zero, so it is written as one: a
  // record text written twice stays the same text.
  if (value == 0) return "0";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

double ReadRealToken(std::string_view token) {
  double value = 0;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone; the C conversion says which way.
    return std::strtod(std::string(token).c_str(), nullptr);
  }
  return result.ec == std::errc() ? value : 0;
}

double ReadIntegerToken(std::string_view token, bool basePrefix) {
  double value = 0;
  std::size_t i = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) value = value * 10 + (token[i] - '0');
  if (value != 0 || !basePrefix || token.size() < 3 || token[0] != '0' || (token[1] != 'x' && token[1] != 'X'))
    return value;
  for (i = 2; i < token.size(); ++i) {
    const char c = token[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return value;
}
