#include "core/BgrRow.h"

#include "core/RowVectors.h"

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

void BgrPlain(const std::uint8_t* bgr, std::uint32_t* out, std::int64_t count) {
  for (std::int64_t x = 0; x < count; ++x, bgr += 3)
    out[x] = kOpaque | std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0];
}

#if TARMOLA_X86

// Eight pixels a step: the first four from the 16 bytes at the step's start,
// the next four from the 16 bytes 12 further on, each lane's bytes spread
// into 32-bit pixels by one shuffle and made opaque. The second load reads
// 4 bytes past the step's 24, so the loop stops while they are still pixels
// of the row; the plain kernel takes the rest.
TARMOLA_AVX2_ATTR void BgrAvx2(const std::uint8_t* bgr, std::uint32_t* out, std::int64_t count) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(kOpaque));
  std::int64_t x = 0;
  for (; x + 10 <= count; x += 8) {
    const std::uint8_t* in = bgr + x * 3;
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12));
    const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_or_si256(_mm256_shuffle_epi8(both, spread), opaque));
  }
  _mm256_zeroupper();
  BgrPlain(bgr + x * 3, out + x, count - x);
}

// Sixteen pixels a step: the step's 48 bytes (from a 64-byte load) are
// dealt out 12 to each 128-bit lane, then spread and made opaque as above.
// The load reads 16 bytes past the step's 48, so the loop stops while they
// are still pixels of the row; the AVX2 kernel takes the rest.
TARMOLA_AVX512_ATTR void BgrAvx512(const std::uint8_t* bgr, std::uint32_t* out, std::int64_t count) {
  const __m512i deal = _mm512_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0);
  // Bytes 0, 1, 2, none, 3, 4, 5, none ... of each lane.
  const __m512i spread = _mm512_set4_epi32(static_cast<int>(0xFF0B0A09u), static_cast<int>(0xFF080706u),
                                           static_cast<int>(0xFF050403u), static_cast<int>(0xFF020100u));
  const __m512i opaque = _mm512_set1_epi32(static_cast<int>(kOpaque));
  std::int64_t x = 0;
  for (; x + 22 <= count; x += 16) {
    const __m512i in = _mm512_loadu_si512(bgr + x * 3);
    const __m512i lanes = _mm512_permutexvar_epi32(deal, in);
    _mm512_storeu_si512(out + x, _mm512_or_si512(_mm512_shuffle_epi8(lanes, spread), opaque));
  }
  BgrAvx2(bgr + x * 3, out + x, count - x);
}

#endif

using TKernelFn = void (*)(const std::uint8_t*, std::uint32_t*, std::int64_t);

constexpr TRowKernels<TKernelFn> kKernels{BgrPlain, nullptr, TARMOLA_X86_KERNEL(BgrAvx2), TARMOLA_X86_KERNEL(BgrAvx512)};

}  // namespace

void BgrRowToArgb(const std::uint8_t* bgr, std::uint32_t* out, std::int64_t count) {
  static const TKernelFn best = kKernels.Best();
  best(bgr, out, count);
}

bool HasBgrRowKernel(TRowKernel kernel) { return kKernels.For(kernel) != nullptr; }

void BgrRowToArgbWith(TRowKernel kernel, const std::uint8_t* bgr, std::uint32_t* out, std::int64_t count) {
  if (TKernelFn fn = kKernels.For(kernel)) fn(bgr, out, count);
}
