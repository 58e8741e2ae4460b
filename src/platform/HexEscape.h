#pragma once

#include <string>

// Appends a byte as "\x" and two lower-case hex digits, the form escaped
// texts give a control character.
inline void AppendHexEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}
