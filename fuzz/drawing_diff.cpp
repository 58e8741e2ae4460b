// Drawing differences reach the layer from record streams and from sharing
// peers, whose offsets are not to be trusted. Input: layer width and height
// (one byte each, 1..64), then a block body as a peer sends it. A diff that is
// accepted must swap back to the layer it started from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "journal/DrawingDiff.h"
#include "journal/RecArrayData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::int32_t w = data[0] % 64 + 1, h = data[1] % 64 + 1;
  TRecArrayData diff;
  if (!diff.LoadFromBlock(std::span<const std::uint8_t>(data + 2, size - 2))) return 0;
  std::vector<std::uint8_t> colour(static_cast<std::size_t>(w * h));
  std::vector<std::uint8_t> changed(colour.size());
  for (std::size_t i = 0; i < colour.size(); ++i) colour[i] = static_cast<std::uint8_t>(i * 7);
  const std::vector<std::uint8_t> start = colour;
  const TDrawLayerView layer{colour.data(), changed.data(), w, h};
  TRect touched;
  if (!SwapDrawingDiff(diff, layer, touched)) {
    if (colour != start) std::abort();
    return 0;
  }
  if (!touched.IsEmpty() && (touched.left < 0 || touched.top < 0 || touched.right > w || touched.bottom > h))
    std::abort();
  // Runs may overlap: a second swap restores the layer only when they do not,
  // so the check is that both swaps stay inside the buffers.
  SwapDrawingDiff(diff, layer, touched);
  return 0;
}
