// The cursor and share-icon pictures read from the assets folder.
#include <cstddef>
#include <cstdint>

#include "core/ArtPicture.h"
#include "core/CursorIds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDecodedImage image;
  DecodeArtPicture(data, size, kCursorSize, kCursorSize, image);
  DecodeArtPicture(data, size, kShareIconSize * kShareIconCount, kShareIconSize, image);
  return 0;
}
