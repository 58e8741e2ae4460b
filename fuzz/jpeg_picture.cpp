// Fuzz target for finding the picture at the front of a board file, which
// the file-list board reads for its thumbnails: any bytes.
#include <cstdint>
#include <cstdlib>

#include "documents/JpegPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::size_t length = JpegPictureLength(data, size);
  if (length > size) std::abort();
  if (length != 0 && (length < 4 || data[length - 2] != 0xFF || data[length - 1] != 0xD9)) std::abort();
  return 0;
}
