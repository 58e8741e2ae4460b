// Number texts and display masks come from boards, CSV files and the clipboard.
// Input: byte 0 the width, byte 1 the decimals, bytes 2-9 a double taken as is
// (NaN, infinities, subnormals), then a mask and a number text separated by the
// first line feed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/NumberText.h"

namespace {

void CheckWidth(double value, int width, int decimals) {
  const std::string text = FormatNumberToWidth(value, width, decimals);
  const size_t limit = static_cast<size_t>(std::min(std::abs(width), 32));
  if (text.empty() || text.size() > (width == 0 ? 1 : limit)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  const int width = static_cast<int8_t>(data[0]);
  const int decimals = data[1];
  double raw;
  std::memcpy(&raw, data + 2, sizeof raw);
  const std::string_view rest(reinterpret_cast<const char*>(data + 10), size - 10);
  const size_t split = rest.find('\n');
  const std::string mask(rest.substr(0, split));
  const std::string_view text = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);

  const double parsed = ParseNumberText(text);
  for (const double value : {parsed, raw}) {
    FormatNumberByMask(mask, value);
    FormatFloatTrim(value, decimals);
    FormatFloatFixed(value, decimals - 128);
    CheckWidth(value, width, decimals);
  }
  return 0;
}
