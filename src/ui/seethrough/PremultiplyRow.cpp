#include "ui/seethrough/PremultiplyRow.h"

#include <algorithm>

#include "core/RowVectors.h"

namespace {

// e * c / 255 for levels of 0 to 255: a quotient by 255 of a value below
// 65536 is its product with 0x8081 shifted by 23, exactly.
std::uint32_t Scaled(std::uint32_t e, std::uint32_t c) { return (e * c * 0x8081u) >> 23; }
std::uint32_t Channel(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }

void PremultiplyPlain(const std::uint32_t* from, std::uint32_t* to, std::int64_t count, const TPremultiplyRule& rule,
                      TPictureChange& change) {
  const bool capped = rule.Limit < 255;
  std::uint32_t differs = 0;
  bool shape = false;
  for (std::int64_t x = 0; x < count; ++x) {
    const std::uint32_t p = from[x];
    const std::uint32_t a = p >> 24;
    const std::uint32_t e = a > rule.Threshold ? std::min(a, rule.Limit) : rule.Floor;
    const std::uint32_t premultiplied =
        e << 24 | Scaled(e, Channel(p, 16)) << 16 | Scaled(e, Channel(p, 8)) << 8 | Scaled(e, Channel(p, 0));
    std::uint32_t out = a < 255 || capped ? premultiplied : p;
    out = a == 0 ? rule.Empty : out;
    differs |= to[x] ^ out;
    shape |= (to[x] == 0) != (out == 0);
    to[x] = out;
  }
  change.Pixels |= differs != 0;
  change.Shape |= shape;
}

// The vector kernels take the alpha as min(max(a, Floor), Limit), the same
// as the plain rule when Floor is Threshold + 1 and Limit at least Floor (as
// every screen depth sets them); other rules go to the plain kernel. The
// alpha is then never 0, so only an Empty of 0 makes pixels 0. Under a
// Limit of 255 an opaque pixel premultiplies to itself: a group of them is
// copied. Red and blue are multiplied in the 16-bit halves of one vector,
// green and the alpha (255 in place of it, which gives the alpha itself) in
// another; quotients by 255 are the high half of the product with 0x8081
// shifted by 7, as Scaled does. ALLEQ tells whether every 32-bit lane of two
// vectors is equal.
bool VectorRule(const TPremultiplyRule& rule) {
  return rule.Floor == rule.Threshold + 1 && rule.Limit >= rule.Floor && rule.Limit <= 255;
}

#if TARMOLA_X86

#define TARMOLA_PREMULTIPLY_KERNEL(NAME, ATTR, VEC, P, LANES, ALLEQ, LEAVE)                                    \
  template <bool kPassThrough>                                                                                 \
  ATTR std::int64_t NAME##Loop(const std::uint32_t* from, std::uint32_t* to, std::int64_t count,              \
                               const TPremultiplyRule& rule, TPictureChange& change) {                         \
    constexpr std::int64_t step = LANES / 32;                                                                  \
    const VEC zero = P##_setzero_si##LANES();                                                                  \
    const VEC floor = P##_set1_epi32(static_cast<int>(rule.Floor));                                            \
    const VEC limit = P##_set1_epi32(static_cast<int>(rule.Limit));                                            \
    const VEC empty = P##_set1_epi32(static_cast<int>(rule.Empty));                                            \
    const VEC redBlue = P##_set1_epi32(0x00FF00FF);                                                            \
    const VEC alphaAsFull = P##_set1_epi32(0x00FF0000);                                                        \
    const VEC by255 = P##_set1_epi16(static_cast<std::int16_t>(0x8081));                                       \
    const VEC full = P##_set1_epi32(255);                                                                      \
    const bool keepOpaque = rule.Limit == 255;                                                                 \
    VEC differs = zero, shape = zero;                                                                          \
    std::int64_t i = 0;                                                                                        \
    for (; i + step <= count; i += step) {                                                                     \
      const VEC p = P##_loadu_si##LANES(reinterpret_cast<const VEC*>(from + i));                               \
      VEC* target = reinterpret_cast<VEC*>(to + i);                                                            \
      const VEC old = P##_loadu_si##LANES(target);                                                             \
      const VEC a = P##_srli_epi32(p, 24);                                                                     \
      VEC out = p, clear = zero;                                                                               \
      if (!keepOpaque || !ALLEQ(a, full)) {                                                                    \
        const VEC e = P##_min_epi16(P##_max_epi16(a, floor), limit);                                           \
        const VEC ee = P##_or_si##LANES(e, P##_slli_epi32(e, 16));                                             \
        const VEC rb =                                                                                         \
            P##_srli_epi16(P##_mulhi_epu16(P##_mullo_epi16(P##_and_si##LANES(p, redBlue), ee), by255), 7);     \
        const VEC ga = P##_or_si##LANES(P##_srli_epi16(p, 8), alphaAsFull);                                    \
        const VEC gaScaled = P##_srli_epi16(P##_mulhi_epu16(P##_mullo_epi16(ga, ee), by255), 7);               \
        clear = P##_cmpeq_epi32(a, zero);                                                                      \
        out = P##_andnot_si##LANES(clear, P##_or_si##LANES(rb, P##_slli_epi16(gaScaled, 8)));                  \
        if constexpr (!kPassThrough) out = P##_or_si##LANES(out, P##_and_si##LANES(clear, empty));             \
      }                                                                                                        \
      const VEC wasClear = P##_cmpeq_epi32(old, zero);                                                         \
      shape = P##_or_si##LANES(shape, kPassThrough ? P##_xor_si##LANES(wasClear, clear) : wasClear);          \
      differs = P##_or_si##LANES(differs, P##_xor_si##LANES(old, out));                                        \
      P##_storeu_si##LANES(target, out);                                                                       \
    }                                                                                                          \
    change.Pixels |= !ALLEQ(differs, zero);                                                                    \
    change.Shape |= !ALLEQ(shape, zero);                                                                       \
    return i;                                                                                                  \
  }                                                                                                            \
  ATTR void NAME(const std::uint32_t* from, std::uint32_t* to, std::int64_t count, const TPremultiplyRule& rule, \
                 TPictureChange& change) {                                                                     \
    std::int64_t done = 0;                                                                                     \
    if (VectorRule(rule))                                                                                      \
      done = rule.Empty == 0 ? NAME##Loop<true>(from, to, count, rule, change)                                 \
                             : NAME##Loop<false>(from, to, count, rule, change);                               \
    LEAVE;                                                                                                     \
    PremultiplyPlain(from + done, to + done, count - done, rule, change);                                      \
  }

