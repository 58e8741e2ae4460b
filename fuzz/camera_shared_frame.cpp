// Fuzz target for a camera's shared memory as a client reads it: the bytes
// stand for the whole mapping another process wrote; the header check, the
// copy and the drawing into a picture must stay inside it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Img.h"
#include "media/camera/CameraFrame.h"
#include "platform/SharedFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int w = 0, h = 0;
  const bool fits = CheckedFrameSize(data, size, w, h);
  if (fits && (w <= 0 || h <= 0 || 16 + static_cast<std::uint64_t>(w) * h * 3 > size)) std::abort();
  std::vector<std::uint8_t> out(size);
  int cw = 0, ch = 0;
  const bool copied = CopySharedFrame(data, size, out.data(), out.size(), cw, ch);
  if (copied != fits || (copied && (cw != w || ch != h))) std::abort();
  if (copied) {
    TImg picture(17, 9);
    DrawCameraFrame(picture, out.data(), cw, ch, data[8] & 1, data[8] & 2, 0xFF000000);
  }
  return 0;
}
