#pragma once

#include <cstddef>
#include <string>

enum class TTextEncoding { ShiftJis, Utf16Le };

// Converts stored text in the system code page (CP932) or UTF-16LE to UTF-8.
// A byte (Shift-JIS) or code unit (UTF-16) that starts no character becomes
// U+FFFD; a sequence cut off at the end is dropped.
std::string ConvertToUtf8(TTextEncoding encoding, const char* bytes, size_t count);
