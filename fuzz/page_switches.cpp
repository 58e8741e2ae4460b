// Fuzz target for the command line's page switches and page lists: any
// command line, any page count. A page list names only pages the board has.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "documents/PageSwitches.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const int pages = data[0] % 64;
  const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  const TPageSwitches found = ScanPageSwitches(line, [](const std::string& word) { return word == "/tmp"; });
  if (found.Speed && (*found.Speed < 0 || *found.Speed > 500)) std::abort();
  if (found.Volume && (*found.Volume < 0 || *found.Volume > 100)) std::abort();
  const std::vector<int> list = ParsePageList(found.PageList.value_or(line), pages, 1000);
  if (list.size() > 1000) std::abort();
  for (int page : list)
    if (page < 0 || page >= pages) std::abort();
  return 0;
}
