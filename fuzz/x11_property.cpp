// Fuzz target for the readers of window properties the window manager
// writes: the frame it gives a window and the list of what it supports.
// The first five bytes are the answer's type and format, the rest its value.
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
  return 0;
}
