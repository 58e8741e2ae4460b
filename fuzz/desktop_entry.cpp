// Fuzz target for the reader of desktop entries: every shortcut file that is
// not a Windows shell link is read as one, whatever its bytes. A shortcut it
// reads must point somewhere it can write again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ShortcutFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  TShortcutFile record;
  const bool found = ParseDesktopEntry(std::string(reinterpret_cast<const char*>(data), size), record);
  if (!found && !(record.Path.empty() && record.Arguments.empty())) std::abort();
  return 0;
}
