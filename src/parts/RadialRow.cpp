#include "parts/RadialRow.h"

#include <cmath>

#include "core/SqrtRow.h"

namespace {

// Inlined into each instruction set's kernel so that the compiler widens its
// loops for that set; this file is built without fusing a multiply into an
// add, so every rounding stays the plain one.
template <void (*Sqrt)(const double*, double*, int)>
inline __attribute__((always_inline)) void Places(const TRadialRowFrame& s, double d0, int count, double* square,
                                                  double* root, std::int32_t* position, std::int32_t* settled) {
  for (int i = 0; i < count; ++i) {
    const double d = d0 + i;
    const double u = d * s.Cos - s.E * s.Sin, v = d * s.Sin + s.E * s.Cos;
    const double a = u / s.Width, b = v / s.Height;
    square[i] = a * a + b * b;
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

#if TARMOLA_X86
constexpr TRowKernels<TPlacesFn> kPlacesKernels{PlacesPlain, nullptr, PlacesAvx2, PlacesAvx512};
#else
constexpr TRowKernels<TPlacesFn> kPlacesKernels{PlacesPlain, nullptr, nullptr, nullptr};
#endif

}  // namespace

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