// The AVX2 kernel clears the upper halves of the vector registers before the
// plain tail, which would otherwise run several times slower. AVX-512 would
// not pay: it ran slower than AVX2 on a processor that has both.
TARMOLA_PREMULTIPLY_KERNEL(PremultiplySse2, TARMOLA_SSE2_ATTR, __m128i, _mm, 128, TARMOLA_ALLEQ_SSE2, (void)0)
TARMOLA_PREMULTIPLY_KERNEL(PremultiplyAvx2, TARMOLA_AVX2_ATTR, __m256i, _mm256, 256, TARMOLA_ALLEQ_AVX2,
                           _mm256_zeroupper())

#endif

using TKernelFn = void (*)(const std::uint32_t*, std::uint32_t*, std::int64_t, const TPremultiplyRule&,
                           TPictureChange&);

#if TARMOLA_X86
constexpr TRowKernels<TKernelFn> kKernels{PremultiplyPlain, PremultiplySse2, PremultiplyAvx2, nullptr};
#else
constexpr TRowKernels<TKernelFn> kKernels{PremultiplyPlain, nullptr, nullptr, nullptr};
#endif

}  // namespace

void PremultiplyRow(const std::uint32_t* from, std::uint32_t* to, std::int64_t count, const TPremultiplyRule& rule,
                    TPictureChange& change) {
  static const TKernelFn best = kKernels.Best();
  best(from, to, count, rule, change);
}

bool HasPremultiplyKernel(TRowKernel kernel) { return kKernels.For(kernel) != nullptr; }

void PremultiplyRowWith(TRowKernel kernel, const std::uint32_t* from, std::uint32_t* to, std::int64_t count,
                        const TPremultiplyRule& rule, TPictureChange& change) {
  if (TKernelFn fn = kKernels.For(kernel)) fn(from, to, count, rule, change);
}
