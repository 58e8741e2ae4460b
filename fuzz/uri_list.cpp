// File lists arrive from other programs as text/uri-list on the clipboard and
// in drops: any bytes must read without a fault, every path read must be an
// absolute path without NUL bytes, and writing the paths read and reading
// them again must give the same paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/UriList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> paths =
      ReadUriList(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::string& path : paths)
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) std::abort();
  if (ReadUriList(MakeUriList(paths)) != paths) std::abort();
  return 0;
}
