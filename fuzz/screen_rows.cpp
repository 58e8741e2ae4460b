// Rows of the screen are read in whatever pixel layout the X server's setup
// describes: any layout must be refused or read, reading no byte past the
// row and giving opaque colours.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/PixelLayout.h"
#include "platform/LittleEndian.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 15;
  if (size < kHeader) return 0;
  TPixelLayout layout;
  layout.bitsPerPixel = data[0];
  layout.mostSignificantFirst = data[1] & 1;
  layout.redMask = GetLe32(data + 2);
  layout.greenMask = GetLe32(data + 6);
  layout.blueMask = GetLe32(data + 10);
  if (!IsReadableLayout(layout)) return 0;
  const size_t fit = (size - kHeader) / static_cast<size_t>(layout.BytesPerPixel());
  const int width = static_cast<int>(fit < data[14] ? fit : data[14]);
  // The row is copied out so that a read past it is caught.
  const std::vector<uint8_t> row(data + kHeader, data + kHeader + width * layout.BytesPerPixel());
  std::vector<uint32_t> pixels(static_cast<size_t>(width));
  LayoutRowToArgb(row.data(), width, layout, pixels.data());
  for (const uint32_t pixel : pixels)
    if (pixel >> 24 != 0xFF) __builtin_trap();
  return 0;
}
