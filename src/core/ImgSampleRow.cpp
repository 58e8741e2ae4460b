#include "core/ImgSampleRow.h"

#include <cstring>

#if TARMOLA_X86
#include <immintrin.h>
#endif

namespace {

// floor(n / d) for 0 <= n < 2^40 and 0 < d, given inverse = 1.0 / d: the
// quotient taken at n + 0.5 lies at least 0.5 / d from an integer, far more
// than the rounding error of the product, so its floor is exact. One division
// per sample instead of four.
inline uint32_t Quotient(uint32_t n, double inverse) {
  return static_cast<uint32_t>((n + 0.5) * inverse);
}

// The weights lose at most 3 in their truncations: their sum is 1021 ... 1024.
constexpr double kInverseWeightSum[4] = {1.0 / 1021, 1.0 / 1022, 1.0 / 1023, 1.0 / 1024};

// The alpha-weighted mix of the four neighbours of a sample that lies fx / 1024
// of the way from the left ones to the right ones and fy / 1024 from the upper
// ones to the lower ones.
inline uint32_t Mix(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx,
                    uint32_t fy) {
  if (p00 == p10 && p00 == p01 && p00 == p11) return p00;
  if (((p00 | p10 | p01 | p11) >> 24) == 0) return 0;
  const uint32_t w00 = ((1024 - fx) * (1024 - fy)) >> 10;
  const uint32_t w10 = (fx * (1024 - fy)) >> 10;
  const uint32_t w01 = ((1024 - fx) * fy) >> 10;
  const uint32_t w11 = (fx * fy) >> 10;
  const uint32_t sum = w00 + w10 + w01 + w11;
  const uint32_t b00 = (p00 >> 24) * w00;
  const uint32_t b10 = (p10 >> 24) * w10;
  const uint32_t b01 = (p01 >> 24) * w01;
  const uint32_t b11 = (p11 >> 24) * w11;
  const uint32_t total = b00 + b10 + b01 + b11;
  if (total == 0) return 0;
  const double inverse = 1.0 / total;
  uint32_t out = Quotient(total + sum / 2, kInverseWeightSum[sum - 1021]) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = b00 * ((p00 >> shift) & 0xFF) + b10 * ((p10 >> shift) & 0xFF) +
                       b01 * ((p01 >> shift) & 0xFF) + b11 * ((p11 >> shift) & 0xFF);
    out |= Quotient(c + total / 2, inverse) << shift;
  }
  return out;
}

// Positions inside are taken from the centre of the picture's first pixel
// rather than its corner: their whole part is then the left (upper)
// neighbour and their fraction the weight of the right (lower) one.
constexpr int64_t kHalf = 16384;

void InteriorPlain(uint32_t* out, const uint32_t* pixels, int32_t width, int64_t sx, int64_t sy,
                   int64_t h, int64_t m, int64_t count) {
  for (int64_t n = 0; n < count; ++n, sx += h, sy += m) {
    const int64_t u = sx - kHalf;
    const int64_t v = sy - kHalf;
    const uint32_t* p = pixels + (v >> 15) * width + (u >> 15);
    out[n] = Mix(p[0], p[1], p[width], p[width + 1], static_cast<uint32_t>(u >> 5) & 1023,
                 static_cast<uint32_t>(v >> 5) & 1023);
  }
}

#if TARMOLA_X86

// The vector kernels mix a group of samples in 32-bit lanes with the plain
// kernel's integers. A group whose samples all have four equal neighbours
// takes them as they are; one whose neighbours are all opaque skips the
// alpha weights: they are 255 times the weights w, so with c = the sum of
// w times the channel and S the weight sum, the channel's quotient
// (255 c + (255 S) / 2) / (255 S) equals (c + S / 2) / S, and the alpha is 255.
// Quotients by S (1021 ... 1024) of numbers below 2^19 are exact in single
// precision when taken at n + 0.5: the error stays far below 0.5 / S.
// Quotients by the alpha weight W (numerators below 2^26, W below 2^18)
// start from a reciprocal estimate within 1 of the result and are corrected
// by the remainder. Lane positions and pixel indices are 32-bit, which
// serves pictures of up to 65536 pixels a side and 2^31 pixels.

