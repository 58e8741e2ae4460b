// Fuzz target for the readers of window properties other programs and the
// window manager write: the frame a window is given, atom and window lists,
// a process id and a title. The first five bytes are the answer's type and
// format, the rest its value.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Utf8.h"
#include "platform/X11Property.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5 || size > (1u << 16)) return 0;
  TX11Property property;
  std::memcpy(&property.type, data, 4);
  property.format = data[4];
  property.value = {data + 5, size - 5};
  if (const auto extents = FrameExtentsOf(property, property.type)) {
    for (const int border : {extents->left, extents->right, extents->top, extents->bottom})
      if (border < 0 || border > 4096) std::abort();
  }
  AtomListHolds(property, property.type, 0);
  if (ItemsOf(property, property.type).size() * 4 > property.value.size()) std::abort();
  CardinalOf(property, property.type);
  // Read as UTF-8 and as Latin-1.
  for (const std::uint32_t other : {property.type, property.type + 1}) {
    const std::string title = TitleOf(property, other, property.type);
    if (!IsValidUtf8(title) || Utf8ToCodePoints(title).size() > kX11TitleLength) std::abort();
  }
  return 0;
}
