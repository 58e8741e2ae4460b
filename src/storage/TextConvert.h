#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Conversions of the stored text forms that are not UTF-8. Unconvertible
// input yields replacement characters, never an error.
std::string Utf16LeToUtf8(const std::uint8_t* bytes, std::size_t count);
// Shift-JIS (code page 932) as older boards store it.
std::string Cp932ToUtf8(const std::uint8_t* bytes, std::size_t count);
// Text in the system code page (CP932) where a stored field takes it: a
// character it has no code for becomes "?".
std::string Utf8ToCp932(const std::string& text);
