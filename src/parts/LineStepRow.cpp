#include "parts/LineStepRow.h"

#include "core/RowVectors.h"

namespace {

// Inlined into each instruction set's kernel so that the compiler widens its
// loops for that set; this file is built without fusing a multiply into an
// add, so every rounding stays the pixel routine's.
inline __attribute__((always_inline)) void Places(const TLineStepFrame& s, const std::int32_t* xs,
                                                  const std::int32_t* ys, int count, double* a, double* t, double* h,
                                                  TArcPixelFate* fate) {
  for (int i = 0; i < count; ++i) {
    const double x = xs[i], y = ys[i];
    // The pixel routine negates the column before it turns it into a
    // double; both give the same value.
    a[i] = -x * s.Sin + y * s.Cos - s.Across;
    t[i] = x * s.Cos + y * s.Sin - s.Along;
  }
  if (s.Upright)
    for (int i = 0; i < count; ++i) h[i] = a[i] + s.HalfThickness;
  else
    for (int i = 0; i < count; ++i) h[i] = s.HalfThickness - a[i];
  // The pixel routine's tests in its order: the band (a place that is not a
  // number passes it), the joins' bisectors, then full coverage away from
  // the band's edges and the line's ends. Written without short cuts so
  // that the loop runs several pixels at a time.
  constexpr int kInside = static_cast<int>(TArcPixelFate::Inside), kEdge = static_cast<int>(TArcPixelFate::Edge);
  static_assert(static_cast<int>(TArcPixelFate::Dropped) == 0);
  const double thickness = s.Thickness, innermost = s.Thickness - 1, length = s.Length;
  for (int i = 0; i < count; ++i) {
    const double across = a[i], along = t[i], band = h[i];
    const bool onBand = !(band <= -1) & !(band >= thickness);
    const bool startCut = s.StartJoin & (-s.StartSin * along + s.StartCos * across > 0.01);
    const bool endCut = s.EndJoin & (-s.EndSin * (along - length) + s.EndCos * across < -0.01);
    const bool inside = (band >= 0) & (band <= innermost) & (along >= 0) & (along <= length);
    const bool kept = onBand & !startCut & !endCut;
    fate[i] = static_cast<TArcPixelFate>(kept * (kEdge + inside * (kInside - kEdge)));
  }
}

void PlacesPlain(const TLineStepFrame& s, const std::int32_t* xs, const std::int32_t* ys, int count, double* a,
                 double* t, double* h, TArcPixelFate* fate) {
  Places(s, xs, ys, count, a, t, h, fate);
}

#if TARMOLA_X86
TARMOLA_AVX2_ATTR void PlacesAvx2(const TLineStepFrame& s, const std::int32_t* xs, const std::int32_t* ys, int count,
                                  double* a, double* t, double* h, TArcPixelFate* fate) {
  Places(s, xs, ys, count, a, t, h, fate);
}

TARMOLA_AVX512_ATTR void PlacesAvx512(const TLineStepFrame& s, const std::int32_t* xs, const std::int32_t* ys,
                                      int count, double* a, double* t, double* h, TArcPixelFate* fate) {
  Places(s, xs, ys, count, a, t, h, fate);
}
#endif

using TPlacesFn = void (*)(const TLineStepFrame&, const std::int32_t*, const std::int32_t*, int, double*, double*,
                           double*, TArcPixelFate*);

constexpr TRowKernels<TPlacesFn> kPlacesKernels{PlacesPlain, nullptr,
                                                TARMOLA_X86_KERNEL(PlacesAvx2), TARMOLA_X86_KERNEL(PlacesAvx512)};

}  // namespace

void LineStepPlaces(const TLineStepFrame& frame, const std::int32_t* xs, const std::int32_t* ys, int count, double* a,
                    double* t, double* h, TArcPixelFate* fate) {
  static const TPlacesFn best = kPlacesKernels.Best();
  best(frame, xs, ys, count, a, t, h, fate);
}

bool LineStepPlacesWith(TRowKernel kernel, const TLineStepFrame& frame, const std::int32_t* xs,
                        const std::int32_t* ys, int count, double* a, double* t, double* h, TArcPixelFate* fate) {
  const TPlacesFn fn = kPlacesKernels.For(kernel);
  if (!fn) return false;
  fn(frame, xs, ys, count, a, t, h, fate);
  return true;
}
