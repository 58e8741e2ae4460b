#include "core/ZeroedBuffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Below this the heap's own zeroing is cheaper than a mapping.
constexpr std::size_t kMappedFrom = 256 * 1024;

// The page map's entry bits: the page is in memory, or swapped out.
constexpr std::uint64_t kPagePresent = std::uint64_t{1} << 63;
constexpr std::uint64_t kPageSwapped = std::uint64_t{1} << 62;
// Entries read from the page map at a time.
constexpr std::size_t kEntriesPerRead = 512;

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
  if (Size < kMappedFrom) return false;
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return false;
  const auto page = static_cast<std::uintptr_t>(pageSize);
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(Bytes + offset);
  std::uintptr_t first = start / page;
  const std::uintptr_t end = (start + length + page - 1) / page;
  // A page never faulted in has neither bit: it reads as the zeros the
  // mapping started with. A page only read counts as touched.
  const int map = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (map < 0) return false;
  bool untouched = true;
  std::uint64_t entries[kEntriesPerRead];
  while (untouched && first < end) {
    const std::size_t count = std::min<std::uintptr_t>(kEntriesPerRead, end - first);
    const auto bytes = static_cast<ssize_t>(count * sizeof(std::uint64_t));
    if (pread(map, entries, static_cast<std::size_t>(bytes), static_cast<off_t>(first * sizeof(std::uint64_t))) != bytes) {
      untouched = false;
      break;
    }
    untouched = std::none_of(entries, entries + count,
                             [](std::uint64_t e) { return (e & (kPagePresent | kPageSwapped)) != 0; });
    first += count;
  }
  close(map);
  return untouched;
}
