// Metafiles opened, dropped or pasted as illustrations: the header, the
// palette and every record played into a small picture.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/Img.h"
#include "parts/MetafilePlayer.h"
#include "parts/MetafileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const TMetafileInfo info = ReadMetafileInfo(bytes);
  TImg image(TRect{0, 0, 48, 32});
  image.Fill(0xFF00FFFFu);
  PlayMetafile(bytes, info, image);
  return 0;
}
