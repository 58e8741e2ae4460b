/*
 * Writes and reads bytes at the stream's position; a write past the end grows the block first.
 */
#include "storage/MemoryStream.h"

#include <algorithm>
#include <cstring>

void TMemoryStream::Write(const void* source, std::size_t count) {
  if (count == 0) return;
  if (Pos + count > Data.size()) Data.resize(Pos + count);
  std::memcpy(Data.data() + Pos, source, count);
  Pos += count;
}

std::size_t TMemoryStream::Read(void* destination, std::size_t count) {
  // A position beyond the end, as Seek allows, reads nothing and leaves the position unchanged.
  std::size_t n = Pos < Data.size() ? std::min(count, Data.size() - Pos) : 0;
  if (n) std::memcpy(destination, Data.data() + Pos, n);
  Pos += n;
  return n;
}
