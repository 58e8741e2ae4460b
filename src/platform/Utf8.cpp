/*
 * Decodes and encodes UTF-8 one code point at a time. WellFormedLength checks the lead byte, the
 * continuation bytes and the second-byte limits. NextCodePoint builds the code point from a
 * sequence it accepts, or gives U+FFFD and moves one byte on, so decoding always makes progress.
 * AppendUtf8 writes the shortest form back.
 */
#include "platform/Utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the sequence a lead byte starts; 0 for a byte that starts none.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong two-byte forms, and leads above 0xF4 would pass
  // U+10FFFF, so those bytes start nothing.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether the second byte keeps the sequence out of overlong forms,
// surrogates and code points beyond U+10FFFF.
bool SecondByteAllowed(unsigned char lead, unsigned char second) {
  // After E0 the second byte must be A0 or more, since lower would be overlong. After ED it must
  // be below A0, since A0 and up give U+D800–U+DFFF. After F0 it must be 90 or more, and after F4
  // below 90.
  if (lead == 0xE0) return second >= 0xA0;
  if (lead == 0xED) return second < 0xA0;
  if (lead == 0xF0) return second >= 0x90;
  if (lead == 0xF4) return second < 0x90;
  return true;
}

// The length of the well-formed sequence at at, 0 when there is none.
size_t WellFormedLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const size_t length = SequenceLength(byte(at));
  // A sequence cut off by the end of the text counts as malformed, so "\xC3" alone gives U+FFFD.
  if (length == 0 || length > text.size() - at) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  if (length >= 3 && !SecondByteAllowed(byte(at), byte(at + 1))) return 0;
  return length;
}

}  // namespace

char32_t NextCodePoint(std::string_view text, size_t& at) {
  const size_t length = WellFormedLength(text, at);
  if (length == 0) {
    ++at;
    return kReplacement;
  }
  const auto lead = static_cast<unsigned char>(text[at]);
  // The lead keeps its low 7 − length bits (mask 0x1F, 0x0F or 0x07). For C3 A9 that gives 3, and
  // (3 << 6) | 0x29 gives U+00E9.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  at += length;
  return code;
}

void AppendUtf8(std::string& out, char32_t code) {
  if ((code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) code = kReplacement;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::u32string Utf8ToCodePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) out += NextCodePoint(text, at);
  return out;
}

std::string CodePointsToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t code : text) AppendUtf8(out, code);
  return out;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = WellFormedLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}
