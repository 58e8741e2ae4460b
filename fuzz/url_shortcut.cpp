// Fuzz target for the reader of internet shortcut (".url") files: any text
// gives a target without control characters or surrounding blanks.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ShortcutFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  const std::string target = ReadInternetShortcutTarget(std::string(reinterpret_cast<const char*>(data), size));
  for (unsigned char c : target)
    if (c < 32) std::abort();
  if (!target.empty() && (static_cast<unsigned char>(target.front()) <= ' ' || static_cast<unsigned char>(target.back()) <= ' '))
    std::abort();
  return 0;
}