// SSE2 has no 32-bit multiply.
TARMOLA_SSE2_ATTR inline __m128i Sse2Mul32(__m128i a, __m128i b) {
  const __m128i even = _mm_mul_epu32(a, b);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

TARMOLA_SSE2_ATTR inline __m128i Sse2Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Each sample's neighbours come in two 64-bit loads, the upper pair and the
// lower pair, then part into left and right.
TARMOLA_SSE2_ATTR inline void Sse2Fetch(const uint32_t* pixels, int32_t width, __m128i at,
                                        __m128i& p00, __m128i& p10, __m128i& p01,
                                        __m128i& p11) {
  alignas(16) int32_t index[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(index), at);
  __m128i upper[4], lower[4];
  for (int k = 0; k < 4; ++k) {
    upper[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + index[k]));
    lower[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + index[k] + width));
  }
  const __m128 u0 = _mm_castsi128_ps(_mm_unpacklo_epi64(upper[0], upper[1]));
  const __m128 u1 = _mm_castsi128_ps(_mm_unpacklo_epi64(upper[2], upper[3]));
  const __m128 l0 = _mm_castsi128_ps(_mm_unpacklo_epi64(lower[0], lower[1]));
  const __m128 l1 = _mm_castsi128_ps(_mm_unpacklo_epi64(lower[2], lower[3]));
  p00 = _mm_castps_si128(_mm_shuffle_ps(u0, u1, _MM_SHUFFLE(2, 0, 2, 0)));
  p10 = _mm_castps_si128(_mm_shuffle_ps(u0, u1, _MM_SHUFFLE(3, 1, 3, 1)));
  p01 = _mm_castps_si128(_mm_shuffle_ps(l0, l1, _MM_SHUFFLE(2, 0, 2, 0)));
  p11 = _mm_castps_si128(_mm_shuffle_ps(l0, l1, _MM_SHUFFLE(3, 1, 3, 1)));
}

TARMOLA_AVX2_ATTR inline __m256i Avx2Mul32(__m256i a, __m256i b) {
  return _mm256_mullo_epi32(a, b);
}

TARMOLA_AVX2_ATTR inline __m256i Avx2Select(__m256i mask, __m256i a, __m256i b) {
  return _mm256_blendv_epi8(b, a, mask);
}

// The two neighbours side by side, in one load.
inline long long Pair(const uint32_t* p) {
  long long pair;
  std::memcpy(&pair, p, sizeof pair);
  return pair;
}

