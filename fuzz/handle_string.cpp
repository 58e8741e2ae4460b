// Reads text records from a file descriptor holding the input until the end.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/FileServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = ::memfd_create("handle_string", MFD_CLOEXEC);
  if (fd < 0) return 0;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  ::lseek(fd, 0, SEEK_SET);
  std::string text;
  for (;;) {
    const off_t before = ::lseek(fd, 0, SEEK_CUR);
    const int used = ReadStringFromHandle(fd, text);
    if (used < 0 || static_cast<size_t>(used) > 65536) __builtin_trap();
    if (::lseek(fd, 0, SEEK_CUR) == before) break;  // the end: nothing more to read
    if (static_cast<size_t>(::lseek(fd, 0, SEEK_CUR)) >= written) break;
  }
  ::close(fd);
  return 0;
}
