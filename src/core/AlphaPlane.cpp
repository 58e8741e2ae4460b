#include "core/AlphaPlane.h"

#include <algorithm>
#include <cstring>

namespace {

void PutToken(std::vector<uint8_t>& out, uint8_t value, uint32_t count) {
  out.push_back(value);
  if (count == 0) return;
  out.push_back(value);
  if (count <= 254) {
    out.push_back(static_cast<uint8_t>(count));
  } else if (count <= 65279) {
    out.insert(out.end(), {0xFF, static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)});
  } else {
    out.insert(out.end(), {0xFF, 0xFF, static_cast<uint8_t>(count >> 24), static_cast<uint8_t>(count >> 16),
                           static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)});
  }
}

}  // namespace

void EncodeAlphaPlane(const uint32_t* pixels, size_t count, std::vector<uint8_t>& out) {
  // Runs are found four pixels at a time: pictures are mostly long runs.
  for (size_t start = 0; start < count;) {
    const uint32_t alpha = pixels[start] >> 24;
    const uint32_t bits = alpha << 24;
    size_t end = start + 1;
    while (end + 4 <= count &&
           ((pixels[end] ^ bits) | (pixels[end + 1] ^ bits) | (pixels[end + 2] ^ bits) | (pixels[end + 3] ^ bits)) >> 24 == 0)
      end += 4;
    while (end < count && pixels[end] >> 24 == alpha) ++end;
    // The first run counts all its pixels, a later one those after its first.
    PutToken(out, static_cast<uint8_t>(alpha), static_cast<uint32_t>(start == 0 ? end : end - start - 1));
    start = end;
  }
}

TPlaneResult DecodeAlphaPlane(const uint8_t* data, size_t size, std::vector<uint8_t>& plane, size_t total) {
  TPlaneResult result;
  const size_t kept = plane.size();
  if (size == 0 || total == 0) return result;
  uint8_t previous = data[0];
  size_t at = 1, filled = 0;
  while (filled < total && at < size) {
    const uint8_t c = data[at++];
    if (c != previous) {
      if (filled < kept) plane[filled] = c;
      ++filled;
      previous = c;
      continue;
    }
    uint64_t n;
    if (at >= size) break;
    if (data[at] != 0xFF) {
      n = data[at++];
    } else if (size - at >= 2 && data[at + 1] == 0xFF) {
      if (size - at < 6) {
        at = size;
        break;
      }
      n = uint64_t{data[at + 2]} << 24 | uint64_t{data[at + 3]} << 16 | uint64_t{data[at + 4]} << 8 | data[at + 5];
      at += 6;
    } else {
      if (size - at < 3) {
        at = size;
        break;
      }
      n = uint64_t{data[at + 1]} << 8 | data[at + 2];
      at += 3;
    }
    if (n > total - filled) {
      result.Damaged = true;
      break;
    }
    if (filled < kept) std::memset(plane.data() + filled, c, std::min<size_t>(static_cast<size_t>(n), kept - filled));
    filled += static_cast<size_t>(n);
  }
  result.End = at;
  return result;
}

TOldPlaneResult DecodeOldAlphaPlane(const uint8_t* data, size_t size, std::vector<uint8_t>& plane) {
  TOldPlaneResult result;
  const size_t total = plane.size();
  size_t at = 0, filled = 0;
  while (filled < total && at < size) {
    const uint8_t c = data[at++];
    size_t run = 1;
    if (at < size && data[at] == c) {
      if (at + 1 >= size) {
        at = size;
        break;
      }
      const uint8_t k = data[at + 1];
      run = (k == 0 ? 255u : k) + 1u;
      at += 2;
    }
    if (run > total - filled) {
      result.Damaged = true;
      break;
    }
    std::memset(plane.data() + filled, c, run);
    filled += run;
  }
  if (!result.Damaged && filled == total && at < size && data[at] == 'M') {
    result.FollowedByM = true;
    result.End = at + 1;
  } else {
    result.End = at;
  }
  return result;
}
