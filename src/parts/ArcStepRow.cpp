#include "parts/ArcStepRow.h"

#include <cmath>

#include "core/Geometry.h"
#include "core/RowKernel.h"

#if TARMOLA_X86
#include <immintrin.h>
#endif

namespace {

// The square roots of a stretch; the vector forms give the same roots, a
// few at a time (std::sqrt in a loop stays one at a time for errno's sake).
void SqrtPlain(const double* q, double* root, int count) {
  int i = 0;
#if TARMOLA_X86
  for (; i + 2 <= count; i += 2) _mm_storeu_pd(root + i, _mm_sqrt_pd(_mm_loadu_pd(q + i)));
#endif
  for (; i < count; ++i) root[i] = std::sqrt(q[i]);
}

// The whole computation, inlined into each instruction set's kernel so that
// the compiler widens its loops for that set. Each value is worked out as
// the pixel routine does; only instruction sets that fuse no multiply into
// an add (AVX2 without FMA) take part, so every rounding stays the same.
template <void (*Sqrt)(const double*, double*, int)>
inline __attribute__((always_inline)) void Places(const TArcStepFrame& s, const std::int32_t* xs, int count, double dy,
                                                  double* d, double* e, double* f) {
  double dx[kArcStepChunk], q[kArcStepChunk], rho[kArcStepChunk];
  const double dySquare = dy * dy;
  for (int i = 0; i < count; ++i) {
    dx[i] = static_cast<double>(xs[i]) - s.LocalX;
    q[i] = dx[i] * dx[i] + dySquare;
  }
  Sqrt(q, rho, count);
  // FastSqrt reads small squares from its table; far from the centre there
  // are none.
  bool anySmall = false;
  for (int i = 0; i < count; ++i) anySmall |= q[i] < kFastSqrtTableSize;
  if (anySmall)
    for (int i = 0; i < count; ++i)
      if (q[i] < kFastSqrtTableSize) rho[i] = FastSqrtTable[static_cast<int>(q[i])] * 0x1p-15;
  const double r = s.LocalRadius, half = s.HalfThickness;
  if (s.Inner)
    for (int i = 0; i < count; ++i) d[i] = r - rho[i];
  else
    for (int i = 0; i < count; ++i) d[i] = rho[i] - r;
  for (int i = 0; i < count; ++i) e[i] = d[i] + half;
  const double chordDy = s.ChordSin * dy;
  const double lengthSpan = s.LengthEnd - s.LengthStart;
  const double projectionSpan = s.EndProjection - s.StartProjection;
  const double middle = (s.LengthStart + s.LengthEnd) / 2;
  if (projectionSpan == 0) {
    for (int i = 0; i < count; ++i) f[i] = middle;
    return;
  }
  for (int i = 0; i < count; ++i) {
    const double p = r / rho[i] * (s.ChordCos * dx[i] + chordDy);
    f[i] = s.LengthStart + (p - s.StartProjection) * lengthSpan / projectionSpan;
  }
  // At the centre itself the place along is the step's middle.
  for (int i = 0; i < count; ++i) f[i] = rho[i] != 0 ? f[i] : middle;
}

void PlacesPlain(const TArcStepFrame& s, const std::int32_t* xs, int count, double dy, double* d, double* e, double* f) {
  Places<SqrtPlain>(s, xs, count, dy, d, e, f);
}

#if TARMOLA_X86
TARMOLA_AVX2_ATTR void SqrtAvx2(const double* q, double* root, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) _mm256_storeu_pd(root + i, _mm256_sqrt_pd(_mm256_loadu_pd(q + i)));
  for (; i < count; ++i) _mm_store_sd(root + i, _mm_sqrt_sd(_mm_setzero_pd(), _mm_load_sd(q + i)));
}

TARMOLA_AVX2_ATTR void PlacesAvx2(const TArcStepFrame& s, const std::int32_t* xs, int count, double dy, double* d,
                                  double* e, double* f) {
  Places<SqrtAvx2>(s, xs, count, dy, d, e, f);
}
#endif

using TPlacesFn = void (*)(const TArcStepFrame&, const std::int32_t*, int, double, double*, double*, double*);

#if TARMOLA_X86
constexpr TRowKernels<TPlacesFn> kPlacesKernels{PlacesPlain, nullptr, PlacesAvx2, nullptr};
#else
constexpr TRowKernels<TPlacesFn> kPlacesKernels{PlacesPlain, nullptr, nullptr, nullptr};
#endif

}  // namespace

void ArcStepPlaces(const TArcStepFrame& frame, const std::int32_t* xs, int count, double dy, double* d, double* e,
                   double* f) {
  static const TPlacesFn best = kPlacesKernels.Best();
  if (!FastSqrtTableFilled) InitFastSqrtTable();
  best(frame, xs, count, dy, d, e, f);
}

bool ArcStepPlacesWith(TRowKernel kernel, const TArcStepFrame& frame, const std::int32_t* xs, int count, double dy,
                       double* d, double* e, double* f) {
  const TPlacesFn fn = kPlacesKernels.For(kernel);
  if (!fn) return false;
  if (!FastSqrtTableFilled) InitFastSqrtTable();
  fn(frame, xs, count, dy, d, e, f);
  return true;
}
