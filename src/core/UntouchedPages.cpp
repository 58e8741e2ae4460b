#include "core/UntouchedPages.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The page map's entry bits: the page is in memory, or swapped out.
constexpr std::uint64_t kPagePresent = std::uint64_t{1} << 63;
constexpr std::uint64_t kPageSwapped = std::uint64_t{1} << 62;
// Entries read from the page map at a time.
constexpr std::size_t kEntriesPerRead = 512;

// Hands visit(from, to, touched) each page's share of the bytes in order,
// until it answers false. False when the page map could not be read for
// every page visited.
template <class TVisit>
bool VisitPages(const std::uint8_t* bytes, std::size_t length, TVisit visit) {
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return false;
  const auto page = static_cast<std::uintptr_t>(pageSize);
  const auto start = reinterpret_cast<std::uintptr_t>(bytes);
  const std::uintptr_t stop = start + length;
  std::uintptr_t first = start / page;
  const std::uintptr_t end = (stop + page - 1) / page;
  const int map = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (map < 0) return false;
  bool read = true, going = true;
  std::uint64_t entries[kEntriesPerRead];
  while (going && first < end) {
    const std::size_t count = std::min<std::uintptr_t>(kEntriesPerRead, end - first);
    const auto wanted = static_cast<ssize_t>(count * sizeof(std::uint64_t));
    if (pread(map, entries, static_cast<std::size_t>(wanted), static_cast<off_t>(first * sizeof(std::uint64_t))) !=
        wanted) {
      read = false;
      break;
    }
    for (std::size_t i = 0; going && i < count; ++i) {
      const std::uintptr_t from = std::max(start, (first + i) * page), to = std::min(stop, (first + i + 1) * page);
      // A page never faulted in has neither bit; a page only read counts
      // as touched.
      const bool touched = (entries[i] & (kPagePresent | kPageSwapped)) != 0;
      going = visit(bytes + (from - start), bytes + (to - start), touched);
    }
    first += count;
  }
  close(map);
  return read;
}

}  // namespace

bool BytesAreZero(const void* bytes, std::size_t length) {
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, b + i, 8);
    if (word != 0) return false;
  }
  for (; i < length; ++i)
    if (b[i] != 0) return false;
  return true;
}

bool AnonymousBytesAreZero(const void* bytes, std::size_t length) {
  if (length == 0) return true;
  bool zero = true;
  const bool asked = VisitPages(static_cast<const std::uint8_t*>(bytes), length,
                                [&](const std::uint8_t* from, const std::uint8_t* to, bool touched) {
                                  if (touched) zero = BytesAreZero(from, static_cast<std::size_t>(to - from));
                                  return zero;
                                });
  // A page map that failed part way has vouched for nothing.
  return asked ? zero : BytesAreZero(bytes, length);
}

bool PagesNeverTouched(const void* bytes, std::size_t length) {
  if (length == 0) return true;
  if (!bytes) return false;
  bool untouched = true;
  const bool asked = VisitPages(static_cast<const std::uint8_t*>(bytes), length,
                                [&](const std::uint8_t*, const std::uint8_t*, bool touched) {
                                  untouched = !touched;
                                  return untouched;
                                });
  return asked && untouched;
}
