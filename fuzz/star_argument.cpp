// Fuzz target for the "*****" command-line argument: any command line gives
// sides within -1 .. kMaxBoardSide + 1 and a name that is the line's own
// end, which becomes a part name that the expression language can use.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/StarArguments.h"
#include "core/PartName.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string line(reinterpret_cast<const char*>(data), size);
  const TStarArguments star = ReadStarArguments(line);
  for (const int side : {star.Width, star.Height})
    if (side < -1 || side > kMaxBoardSide + 1) std::abort();
  if (star.HasName == star.Name.empty()) std::abort();
  if (line.compare(line.size() - star.Name.size(), star.Name.size(), star.Name) != 0) std::abort();
  const std::string name = SanitizePartName(star.Name, false);
  if (name.empty() || name.find(' ') != std::string::npos || (name[0] >= '0' && name[0] <= '9')) std::abort();
  return 0;
}
