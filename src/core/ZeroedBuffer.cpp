#include "core/ZeroedBuffer.h"

#include "core/UntouchedPages.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {

// Below this the heap's own zeroing is cheaper than a mapping.
constexpr std::size_t kMappedFrom = 256 * 1024;

}  // namespace

TZeroedBuffer::TZeroedBuffer(std::size_t size) {
  if (size == 0) return;
  void* bytes = nullptr;
  if (size >= kMappedFrom) {
    bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED) bytes = nullptr;
  } else {
    bytes = std::calloc(size, 1);
  }
  if (!bytes) return;
  Bytes = static_cast<std::uint8_t*>(bytes);
  Size = size;
}

void TZeroedBuffer::clear() {
  if (!Bytes) return;
  if (Size >= kMappedFrom)
    munmap(Bytes, Size);
  else
    std::free(Bytes);
  Bytes = nullptr;
  Size = 0;
}

bool TZeroedBuffer::IsUntouched(std::size_t offset, std::size_t length) const {
  if (offset > Size || length > Size - offset) return false;
  if (length == 0) return true;
  // A small block is the heap's, cleared by writing it: only a mapping of
  // our own can be untouched.
  if (Size < kMappedFrom) return false;
  return PagesNeverTouched(Bytes + offset, length);
}