// Plain loads of the neighbour pairs beat the gather instructions. The pairs
// of samples 0, 1, 4, 5 go into one vector and those of 2, 3, 6, 7 into the
// other, so that parting them within the 128-bit halves puts the samples
// back in order.
TARMOLA_AVX2_ATTR inline void Avx2Fetch(const uint32_t* pixels, int32_t width, __m256i at,
                                        __m256i& p00, __m256i& p10, __m256i& p01,
                                        __m256i& p11) {
  alignas(32) int32_t index[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(index), at);
  const uint32_t* upper = pixels;
  const uint32_t* lower = pixels + width;
  const __m256 u0 = _mm256_castsi256_ps(
      _mm256_setr_epi64x(Pair(upper + index[0]), Pair(upper + index[1]), Pair(upper + index[4]),
                         Pair(upper + index[5])));
  const __m256 u1 = _mm256_castsi256_ps(
      _mm256_setr_epi64x(Pair(upper + index[2]), Pair(upper + index[3]), Pair(upper + index[6]),
                         Pair(upper + index[7])));
  const __m256 l0 = _mm256_castsi256_ps(
      _mm256_setr_epi64x(Pair(lower + index[0]), Pair(lower + index[1]), Pair(lower + index[4]),
                         Pair(lower + index[5])));
  const __m256 l1 = _mm256_castsi256_ps(
      _mm256_setr_epi64x(Pair(lower + index[2]), Pair(lower + index[3]), Pair(lower + index[6]),
                         Pair(lower + index[7])));
  p00 = _mm256_castps_si256(_mm256_shuffle_ps(u0, u1, _MM_SHUFFLE(2, 0, 2, 0)));
  p10 = _mm256_castps_si256(_mm256_shuffle_ps(u0, u1, _MM_SHUFFLE(3, 1, 3, 1)));
  p01 = _mm256_castps_si256(_mm256_shuffle_ps(l0, l1, _MM_SHUFFLE(2, 0, 2, 0)));
  p11 = _mm256_castps_si256(_mm256_shuffle_ps(l0, l1, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The low 32 bits, which is all the lanes keep of a position.
inline int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

#define TARMOLA_SAMPLE_KERNEL(ISA, ATTR, VEC, PS, P, LANES, FULLMASK)                           \
  ATTR inline VEC ISA##Quotient(VEC n, PS inverse) {                                            \
    return P##_cvttps_epi32(                                                                    \
        P##_mul_ps(P##_add_ps(P##_cvtepi32_ps(n), P##_set1_ps(0.5f)), inverse));                \
  }                                                                                             \
  ATTR inline VEC ISA##CorrectedQuotient(VEC n, VEC d, PS inverse) {                            \
    const VEC q = P##_cvttps_epi32(P##_mul_ps(P##_cvtepi32_ps(n), inverse));                    \
    const VEC r = P##_sub_epi32(n, ISA##Mul32(q, d));                                           \
    const VEC over = P##_cmpgt_epi32(P##_setzero_si##LANES(), r);                               \
    const VEC under = P##_cmpgt_epi32(r, P##_sub_epi32(d, P##_set1_epi32(1)));                  \
    return P##_sub_epi32(P##_add_epi32(q, over), under);                                        \
  }                                                                                             \
  ATTR inline VEC ISA##Channel(VEC p, __m128i shift) {                                          \
    return P##_and_si##LANES(P##_srl_epi32(p, shift), P##_set1_epi32(0xFF));                    \
  }                                                                                             \
  /* Positions of samples n, n + 1, ..., from the centre of the picture's first pixel. */     \
  ATTR inline VEC ISA##Positions(int64_t s, int64_t step, int64_t n) {                          \
    alignas(LANES / 8) int32_t lane[LANES / 32];                                                \
    for (int64_t k = 0; k < LANES / 32; ++k) lane[k] = Low32(s - kHalf + (n + k) * step);       \
    return P##_load_si##LANES(reinterpret_cast<const VEC*>(lane));                              \
  }                                                                                             \
  ATTR inline VEC ISA##Group(const uint32_t* pixels, int32_t width, VEC u, VEC v) {             \
    const VEC at = P##_add_epi32(ISA##Mul32(P##_srli_epi32(v, 15), P##_set1_epi32(width)),      \
                                 P##_srli_epi32(u, 15));                                        \
    VEC p00, p10, p01, p11;                                                                     \
    ISA##Fetch(pixels, width, at, p00, p10, p01, p11);                                          \
    const VEC same = P##_and_si##LANES(                                                         \
        P##_and_si##LANES(P##_cmpeq_epi32(p00, p10), P##_cmpeq_epi32(p00, p01)),                \
        P##_cmpeq_epi32(p00, p11));                                                             \
    if (P##_movemask_epi8(same) == FULLMASK) return p00;                                        \
    const VEC fraction = P##_set1_epi32(1023);                                                  \
    const VEC fx = P##_and_si##LANES(P##_srli_epi32(u, 5), fraction);                           \
    const VEC fy = P##_and_si##LANES(P##_srli_epi32(v, 5), fraction);                           \
    const VEC gx = P##_sub_epi32(P##_set1_epi32(1024), fx);                                     \
    const VEC gy = P##_sub_epi32(P##_set1_epi32(1024), fy);                                     \
    const VEC w00 = P##_srli_epi32(P##_madd_epi16(gx, gy), 10);                                 \
    const VEC w10 = P##_srli_epi32(P##_madd_epi16(fx, gy), 10);                                 \
    const VEC w01 = P##_srli_epi32(P##_madd_epi16(gx, fy), 10);                                 \
    const VEC w11 = P##_srli_epi32(P##_madd_epi16(fx, fy), 10);                                 \
    const VEC sum = P##_add_epi32(P##_add_epi32(w00, w10), P##_add_epi32(w01, w11));            \
    const VEC halfSum = P##_srli_epi32(sum, 1);                                                 \
    const PS inverseSum = P##_div_ps(P##_set1_ps(1.0f), P##_cvtepi32_ps(sum));                  \
    const VEC opaque = P##_set1_epi32(static_cast<int32_t>(0xFF000000u));                       \
    const VEC all =                                                                             \
        P##_and_si##LANES(P##_and_si##LANES(p00, p10), P##_and_si##LANES(p01, p11));            \
    if (P##_movemask_epi8(P##_cmpeq_epi32(P##_and_si##LANES(all, opaque), opaque)) ==           \
        FULLMASK) {                                                                             \
      VEC result = opaque;                                                                      \
      for (int shift = 0; shift < 24; shift += 8) {                                             \
        const __m128i s = _mm_cvtsi32_si128(shift);                                             \
        const VEC c = P##_add_epi32(P##_add_epi32(P##_madd_epi16(w00, ISA##Channel(p00, s)),    \
                                                  P##_madd_epi16(w10, ISA##Channel(p10, s))),   \
                                    P##_add_epi32(P##_madd_epi16(w01, ISA##Channel(p01, s)),    \
                                                  P##_madd_epi16(w11, ISA##Channel(p11, s))));  \
        result = P##_or_si##LANES(                                                              \
            result,                                                                             \
            P##_sll_epi32(ISA##Quotient(P##_add_epi32(c, halfSum), inverseSum), s));            \
      }                                                                                         \
      return result;                                                                            \
    }                                                                                           \
    const VEC b00 = P##_madd_epi16(P##_srli_epi32(p00, 24), w00);                               \
    const VEC b10 = P##_madd_epi16(P##_srli_epi32(p10, 24), w10);                               \
    const VEC b01 = P##_madd_epi16(P##_srli_epi32(p01, 24), w01);                               \
    const VEC b11 = P##_madd_epi16(P##_srli_epi32(p11, 24), w11);                               \
    const VEC total = P##_add_epi32(P##_add_epi32(b00, b10), P##_add_epi32(b01, b11));          \
    const VEC halfTotal = P##_srli_epi32(total, 1);                                             \
    const PS inverseTotal = P##_rcp_ps(P##_cvtepi32_ps(total));                                 \
    VEC result =                                                                                \
        P##_slli_epi32(ISA##Quotient(P##_add_epi32(total, halfSum), inverseSum), 24);           \
    for (int shift = 0; shift < 24; shift += 8) {                                               \
      const __m128i s = _mm_cvtsi32_si128(shift);                                               \
      const VEC c = P##_add_epi32(P##_add_epi32(ISA##Mul32(b00, ISA##Channel(p00, s)),          \
                                                ISA##Mul32(b10, ISA##Channel(p10, s))),         \
                                  P##_add_epi32(ISA##Mul32(b01, ISA##Channel(p01, s)),          \
                                                ISA##Mul32(b11, ISA##Channel(p11, s))));        \
      result = P##_or_si##LANES(                                                                \
          result, P##_sll_epi32(ISA##CorrectedQuotient(P##_add_epi32(c, halfTotal), total,      \
                                                       inverseTotal),                           \
                                s));                                                            \
    }                                                                                           \
    /* No weight on a visible neighbour gives 0, four equal neighbours that pixel. */           \
    const VEC none = P##_cmpeq_epi32(total, P##_setzero_si##LANES());                           \
    return ISA##Select(same, p00, P##_andnot_si##LANES(none, result));                          \
  }                                                                                             \
  ATTR void Interior##ISA(uint32_t* out, const uint32_t* pixels, int32_t width, int64_t sx,     \
                          int64_t sy, int64_t h, int64_t m, int64_t count) {                    \
    constexpr int64_t lanes = LANES / 32;                                                       \
    if (count < lanes) {                                                                        \
      InteriorPlain(out, pixels, width, sx, sy, h, m, count);                                   \
      return;                                                                                   \
    }                                                                                           \
    VEC u = ISA##Positions(sx, h, 0);                                                           \
    VEC v = ISA##Positions(sy, m, 0);                                                           \
    const VEC du = P##_set1_epi32(Low32(lanes * h));                                            \
    const VEC dv = P##_set1_epi32(Low32(lanes * m));                                            \
    int64_t n = 0;                                                                              \
    for (; n + lanes <= count; n += lanes) {                                                    \
      P##_storeu_si##LANES(reinterpret_cast<VEC*>(out + n), ISA##Group(pixels, width, u, v));   \
      u = P##_add_epi32(u, du);                                                                 \
      v = P##_add_epi32(v, dv);                                                                 \
    }                                                                                           \
    if (n < count) {                                                                            \
      /* The last group overlaps the one before: its samples come out the same. */            \
      n = count - lanes;                                                                        \
      P##_storeu_si##LANES(                                                                     \
          reinterpret_cast<VEC*>(out + n),                                                      \
          ISA##Group(pixels, width, ISA##Positions(sx, h, n), ISA##Positions(sy, m, n)));       \
    }                                                                                           \
  }

