// Fuzz target for the reader of Windows shell links that arrive with boards.
#include <cstdint>

#include "platform/ShortcutFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TShortcutFile record;
  ParseShellLink(data, size, record);
  return 0;
}
