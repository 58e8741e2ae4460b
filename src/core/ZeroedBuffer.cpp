#include "core/ZeroedBuffer.h"

#include "core/UntouchedPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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
  WarmedTo = 0;
}

bool TZeroedBuffer::Warm(std::chrono::steady_clock::time_point deadline) {
  const long pageSize = sysconf(_SC_PAGESIZE);
  const std::size_t page = pageSize > 0 ? static_cast<std::size_t>(pageSize) : 4096;
#ifdef MADV_POPULATE_WRITE
  // A mapping of our own (page-aligned) is mapped a run of pages per call:
  // a fault a page costs several times more than the kernel's own walk. The
  // pages are still written once each, as below: under a hypervisor that
  // backs guest memory lazily, a page the kernel only mapped costs its
  // first write again. The bytes stay as they are. Where the system cannot
  // map them ahead, the pages are touched one by one below.
  constexpr std::size_t kRunPages = 16;
  while (Size >= kMappedFrom && WarmedTo < Size) {
    const std::size_t run = std::min(Size - WarmedTo, kRunPages * page);
    if (madvise(Bytes + WarmedTo, run, MADV_POPULATE_WRITE) != 0) break;
    for (std::size_t at = WarmedTo; at < WarmedTo + run; at += page) {
      volatile std::uint8_t* byte = Bytes + at;
      *byte = *byte;
    }
    WarmedTo += run;
    if (std::chrono::steady_clock::now() >= deadline) return WarmedTo < Size;
  }
#endif
  while (WarmedTo < Size) {
    // Written back as read: the page is faulted in for writing, which the
    // drawing will do, and keeps its byte.
    volatile std::uint8_t* byte = Bytes + WarmedTo;
    *byte = *byte;
    // On to the start of the next page (the block need not start on one).
    const std::size_t next = (reinterpret_cast<std::uintptr_t>(Bytes) + WarmedTo) / page * page + page;
    WarmedTo = std::min(Size, next - reinterpret_cast<std::uintptr_t>(Bytes));
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  return WarmedTo < Size;
}

bool TZeroedBuffer::IsUntouched(std::size_t offset, std::size_t length) const {
  if (offset > Size || length > Size - offset) return false;
  if (length == 0) return true;
  // A small block is the heap's, cleared by writing it: only a mapping of
  // our own can be untouched.
  if (Size < kMappedFrom) return false;
  return PagesNeverTouched(Bytes + offset, length);
}