TARMOLA_SAMPLE_KERNEL(Sse2, TARMOLA_SSE2_ATTR, __m128i, __m128, _mm, 128, 0xFFFF)
TARMOLA_SAMPLE_KERNEL(Avx2, TARMOLA_AVX2_ATTR, __m256i, __m256, _mm256, 256, -1)

#endif

using TKernelFn = void (*)(uint32_t*, const uint32_t*, int32_t, int64_t, int64_t, int64_t,
                           int64_t, int64_t);

constexpr TRowKernels<TKernelFn> kInteriorKernels{InteriorPlain, TARMOLA_X86_KERNEL(InteriorSse2),
                                                  TARMOLA_X86_KERNEL(InteriorAvx2), nullptr};

// The vector kernels keep positions and pixel indices in 32-bit lanes.
bool FitsVectorLanes(int32_t width, int32_t height) {
  return width <= 65536 && height <= 65536 && int64_t{width} * height <= (int64_t{1} << 31);
}

}  // namespace

uint32_t SampleBilinearPixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t x,
                              int32_t y) {
  if (x < 0 || y < 0) return 0;
  const int64_t xs = int64_t{x} + 512;
  const int64_t ys = int64_t{y} + 512;
  const int64_t i = xs >> 10;
  const int64_t j = ys >> 10;
  if (i > width || j > height) return 0;
  const int64_t at = j * width + i;  // index of the lower right neighbour
  const bool left = i > 0;
  const bool right = i < width;
  const bool up = j > 0;
  const bool down = j < height;
  return Mix(up && left ? pixels[at - width - 1] : 0, up && right ? pixels[at - width] : 0,
             down && left ? pixels[at - 1] : 0, down && right ? pixels[at] : 0,
             static_cast<uint32_t>(xs & 1023), static_cast<uint32_t>(ys & 1023));
}

