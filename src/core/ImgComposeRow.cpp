#include "core/ImgComposeRow.h"

#include "core/RowVectors.h"

namespace {

// The over rule pixel by pixel, short cuts first.
void OverPlain(uint32_t* dst, const uint32_t* src, int64_t count, int opacity,
               TOverRounding rounding) {
  const uint32_t o = static_cast<uint32_t>(opacity);
  const uint32_t ar = static_cast<uint32_t>(rounding.alphaRound);
  const uint32_t cr = static_cast<uint32_t>(rounding.channelRound);
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t s = src[i];
    const uint32_t sa = s >> 24;
    const uint32_t a = o == 255 ? sa : (sa * o + ar) / 255;
    if (a == 0) continue;
    if (a == 255) {
      dst[i] = s;
      continue;
    }
    const uint32_t d = dst[i];
    const uint32_t da = d >> 24;
    if (da == 0) {
      dst[i] = (s & 0x00FFFFFFu) | (a << 24);
      continue;
    }
    uint32_t k = a;
    uint32_t oa = 255;
    if (da != 255) {
      oa = 255 - ((255 - a) * (255 - da)) / 255;
      k = (a * 255) / oa;
    }
    uint32_t out = oa << 24;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t sc = (s >> shift) & 0xFF;
      const uint32_t dc = (d >> shift) & 0xFF;
      out |= ((sc * k + dc * (255 - k) + cr) / 255) << shift;
    }
    dst[i] = out;
  }
}

#if TARMOLA_X86

// The vector kernels use one formula for every pixel: with
// oa = 255 - (255 - a)(255 - da) / 255 and k = 255 a / oa, each channel is
// (s k + d (255 - k) + round) / 255 and the alpha oa. An opaque destination
// gives k = a, a transparent one k = 255 (the source colour), a transparent
// source k = 0 (the destination unchanged): the short cuts of the plain
// kernel are special cases, taken here only when a whole group shares them.
// Quotients by 255 of 16-bit values are (x * 0x8081) >> 23, the high half of
// the 16-bit product shifted by 7 (exact for every x below 65536), and
// 255 a / oa is exact in single precision after truncation (small integers,
// and a fraction part is never below 1/255). Products of values below 256
// fit 16 bits, so the 16-bit multiplies serve for 32-bit lanes too. ALLEQ
// tells whether every 32-bit lane of two vectors is equal.

