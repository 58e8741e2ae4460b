#include "parts/ArcStepRow.h"

#include "core/Geometry.h"
#include "core/RowKernel.h"
#include "core/SqrtRow.h"

namespace {

// The whole computation, inlined into each instruction set's kernel so that
// the compiler widens its loops for that set. Each value is worked out as
// the pixel routine does; only instruction sets that fuse no multiply into
// an add (AVX2 without FMA) take part, so every rounding stays the same.
template <void (*Sqrt)(const double*, double*, int)>
inline __attribute__((always_inline)) void Places(const TArcStepFrame& s, const std::int32_t* xs,
                                                  const std::int32_t* ys, int count, double* d, double* e, double* f,
                                                  TArcPixelFate* fate) {
  double dx[kArcStepChunk], dy[kArcStepChunk], q[kArcStepChunk], rho[kArcStepChunk];
  for (int i = 0; i < count; ++i) {
    dx[i] = static_cast<double>(xs[i]) - s.LocalX;
    dy[i] = static_cast<double>(ys[i]) - s.LocalY;
    q[i] = dx[i] * dx[i] + dy[i] * dy[i];
  }
  Sqrt(q, rho, count);
  // FastSqrt reads small squares from its table; far from the centre there
  // are none.
  int small = 0;
  for (int i = 0; i < count; ++i) small += q[i] < kFastSqrtTableSize;
  if (small > 0)
    for (int i = 0; i < count; ++i)
      if (q[i] < kFastSqrtTableSize) rho[i] = FastSqrtTable[static_cast<int>(q[i])] * 0x1p-15;
  const double r = s.LocalRadius, half = s.HalfThickness;
  if (s.Inner)
    for (int i = 0; i < count; ++i) d[i] = r - rho[i];
  else
    for (int i = 0; i < count; ++i) d[i] = rho[i] - r;
  for (int i = 0; i < count; ++i) e[i] = d[i] + half;
  const double lengthSpan = s.LengthEnd - s.LengthStart;
  const double projectionSpan = s.EndProjection - s.StartProjection;
  const double middle = (s.LengthStart + s.LengthEnd) / 2;
  if (projectionSpan == 0) {
    for (int i = 0; i < count; ++i) f[i] = middle;
  } else {
    for (int i = 0; i < count; ++i) {
      const double p = r / rho[i] * (s.ChordCos * dx[i] + s.ChordSin * dy[i]);
      f[i] = s.LengthStart + (p - s.StartProjection) * lengthSpan / projectionSpan;
    }
    // At the centre itself the place along is the step's middle.
    for (int i = 0; i < count; ++i) f[i] = rho[i] != 0 ? f[i] : middle;
  }
  // The pixel routine's tests in its order: the band (a place that is not a
  // number passes it), a join beyond either end, the step's window, then
  // full coverage away from the band's edges and the arc's ends. Written
  // without short cuts so that the loop runs several pixels at a time.
  constexpr int kInside = static_cast<int>(TArcPixelFate::Inside), kEdge = static_cast<int>(TArcPixelFate::Edge);
  static_assert(static_cast<int>(TArcPixelFate::Dropped) == 0);
  const double thickness = s.Thickness, length = s.Length, ls = s.LengthStart, le = s.LengthEnd;
  const bool fromStart = ls <= 0, toEnd = le >= length - 1;
  for (int i = 0; i < count; ++i) {
    const double band = e[i], along = f[i];
    const bool onBand = !(band < -1) & !(band > thickness);
    const bool joined = (s.StartJoin & (along < 0)) | (s.EndJoin & (along > length));
    const bool inWindow =
        (fromStart & (along <= le + 1)) | (toEnd & (along >= ls - 1)) | ((along >= ls - 1) & (along <= le + 2));
    const bool inside = (band >= 0) & (band <= thickness - 1) & (along >= 0) & (along <= length);
    const bool kept = onBand & (joined | inWindow);
    const bool edge = joined | !inside;
    fate[i] = static_cast<TArcPixelFate>(kept * (kInside + edge * (kEdge - kInside)));
  }
}

void PlacesPlain(const TArcStepFrame& s, const std::int32_t* xs, const std::int32_t* ys, int count, double* d,
                 double* e, double* f, TArcPixelFate* fate) {
  Places<SqrtRowPlain>(s, xs, ys, count, d, e, f, fate);
}

#if TARMOLA_X86
TARMOLA_AVX2_ATTR void PlacesAvx2(const TArcStepFrame& s, const std::int32_t* xs, const std::int32_t* ys, int count,
                                  double* d, double* e, double* f, TArcPixelFate* fate) {
  Places<SqrtRowAvx2>(s, xs, ys, count, d, e, f, fate);
}
#endif

using TPlacesFn = void (*)(const TArcStepFrame&, const std::int32_t*, const std::int32_t*, int, double*, double*,
                           double*, TArcPixelFate*);

#if TARMOLA_X86
constexpr TRowKernels<TPlacesFn> kPlacesKernels{PlacesPlain, nullptr, PlacesAvx2, nullptr};
#else
constexpr TRowKernels<TPlacesFn> kPlacesKernels{PlacesPlain, nullptr, nullptr, nullptr};
#endif

}  // namespace

void ArcStepPlaces(const TArcStepFrame& frame, const std::int32_t* xs, const std::int32_t* ys, int count, double* d,
                   double* e, double* f, TArcPixelFate* fate) {
  static const TPlacesFn best = kPlacesKernels.Best();
  if (!FastSqrtTableFilled) InitFastSqrtTable();
  best(frame, xs, ys, count, d, e, f, fate);
}

bool ArcStepPlacesWith(TRowKernel kernel, const TArcStepFrame& frame, const std::int32_t* xs, const std::int32_t* ys,
                       int count, double* d, double* e, double* f, TArcPixelFate* fate) {
  const TPlacesFn fn = kPlacesKernels.For(kernel);
  if (!fn) return false;
  if (!FastSqrtTableFilled) InitFastSqrtTable();
  fn(frame, xs, ys, count, d, e, f, fate);
  return true;
}
