#include "parts/ArcStepRow.h"

#include "core/RowVectors.h"

#include <cmath>

#include "core/Geometry.h"
#include "core/RowKernel.h"
#include "core/SqrtRow.h"

namespace {

// FastSqrt of each square: small squares read from its table, the others
// worked out.
void RootsPlain(const double* q, double* rho, int count) {
  SqrtRowPlain(q, rho, count);
  // Far from the centre there are no small squares.
  int small = 0;
  for (int i = 0; i < count; ++i) small += q[i] < kFastSqrtTableSize;
  if (small > 0)
    for (int i = 0; i < count; ++i)
      if (q[i] < kFastSqrtTableSize) rho[i] = FastSqrtTable[static_cast<int>(q[i])] * 0x1p-15;
}

#if TARMOLA_X86
// The table's entry for a square q below its size is the root of trunc(q)
// scaled to 2^-15 and truncated, and each of those steps is exact in a
// vector register: worked out lane by lane it matches the table to the last
// bit, with one square root a lane (of trunc(q) or of q) and no reading of
// the table, whose gathers cost more than the arithmetic on some processors.
// A square beyond the table (or not a number) keeps its plain root.
TARMOLA_AVX2_ATTR void RootsAvx2(const double* q, double* rho, int count) {
  constexpr int kTruncate = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
  const __m256d limit = _mm256_set1_pd(kFastSqrtTableSize), scale = _mm256_set1_pd(0x1p15);
  const __m256d unit = _mm256_set1_pd(0x1p-15);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d square = _mm256_loadu_pd(q + i);
    const __m256d small = _mm256_cmp_pd(square, limit, _CMP_LT_OQ);
    const __m256d root = _mm256_sqrt_pd(_mm256_blendv_pd(square, _mm256_round_pd(square, kTruncate), small));
    const __m256d table = _mm256_mul_pd(_mm256_round_pd(_mm256_mul_pd(root, scale), kTruncate), unit);
    _mm256_storeu_pd(rho + i, _mm256_blendv_pd(root, table, small));
  }
  for (; i < count; ++i)
    rho[i] = q[i] < kFastSqrtTableSize ? FastSqrtTable[static_cast<int>(q[i])] * 0x1p-15 : std::sqrt(q[i]);
}

TARMOLA_AVX512_ATTR void RootsAvx512(const double* q, double* rho, int count) {
  constexpr int kTruncate = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
  const __m512d limit = _mm512_set1_pd(kFastSqrtTableSize), scale = _mm512_set1_pd(0x1p15);
  const __m512d unit = _mm512_set1_pd(0x1p-15);
  for (int i = 0; i < count; i += 8) {
    const __mmask8 lanes = static_cast<__mmask8>(count - i >= 8 ? 0xFF : (1u << (count - i)) - 1);
    const __m512d square = _mm512_maskz_loadu_pd(lanes, q + i);
    const __mmask8 small = _mm512_mask_cmp_pd_mask(lanes, square, limit, _CMP_LT_OQ);
    const __m512d root = _mm512_sqrt_pd(_mm512_mask_roundscale_pd(square, small, square, kTruncate));
    const __m512d table = _mm512_mul_pd(_mm512_roundscale_pd(_mm512_mul_pd(root, scale), kTruncate), unit);
    _mm512_mask_storeu_pd(rho + i, lanes, _mm512_mask_blend_pd(small, root, table));
  }
}
#endif

// The whole computation, inlined into each instruction set's kernel so that
// the compiler widens its loops for that set. Each value is worked out as
// the pixel routine does, operation for operation: this file is built
// without fusing a multiply into an add, so every rounding stays the same
// whatever the set.
template <void (*Roots)(const double*, double*, int)>
inline __attribute__((always_inline)) void Places(const TArcStepFrame& s, const std::int32_t* xs,
                                                  const std::int32_t* ys, int count, double* d, double* e, double* f,
                                                  TArcPixelFate* fate) {
  double dx[kArcStepChunk], dy[kArcStepChunk], q[kArcStepChunk], rho[kArcStepChunk];
  for (int i = 0; i < count; ++i) {
    dx[i] = static_cast<double>(xs[i]) - s.LocalX;
    dy[i] = static_cast<double>(ys[i]) - s.LocalY;
    q[i] = dx[i] * dx[i] + dy[i] * dy[i];
  }
  Roots(q, rho, count);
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
  Places<RootsPlain>(s, xs, ys, count, d, e, f, fate);
}

#if TARMOLA_X86
TARMOLA_AVX2_ATTR void PlacesAvx2(const TArcStepFrame& s, const std::int32_t* xs, const std::int32_t* ys, int count,
                                  double* d, double* e, double* f, TArcPixelFate* fate) {
  Places<RootsAvx2>(s, xs, ys, count, d, e, f, fate);
}

TARMOLA_AVX512_ATTR void PlacesAvx512(const TArcStepFrame& s, const std::int32_t* xs, const std::int32_t* ys,
                                      int count, double* d, double* e, double* f, TArcPixelFate* fate) {
  Places<RootsAvx512>(s, xs, ys, count, d, e, f, fate);
}
#endif

using TPlacesFn = void (*)(const TArcStepFrame&, const std::int32_t*, const std::int32_t*, int, double*, double*,
                           double*, TArcPixelFate*);

constexpr TRowKernels<TPlacesFn> kPlacesKernels{PlacesPlain, nullptr,
                                                TARMOLA_X86_KERNEL(PlacesAvx2), TARMOLA_X86_KERNEL(PlacesAvx512)};

