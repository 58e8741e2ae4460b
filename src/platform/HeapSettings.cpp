#include "platform/HeapSettings.h"

#include <malloc.h>

namespace {

// Freed memory at the heap's top is given back only beyond this.
constexpr int kTrimThreshold = 256 * 1024 * 1024;
// Blocks up to this size (a full-screen picture) come from the heap; glibc
// takes no larger value on 64-bit systems.
constexpr int kMmapThreshold = 32 * 1024 * 1024;

}  // namespace

void KeepHeapBetweenUses() {
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}