void SampleBilinearRow(uint32_t* out, const uint32_t* pixels, int32_t width, int32_t height,
                       int64_t sx, int64_t sy, int64_t h, int64_t m, int64_t count) {
  for (int64_t n = 0; n < count; ++n, sx += h, sy += m) {
    out[n] = SampleBilinearPixels(pixels, width, height, static_cast<int32_t>(sx / 32),
                                  static_cast<int32_t>(sy / 32));
  }
}

void SampleInteriorRow(uint32_t* out, const uint32_t* pixels, int32_t width, int32_t height,
                       int64_t sx, int64_t sy, int64_t h, int64_t m, int64_t count) {
  static const TKernelFn best = kInteriorKernels.Best();
  const TKernelFn kernel = FitsVectorLanes(width, height) ? best : InteriorPlain;
  kernel(out, pixels, width, sx, sy, h, m, count);
}

void SampleInteriorRowWith(TRowKernel kernel, uint32_t* out, const uint32_t* pixels,
                           int32_t width, int32_t height, int64_t sx, int64_t sy, int64_t h,
                           int64_t m, int64_t count) {
  TKernelFn fn = kInteriorKernels.For(kernel);
  if (!fn) return;
  if (!FitsVectorLanes(width, height)) fn = InteriorPlain;
  fn(out, pixels, width, sx, sy, h, m, count);
}
