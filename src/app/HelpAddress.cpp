#include "app/HelpAddress.h"

#include <cstdio>

#include "script/Values.h"

namespace {

bool Plain(unsigned char c, bool inPath) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || (inPath ? c == '/' : c == '@');
}

// Every byte that an address does not carry as it is goes as %XX.
std::string Escaped(const std::string& text, bool inPath) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (Plain(c, inPath)) {
      out += ch;
      continue;
    }
    char code[4];
    // Three characters plus the terminator fill code exactly; a space (0x20) becomes "%20".
    std::snprintf(code, sizeof code, "%%%02X", c);
    out += code;
  }
  return out;
}

}  // namespace

std::string HelpAddress(const std::string& file, const std::string& topic) {
  std::string word(TrimText(topic));
  if (word.empty()) return file;
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return "file://" + Escaped(file, true) + "#" + Escaped(word, false);
}
