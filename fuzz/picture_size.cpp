// Any bytes as a picture file whose size is read from its header alone: the
// segment walk of a JPEG and the fixed fields of PNG, GIF and BMP must end,
// reading only what the file holds.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/PictureSize.h"
#include "platform/PosixFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A file in memory, named through /proc: the reader opens a path.
  static const int fd = memfd_create("picture", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 0) != 0 || !WriteAt(fd, data, static_cast<long long>(size), 0)) return 0;
  ReadPictureSize("/proc/self/fd/" + std::to_string(fd));
  return 0;
}
