/*
 * Cell text rules: cut trailing blanks and control bytes, read the decimal a cell starts with (0
 * when none), and test whether a whole trimmed cell is a finite number.
 */
#include "parts/table/TableText.h"

#include <charconv>
#include <cmath>

#include "script/Values.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

double LeadingDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // from_chars reads no sign but '-', no hexadecimal and no locale.
  double value = 0;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  // Needing a digit or point after the sign keeps "inf" and "nan" out; "--5" reads as 0.
  if (first == last || !(IsDigit(*first) || *first == '.')) return 0;
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) return 0;
  if (end == first) return 0;
  return negative ? -value : value;
}

bool ReadsAsNumber(std::string_view text, double& value) {
  text = TrimText(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // isfinite turns away "inf" and "nan", which from_chars accepts; "++1" already failed above.
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}
