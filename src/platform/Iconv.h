#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class TTextEncoding { ShiftJis, Utf16Le };

// Converts stored text in the system code page (CP932) or UTF-16LE to UTF-8.
// A byte (Shift-JIS) or code unit (UTF-16) that starts no character becomes
// U+FFFD; a sequence cut off at the end is dropped.
std::string ConvertToUtf8(TTextEncoding encoding, const char* bytes, size_t count);

// The same for a Windows code page by number (932, 1252, ...); a code page
// the system cannot convert is read as 1252.
std::string ConvertCodePageToUtf8(int codePage, const char* bytes, size_t count);

// The CP932 bytes of one character; false when the code page has none that
// reads back as it.
bool CodePointToCp932(char32_t code, std::string& bytes);

// Text in the system code page (CP932) where a stored field takes it: a
// character it has no code for, or bytes that start none, become one "?"; a
// character cut off at the end is dropped. Either clears *lossless when given.
std::string Utf8ToCp932(std::string_view text, bool* lossless = nullptr);
