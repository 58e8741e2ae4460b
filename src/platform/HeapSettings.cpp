#include "platform/HeapSettings.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Freed memory at the heap's top is given back only beyond this.
constexpr int kTrimThreshold = 256 * 1024 * 1024;
// Blocks up to this size (a full-screen picture) come from the heap; glibc
// takes no larger value on 64-bit systems.
constexpr int kMmapThreshold = 32 * 1024 * 1024;
// The warmed room is taken in blocks well under that, so that each comes
// from the heap and goes back to it.
constexpr std::size_t kWarmBlock = 8 * 1024 * 1024;
// Faulted in a piece at a time, one large page.
constexpr std::size_t kLargePage = 2 * 1024 * 1024;

}  // namespace

void KeepHeapBetweenUses() {
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}

bool FaultInForWriting(void* start, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0 || length == 0) return false;
  const auto page = static_cast<std::uintptr_t>(pageSize);
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(start) + length) & ~(page - 1);
  for (std::uintptr_t end = to; end > from;) {
    const std::uintptr_t begin = end - from > kLargePage ? end - kLargePage : from;
    // Only the page tables change: a page already in place, being written
    // by another thread, is left as it is.
    if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) != 0) return false;
    end = begin;
  }
  return true;
#else
  (void)start, (void)length;
  return false;
#endif
}

THeapWarmer::THeapWarmer(std::size_t bytes) {
  // The room is found by taking it from the heap and handing it back: freed
  // at the top it is not trimmed, and the next blocks are cut from it.
  std::vector<std::pair<void*, std::size_t>> room;
  for (std::size_t taken = 0; taken < bytes; taken += kWarmBlock) {
    const std::size_t size = std::min(kWarmBlock, bytes - taken);
    void* block = std::malloc(size);
    if (!block) break;
    room.emplace_back(block, size);
  }
  for (auto it = room.rbegin(); it != room.rend(); ++it) {
#ifdef MADV_HUGEPAGE
    // In large pages where the system has them, as the pictures ask for.
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(it->first);
    const std::uintptr_t from = (start + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
    const std::uintptr_t to = (start + it->second) & ~std::uintptr_t{kLargePage - 1};
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
    std::free(it->first);
  }
  if (room.empty()) return;
  Worker = std::thread([room = std::move(room)] {
    for (auto it = room.rbegin(); it != room.rend(); ++it)
      if (!FaultInForWriting(it->first, it->second)) return;
  });
}

THeapWarmer::~THeapWarmer() {
  if (Worker.joinable()) Worker.join();
}
