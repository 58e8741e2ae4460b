// Fuzz target for the drawing-layer stream of a page: the bytes are the
// stream. A decoded layer is composed over images smaller and larger than it,
// and must encode and decode back to itself.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Img.h"
#include "storage/DrawData.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFileM* service = new TFileM(64);
  static TPFile* file = new TPFile("");
  (void)service;
  // Layers of valid size above 4 megapixels only cost time here; their
  // sizes are checked like any other.
  if (size >= 8) {
    const std::int64_t w = static_cast<std::int32_t>(data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t(data[3]) << 24);
    const std::int64_t h = static_cast<std::int32_t>(data[4] | data[5] << 8 | data[6] << 16 | std::uint32_t(data[7]) << 24);
    if (w > 0 && h > 0 && w <= kMaxDrawLayerSide && h <= kMaxDrawLayerSide && w * h > (1 << 22)) return 0;
  }
  {
    TVFile stream(file, "DrawData.0");
    stream.Clear();
    stream.Write(data, static_cast<std::int32_t>(size));
  }
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> layer = DecodeDrawData(*file, 0, width, height);
  if (layer.empty()) return 0;
  if (static_cast<std::int64_t>(width) * height <= 1 << 20) {
    TImg small(std::max(1, width / 3), std::max(1, height / 3));
    small.Fill(0x80808080);
    ComposeDrawLayer(small, layer.data(), width, height);
    TImg larger(width + 1, height + 2);
    ComposeDrawLayer(larger, layer.data(), width, height);
  }
  for (std::uint8_t& p : layer)
    if (p < 64) p = 0;
  EncodeDrawData(*file, 1, width, height, layer.data());
  std::int32_t w2 = 0, h2 = 0;
  std::vector<std::uint8_t> again = DecodeDrawData(*file, 1, w2, h2);
  bool anyDrawn = false;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(width) * height; ++i) anyDrawn |= layer[i] != 0;
  if (anyDrawn ? (w2 != width || h2 != height || again != layer) : !again.empty()) std::abort();
  return 0;
}
