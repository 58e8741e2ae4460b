/*
 * Converts text between UTF-16LE, CP932 and UTF-8 without ever failing: bad or unconvertible input
 * becomes a replacement character. UTF-16 is decoded by hand, surrogate pairs included, while both
 * CP932 directions go through iconv into a 1024-byte buffer that is emptied into the result after
 * each call. When iconv cannot open a converter, ASCII passes through and every other byte is
 * replaced.
 */
#include "storage/TextConvert.h"

#include <iconv.h>

#include <cerrno>

#include "platform/LittleEndian.h"

namespace {

// The byte count follows the code point's range; for example 0x3042 is below 0x10000, so it takes
// three bytes: E3 81 82.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr std::uint32_t kReplacement = 0xFFFD;

}  // namespace

std::string Utf16LeToUtf8(const std::uint8_t* bytes, std::size_t count) {
  std::string out;
  // An odd trailing byte makes no unit and is dropped.
  std::size_t units = count / 2;
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t u = GetLe16(bytes + 2 * i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
      std::uint32_t low = GetLe16(bytes + 2 * i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the low unit is
        // consumed too.
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A surrogate left unpaired (a lone low unit, or a high unit not followed by a low one)
    // becomes U+FFFD.
    AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? kReplacement : u);
  }
  return out;
}

std::string Cp932ToUtf8(const std::uint8_t* bytes, std::size_t count) {
  std::string out;
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter: keep ASCII, replace the rest.
    for (std::size_t i = 0; i < count; ++i)
      if (bytes[i] < 0x80) out += static_cast<char>(bytes[i]);
      else AppendUtf8(out, kReplacement);
    return out;
  }
  char* in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(bytes));
  std::size_t inLeft = count;
  char buffer[1024];
  while (inLeft > 0) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    std::size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    // Bytes converted before a failure are kept before the error is handled.
    out.append(buffer, dst - buffer);
    if (r == static_cast<std::size_t>(-1)) {
      // E2BIG only means the buffer filled; the next pass starts with an empty buffer.
      if (errno == E2BIG) continue;
      // Invalid or truncated sequence: one replacement character per bad byte.
      AppendUtf8(out, kReplacement);
      ++in;
      --inLeft;
      // Resets the converter's shift state so conversion resumes cleanly after the skipped byte.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

std::string Utf8ToCp932(const std::string& text) {
  std::string out;
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (char c : text) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
  }
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    const std::size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    // Success means all input was consumed.
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (errno == EINVAL) break;  // a character cut off at the end
    // A character CP932 has no code for, or a byte that starts none: skip
    // the whole UTF-8 sequence.
    out += '?';
    // Skips the lead byte and its 10xxxxxx continuation bytes, so a three-byte character yields a
    // single '?'.
    std::size_t skip = 1;
    while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}
