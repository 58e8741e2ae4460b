// Fuzz target for user-dirs.dirs, the desktop's list of the user's folders:
// any text names either no folder or an absolute path without a control
// character.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/UserFolders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxUserDirsBytes) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* key : {"XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR"}) {
    const std::string folder = FolderFromUserDirs(text, key, "/home/u");
    if (folder.empty()) continue;
    if (folder[0] != '/') std::abort();
    for (const char c : folder)
      if (static_cast<unsigned char>(c) < 0x20) std::abort();
  }
  return 0;
}
