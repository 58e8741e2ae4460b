/*
 * Byte-level rules over UTF-8 text: trimming with removal of trailing digits, case-blind equality,
 * escapes for quoted text, a length-first sort comparison, and printf formatting into a
 * std::string.
 */
#include "core/TextRules.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>

#include "platform/HexEscape.h"

namespace {

// Multi-byte UTF-8 bytes are all 128 or more, so only ASCII blanks and controls are trimmed.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

size_t CountCharacters(const std::string& text) {
  size_t count = 0;
  for (const char c : text) {
    // Continuation bytes have the form 10xxxxxx; skipping them counts code points, not bytes.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

unsigned char AsciiLower(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

}  // namespace

std::string StripTrailingDigits(const std::string& name) {
  size_t begin = 0;
  size_t end = name.size();
  while (begin < end && IsBlankOrControl(name[begin])) ++begin;
  while (end > begin && IsBlankOrControl(name[end - 1])) --end;
  while (end > begin && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
  if (begin == end) return "_";
  return name.substr(begin, end - begin);
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::string EscapeText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        // Only bytes below 32 become hex escapes; DEL and every byte from 128 pass through
        // unchanged.
        if (u < 32) {
          AppendHexEscape(out, u);
        } else {
          out += c;
        }
    }
  }
  return out;
}

int CompareByLengthThenText(const std::vector<std::string>& list, std::size_t index1, std::size_t index2) {
  const std::string& a = list.at(index1);
  const std::string& b = list.at(index2);
  const size_t lengthA = CountCharacters(a);
  const size_t lengthB = CountCharacters(b);
  // Texts with the same character count can still differ in byte length, which the loop and the
  // byte-size test below then settle.
  if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char ca = AsciiLower(a[i]);
    const unsigned char cb = AsciiLower(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // When one text is a case-blind prefix of the other, the shorter in bytes sorts first.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

void FormatAnsiText(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  // The measuring call consumes its argument list, so it works on a copy and args stays intact for
  // the real write.
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) {
    out.clear();
  } else {
    // One extra byte lets vsnprintf write its terminating zero, which the resize below then drops.
    out.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(length));
  }
  va_end(args);
}