int UnsettledPlain(const std::uint32_t* row, std::int32_t y, std::int32_t from, std::int32_t to, std::int32_t* xs,
                   std::int32_t* ys, int n) {
  for (std::int32_t x = from; x < to; ++x) {
    // Kept without a branch: opaque and other pixels lie mixed.
    xs[n] = x, ys[n] = y;
    n += row[x] >> 24 != 255;
  }
  return n;
}

#if TARMOLA_X86
// Sixteen pixels at a time, the places of those not opaque packed together
// in a register and stored whole (a packing store to memory is slow on some
// processors).
TARMOLA_AVX512_ATTR int UnsettledAvx512(const std::uint32_t* row, std::int32_t y, std::int32_t from, std::int32_t to,
                                        std::int32_t* xs, std::int32_t* ys, int n) {
  const __m512i step = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i opaque = _mm512_set1_epi32(255), rowY = _mm512_set1_epi32(y);
  for (std::int32_t x = from; x < to; x += 16) {
    const __mmask16 lanes = static_cast<__mmask16>(to - x >= 16 ? 0xFFFF : (1u << (to - x)) - 1);
    const __m512i pixels = _mm512_maskz_loadu_epi32(lanes, row + x);
    const __mmask16 open = _mm512_mask_cmpneq_epi32_mask(lanes, _mm512_srli_epi32(pixels, 24), opaque);
    _mm512_storeu_si512(xs + n, _mm512_maskz_compress_epi32(open, _mm512_add_epi32(_mm512_set1_epi32(x), step)));
    _mm512_storeu_si512(ys + n, rowY);
    n += __builtin_popcount(open);
  }
  return n;
}
#endif

using TUnsettledFn = int (*)(const std::uint32_t*, std::int32_t, std::int32_t, std::int32_t, std::int32_t*,
                             std::int32_t*, int);

constexpr TRowKernels<TUnsettledFn> kUnsettledKernels{UnsettledPlain, nullptr,
                                                      nullptr, TARMOLA_X86_KERNEL(UnsettledAvx512)};

int ByFatePlain(const TArcPixelFate* fate, int count, int* inside, int* edge, int& edgeCount) {
  int insideCount = 0;
  edgeCount = 0;
  for (int i = 0; i < count; ++i) {
    // Without a branch: the fates lie mixed.
    inside[insideCount] = i, edge[edgeCount] = i;
    insideCount += fate[i] == TArcPixelFate::Inside;
    edgeCount += fate[i] == TArcPixelFate::Edge;
  }
  return insideCount;
}

#if TARMOLA_X86
// Sixteen fates at a time, each kind's places packed in a register and
// stored whole.
TARMOLA_AVX512_ATTR int ByFateAvx512(const TArcPixelFate* fate, int count, int* inside, int* edge, int& edgeCount) {
  const __m512i step = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i kept = _mm512_set1_epi32(static_cast<int>(TArcPixelFate::Inside));
  const __m512i atEdge = _mm512_set1_epi32(static_cast<int>(TArcPixelFate::Edge));
  int insideCount = 0;
  edgeCount = 0;
  for (int i = 0; i < count; i += 16) {
    const __mmask16 lanes = static_cast<__mmask16>(count - i >= 16 ? 0xFFFF : (1u << (count - i)) - 1);
    const __m512i bytes = _mm512_maskz_loadu_epi8(lanes, fate + i);
    const __m512i fates = _mm512_cvtepu8_epi32(_mm512_castsi512_si128(bytes));
    const __m512i index = _mm512_add_epi32(_mm512_set1_epi32(i), step);
    const __mmask16 in = _mm512_mask_cmpeq_epi32_mask(lanes, fates, kept);
    const __mmask16 at = _mm512_mask_cmpeq_epi32_mask(lanes, fates, atEdge);
    _mm512_storeu_si512(inside + insideCount, _mm512_maskz_compress_epi32(in, index));
    _mm512_storeu_si512(edge + edgeCount, _mm512_maskz_compress_epi32(at, index));
    insideCount += __builtin_popcount(in);
    edgeCount += __builtin_popcount(at);
  }
  return insideCount;
}
#endif

using TByFateFn = int (*)(const TArcPixelFate*, int, int*, int*, int&);

constexpr TRowKernels<TByFateFn> kByFateKernels{ByFatePlain, nullptr, nullptr, TARMOLA_X86_KERNEL(ByFateAvx512)};

}  // namespace

int ArcPixelsByFate(const TArcPixelFate* fate, int count, int* inside, int* edge, int& edgeCount) {
  static const TByFateFn best = kByFateKernels.Best();
  return best(fate, count, inside, edge, edgeCount);
}

int ArcPixelsByFateWith(TRowKernel kernel, const TArcPixelFate* fate, int count, int* inside, int* edge,
                        int& edgeCount) {
  const TByFateFn fn = kByFateKernels.For(kernel);
  return fn ? fn(fate, count, inside, edge, edgeCount) : -1;
}

int ArcStepUnsettled(const std::uint32_t* row, std::int32_t y, std::int32_t from, std::int32_t to, std::int32_t* xs,
                     std::int32_t* ys, int n) {
  static const TUnsettledFn best = kUnsettledKernels.Best();
  return best(row, y, from, to, xs, ys, n);
}

int ArcStepUnsettledWith(TRowKernel kernel, const std::uint32_t* row, std::int32_t y, std::int32_t from,
                         std::int32_t to, std::int32_t* xs, std::int32_t* ys, int n) {
  const TUnsettledFn fn = kUnsettledKernels.For(kernel);
  return fn ? fn(row, y, from, to, xs, ys, n) : -1;
}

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
