#include "parts/RadialRow.h"

#include <cmath>

#include "core/RowVectors.h"

#include "core/SqrtRow.h"

namespace {

// Inlined into each instruction set's kernel so that the compiler widens its
// loops for that set; this file is built without fusing a multiply into an
// add, so every rounding stays the plain one.
template <void (*Sqrt)(const double*, double*, int)>
inline __attribute__((always_inline)) void Places(const TRadialRowFrame& s, double d0, int count, double* square,
                                                  double* root, std::int32_t* position, std::int32_t* settled) {
  if (s.Sin == 0 && s.Cos == 1 && std::isfinite(s.E)) {
    // Unturned: u is the pixel's own d (d * 1 less a zero) and v the row's
    // E (a zero plus E * 1), so the row's share of the square is the same
    // for every pixel.
    const double b = s.E / s.Height, bb = b * b;
    for (int i = 0; i < count; ++i) {
      const double a = (d0 + i) / s.Width;
      square[i] = a * a + bb;
    }
  } else {
    for (int i = 0; i < count; ++i) {
      const double d = d0 + i;
      const double u = d * s.Cos - s.E * s.Sin, v = d * s.Sin + s.E * s.Cos;
      const double a = u / s.Width, b = v / s.Height;
      square[i] = a * a + b * b;
    }
  }
  Sqrt(square, root, count);
  // Short of the edge's softening (2g <= f < 1), g * 510 lies below 255.
  // Far beyond the edge, or not a number: held where the conversions stay
  // defined; such a place is never settled.
  double byte[kRadialChunk];
  for (int i = 0; i < count; ++i) byte[i] = root[i] * 510 < 1024 ? root[i] * 510 : 1024;
  for (int i = 0; i < count; ++i) position[i] = static_cast<std::int32_t>(byte[i]);
  // Without short cuts, so that the loop runs several pixels at a time.
  for (int i = 0; i < count; ++i) {
    const double whole = static_cast<std::int32_t>(byte[i] + 0.5);
    settled[i] =
        (square[i] <= kRadialEdge) & (2 * root[i] <= s.Soft - kRadialSlack) & (std::fabs(byte[i] - whole) >= 1e-6);
  }
}

void PlacesPlain(const TRadialRowFrame& s, double d0, int count, double* square, double* root, std::int32_t* position,
                 std::int32_t* settled) {
  Places<SqrtRowPlain>(s, d0, count, square, root, position, settled);
}

#if TARMOLA_X86
TARMOLA_AVX2_ATTR void PlacesAvx2(const TRadialRowFrame& s, double d0, int count, double* square, double* root,
                                  std::int32_t* position, std::int32_t* settled) {
  Places<SqrtRowAvx2>(s, d0, count, square, root, position, settled);
}

TARMOLA_AVX512_ATTR void PlacesAvx512(const TRadialRowFrame& s, double d0, int count, double* square, double* root,
                                      std::int32_t* position, std::int32_t* settled) {
  Places<SqrtRowAvx512>(s, d0, count, square, root, position, settled);
}
#endif

using TPlacesFn = void (*)(const TRadialRowFrame&, double, int, double*, double*, std::int32_t*, std::int32_t*);

constexpr TRowKernels<TPlacesFn> kPlacesKernels{PlacesPlain, nullptr,
                                                TARMOLA_X86_KERNEL(PlacesAvx2), TARMOLA_X86_KERNEL(PlacesAvx512)};

int LayPlain(const std::uint8_t* mask, std::uint32_t* pixels, const std::int32_t* position,
             const std::int32_t* settled, int count, const std::uint32_t* whole, std::uint8_t* done) {
  int left = 0;
  for (int i = 0; i < count; ++i) {
    done[i] = mask[i] == 255 && settled[i] != 0 && (pixels[i] >> 24) == 0;
    if (done[i] && whole[position[i]] != 0) pixels[i] = whole[position[i]];
    left += mask[i] != 0 && !done[i];
  }
  return left;
}

#if TARMOLA_X86
// Sixteen pixels at a time (the rest as the plain kernel lays them); the
// table is read only for the lanes laid.
TARMOLA_AVX512_ATTR int LayAvx512(const std::uint8_t* mask, std::uint32_t* pixels, const std::int32_t* position,
                                  const std::int32_t* settled, int count, const std::uint32_t* whole,
                                  std::uint8_t* done) {
  const __m512i full = _mm512_set1_epi32(255), zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
  int i = 0, left = 0;
  for (; i + 16 <= count; i += 16) {
    const __m512i bytes = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)));
    const __m512i pixel = _mm512_loadu_si512(pixels + i);
    const __mmask16 covered = _mm512_cmpneq_epi32_mask(bytes, zero);
    __mmask16 laid = _mm512_cmpeq_epi32_mask(bytes, full);
    laid = _mm512_mask_cmpneq_epi32_mask(laid, _mm512_loadu_si512(settled + i), zero);
    laid = _mm512_mask_cmpeq_epi32_mask(laid, _mm512_srli_epi32(pixel, 24), zero);
    const __m512i place = _mm512_maskz_loadu_epi32(laid, position + i);
    const __m512i colour = _mm512_mask_i32gather_epi32(zero, laid, place, whole, 4);
    _mm512_mask_storeu_epi32(pixels + i, _mm512_mask_cmpneq_epi32_mask(laid, colour, zero), colour);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(done + i), _mm512_cvtepi32_epi8(_mm512_maskz_mov_epi32(laid, one)));
    left += __builtin_popcount(static_cast<unsigned>(covered & ~laid));
  }
  return left + LayPlain(mask + i, pixels + i, position + i, settled + i, count - i, whole, done + i);
}
#endif

using TLayFn = int (*)(const std::uint8_t*, std::uint32_t*, const std::int32_t*, const std::int32_t*, int,
                        const std::uint32_t*, std::uint8_t*);

constexpr TRowKernels<TLayFn> kLayKernels{LayPlain, nullptr, nullptr, TARMOLA_X86_KERNEL(LayAvx512)};

}  // namespace

int RadialRowLaySettled(const std::uint8_t* mask, std::uint32_t* pixels, const std::int32_t* position,
                        const std::int32_t* settled, int count, const std::uint32_t* whole, std::uint8_t* done) {
  static const TLayFn best = kLayKernels.Best();
  return best(mask, pixels, position, settled, count, whole, done);
}

int RadialRowLaySettledWith(TRowKernel kernel, const std::uint8_t* mask, std::uint32_t* pixels,
                            const std::int32_t* position, const std::int32_t* settled, int count,
                            const std::uint32_t* whole, std::uint8_t* done) {
  const TLayFn fn = kLayKernels.For(kernel);
  return fn ? fn(mask, pixels, position, settled, count, whole, done) : -1;
}

void RadialRowPlaces(const TRadialRowFrame& frame, double d0, int count, double* square, double* root,
                     std::int32_t* position, std::int32_t* settled) {
  static const TPlacesFn best = kPlacesKernels.Best();
  best(frame, d0, count, square, root, position, settled);
}

bool RadialRowPlacesWith(TRowKernel kernel, const TRadialRowFrame& frame, double d0, int count, double* square,
                         double* root, std::int32_t* position, std::int32_t* settled) {
  const TPlacesFn fn = kPlacesKernels.For(kernel);
  if (!fn) return false;
  fn(frame, d0, count, square, root, position, settled);
  return true;
}
