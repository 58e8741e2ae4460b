/*
 * Writes a TRect as four comma-separated decimal numbers and reads such text back into a TRect.
 */
#include "model/BoxText.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>

std::string BoxText(const TRect& box) {
  return std::to_string(box.left) + "," + std::to_string(box.top) + "," + std::to_string(box.right) + "," +
         std::to_string(box.bottom);
}

std::optional<TRect> ParseBoxText(const std::string& text) {
  std::int32_t v[4] = {};
  const char* at = text.c_str();
  for (std::int32_t& number : v) {
    char* end = nullptr;
    errno = 0;
    const long long read = std::strtoll(at, &end, 10);
    if (end == at || errno == ERANGE || read < std::numeric_limits<std::int32_t>::min() ||
        read > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    number = static_cast<std::int32_t>(read);
    // A comma after a number is skipped. strtoll skips leading spaces, so "1 2 3 4" also parses,
    // and text after the fourth number is ignored.
    at = *end == ',' ? end + 1 : end;
  }
  return TRect{v[0], v[1], v[2], v[3]};
}
