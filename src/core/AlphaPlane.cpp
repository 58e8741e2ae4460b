#include "core/AlphaPlane.h"

#include <algorithm>
#include <cstring>

#include "core/RowKernel.h"

#if TARMOLA_X86
#include <emmintrin.h>
#endif

namespace {

// Pixels looked at together: the bits of a mask of one group.
constexpr size_t kGroup = 16;
// Room the output grows by, and the room left before a group: it writes at
// most a token a pixel, 3 bytes but for one of 7 that ends a long run, and
// the last token of the plane may follow it.
constexpr size_t kOutChunk = size_t{64} << 10;
constexpr size_t kGroupBytes = 3 * kGroup + 2 * 7;

// Writes one token at `at`, answering the byte after it.
uint8_t* PutToken(uint8_t* at, uint8_t value, uint32_t count) {
  *at++ = value;
  if (count == 0) return at;
  *at++ = value;
  if (count <= 254) {
    *at++ = static_cast<uint8_t>(count);
  } else if (count <= 65279) {
    at[0] = 0xFF, at[1] = static_cast<uint8_t>(count >> 8), at[2] = static_cast<uint8_t>(count);
    at += 3;
  } else {
    at[0] = 0xFF, at[1] = 0xFF, at[2] = static_cast<uint8_t>(count >> 24), at[3] = static_cast<uint8_t>(count >> 16);
    at[4] = static_cast<uint8_t>(count >> 8), at[5] = static_cast<uint8_t>(count);
    at += 6;
  }
  return at;
}

// Bit i set when pixel i of the n (at most kGroup) pixels has another alpha
// than the pixel before it, the first compared with `before`.
uint32_t ChangesPlain(const uint32_t* pixels, size_t n, uint32_t before) {
  uint32_t changes = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t alpha = pixels[i] >> 24;
    changes |= static_cast<uint32_t>(alpha != before) << i;
    before = alpha;
  }
  return changes;
}

#if TARMOLA_X86
// The same for a whole group, with the alphas gathered into one vector of
// bytes and compared with themselves a byte further on.
uint32_t ChangesOfGroup(const uint32_t* pixels, uint32_t before) {
  const __m128i* in = reinterpret_cast<const __m128i*>(pixels);
  const __m128i low =
      _mm_packs_epi32(_mm_srli_epi32(_mm_loadu_si128(in), 24), _mm_srli_epi32(_mm_loadu_si128(in + 1), 24));
  const __m128i high =
      _mm_packs_epi32(_mm_srli_epi32(_mm_loadu_si128(in + 2), 24), _mm_srli_epi32(_mm_loadu_si128(in + 3), 24));
  const __m128i alphas = _mm_packus_epi16(low, high);
  const __m128i previous = _mm_or_si128(_mm_slli_si128(alphas, 1), _mm_cvtsi32_si128(static_cast<int>(before)));
  return static_cast<uint32_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(alphas, previous))) & 0xFFFF;
}
#else
uint32_t ChangesOfGroup(const uint32_t* pixels, uint32_t before) { return ChangesPlain(pixels, kGroup, before); }
#endif

}  // namespace

void TAlphaPlaneEncoder::MakeRoom() {
  const size_t used = At ? static_cast<size_t>(At - Out.data()) : Out.size();
  Out.resize(used + std::max(kOutChunk, used / 2));
  At = Out.data() + used;
  Limit = Out.data() + Out.size() - kGroupBytes;
}

void TAlphaPlaneEncoder::Add(const uint32_t* pixels, size_t count) {
  if (count == 0) return;
  if (!At) {
    MakeRoom();
    Alpha = pixels[0] >> 24;
  }
  // Pictures are mostly long runs: a group without a change costs one test.
  for (size_t group = 0; group < count; group += kGroup) {
    const size_t n = std::min(kGroup, count - group);
    uint32_t changes = n == kGroup ? ChangesOfGroup(pixels + group, Alpha) : ChangesPlain(pixels + group, n, Alpha);
    if (changes == 0) continue;
    if (At > Limit) MakeRoom();
    while (changes != 0) {
      const size_t at = static_cast<size_t>(__builtin_ctz(changes));
      const size_t end = Position + group + at;
      changes &= changes - 1;
      // The first run counts all its pixels, a later one those after its first.
      At = PutToken(At, static_cast<uint8_t>(Alpha), static_cast<uint32_t>(Start == 0 ? end : end - Start - 1));
      Start = end;
      Alpha = pixels[group + at] >> 24;
    }
  }
  Position += count;
}

void TAlphaPlaneEncoder::Finish() {
  if (!At) return;
  At = PutToken(At, static_cast<uint8_t>(Alpha), static_cast<uint32_t>(Start == 0 ? Position : Position - Start - 1));
  Out.resize(static_cast<size_t>(At - Out.data()));
  At = nullptr;
}

void EncodeAlphaPlane(const uint32_t* pixels, size_t count, std::vector<uint8_t>& out) {
  TAlphaPlaneEncoder encoder(out);
  encoder.Add(pixels, count);
  encoder.Finish();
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