#define TARMOLA_SIMD_KERNEL(NAME, ATTR, VEC, PS, P, LANES, ALLEQ, LEAVE)                          \
  ATTR inline VEC NAME##Div255(VEC x) {                                                           \
    return P##_srli_epi16(P##_mulhi_epu16(x, P##_set1_epi16(static_cast<int16_t>(0x8081))), 7);   \
  }                                                                                               \
  ATTR inline VEC NAME##Mix(VEC s16, VEC d16, VEC k16, VEC cr16) {                                \
    const VEC ik16 = P##_sub_epi16(P##_set1_epi16(255), k16);                                     \
    return NAME##Div255(P##_add_epi16(                                                            \
        P##_add_epi16(P##_mullo_epi16(s16, k16), P##_mullo_epi16(d16, ik16)), cr16));             \
  }                                                                                               \
  ATTR inline VEC NAME##Group(VEC s, VEC d, VEC a, VEC cr16) {                                    \
    const VEC zero = P##_setzero_si##LANES();                                                     \
    const VEC c255 = P##_set1_epi32(255);                                                         \
    const VEC da = P##_srli_epi32(d, 24);                                                         \
    VEC k, oa;                                                                                    \
    if (ALLEQ(da, c255)) {                                                                        \
      k = a;                                                                                      \
      oa = c255;                                                                                  \
    } else {                                                                                      \
      const VEC t = P##_mullo_epi16(P##_sub_epi32(c255, a), P##_sub_epi32(c255, da));             \
      oa = P##_sub_epi32(c255, NAME##Div255(t));                                                  \
      const PS num = P##_cvtepi32_ps(P##_mullo_epi16(a, c255));                                   \
      const PS den = P##_cvtepi32_ps(P##_max_epi16(oa, P##_set1_epi32(1)));                       \
      k = P##_cvttps_epi32(P##_div_ps(num, den));                                                 \
    }                                                                                             \
    const VEC kk = P##_or_si##LANES(k, P##_slli_epi32(k, 16));                                    \
    const VEC lo = NAME##Mix(P##_unpacklo_epi8(s, zero), P##_unpacklo_epi8(d, zero),              \
                             P##_unpacklo_epi32(kk, kk), cr16);                                   \
    const VEC hi = NAME##Mix(P##_unpackhi_epi8(s, zero), P##_unpackhi_epi8(d, zero),              \
                             P##_unpackhi_epi32(kk, kk), cr16);                                   \
    const VEC colour = P##_and_si##LANES(P##_packus_epi16(lo, hi), P##_set1_epi32(0x00FFFFFF));   \
    return P##_or_si##LANES(colour, P##_slli_epi32(oa, 24));                                      \
  }                                                                                               \
  ATTR void NAME(uint32_t* dst, const uint32_t* src, int64_t count, int opacity,                  \
                 TOverRounding rounding) {                                                        \
    constexpr int64_t step = LANES / 32;                                                          \
    const VEC cr16 = P##_set1_epi16(static_cast<int16_t>(rounding.channelRound));                 \
    const VEC c255 = P##_set1_epi32(255);                                                         \
    const VEC zero = P##_setzero_si##LANES();                                                     \
    int64_t i = 0;                                                                                \
    if (opacity == 255) {                                                                         \
      for (; i + step <= count; i += step) {                                                      \
        const VEC s = P##_loadu_si##LANES(reinterpret_cast<const VEC*>(src + i));                 \
        const VEC a = P##_srli_epi32(s, 24);                                                      \
        if (ALLEQ(a, zero)) continue;                                                             \
        VEC* to = reinterpret_cast<VEC*>(dst + i);                                                \
        if (ALLEQ(a, c255)) {                                                                     \
          P##_storeu_si##LANES(to, s);                                                            \
          continue;                                                                               \
        }                                                                                         \
        P##_storeu_si##LANES(to, NAME##Group(s, P##_loadu_si##LANES(to), a, cr16));               \
      }                                                                                           \
    } else {                                                                                      \
      const VEC o = P##_set1_epi32(opacity);                                                      \
      const VEC ar = P##_set1_epi32(rounding.alphaRound);                                         \
      for (; i + step <= count; i += step) {                                                      \
        const VEC s = P##_loadu_si##LANES(reinterpret_cast<const VEC*>(src + i));                 \
        const VEC a =                                                                             \
            NAME##Div255(P##_add_epi32(P##_mullo_epi16(P##_srli_epi32(s, 24), o), ar));           \
        if (ALLEQ(a, zero)) continue;                                                             \
        VEC* to = reinterpret_cast<VEC*>(dst + i);                                                \
        P##_storeu_si##LANES(to, NAME##Group(s, P##_loadu_si##LANES(to), a, cr16));               \
      }                                                                                           \
    }                                                                                             \
    LEAVE;                                                                                        \
    OverPlain(dst + i, src + i, count - i, opacity, rounding);                                    \
  }

// The AVX kernels clear the upper halves of the vector registers before the
// plain tail: the compiler leaves them dirty before a tail call, and SSE code
// run after that (all scalar floating point, for one) is several times slower.
TARMOLA_SIMD_KERNEL(OverSse2, TARMOLA_SSE2_ATTR, __m128i, __m128, _mm, 128, TARMOLA_ALLEQ_SSE2, (void)0)
TARMOLA_SIMD_KERNEL(OverAvx2, TARMOLA_AVX2_ATTR, __m256i, __m256, _mm256, 256, TARMOLA_ALLEQ_AVX2,
                    _mm256_zeroupper())
TARMOLA_SIMD_KERNEL(OverAvx512, TARMOLA_AVX512_ATTR, __m512i, __m512, _mm512, 512, TARMOLA_ALLEQ_AVX512,
                    _mm256_zeroupper())

#endif

using TKernelFn = void (*)(uint32_t*, const uint32_t*, int64_t, int, TOverRounding);

constexpr TRowKernels<TKernelFn> kOverKernels{OverPlain, TARMOLA_X86_KERNEL(OverSse2),
                                              TARMOLA_X86_KERNEL(OverAvx2), TARMOLA_X86_KERNEL(OverAvx512)};

}  // namespace

void ComposeOverRow(uint32_t* dst, const uint32_t* src, int64_t count, int opacity,
                    TOverRounding rounding) {
  static const TKernelFn best = kOverKernels.Best();
  best(dst, src, count, opacity, rounding);
}

bool HasOverKernel(TOverKernel kernel) { return kOverKernels.For(kernel) != nullptr; }

void ComposeOverRowWith(TOverKernel kernel, uint32_t* dst, const uint32_t* src, int64_t count,
                        int opacity, TOverRounding rounding) {
  if (TKernelFn fn = kOverKernels.For(kernel)) fn(dst, src, count, opacity, rounding);
}
