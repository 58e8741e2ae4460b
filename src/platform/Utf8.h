#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8, the program's text form, code point by code point.

// The code point at at, which advances past it; a malformed sequence gives
// U+FFFD and consumes one byte.
char32_t NextCodePoint(std::string_view text, size_t& at);
// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or a value
// beyond U+10FFFF).
void AppendUtf8(std::string& out, char32_t code);
std::u32string Utf8ToCodePoints(std::string_view text);
std::string CodePointsToUtf8(std::u32string_view text);
// Whether the text is well-formed UTF-8 throughout.
bool IsValidUtf8(std::string_view text);
