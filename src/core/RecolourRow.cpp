#include "core/RecolourRow.h"

#include <algorithm>
#include <array>

#include "core/Colors.h"
#include "core/Recolour.h"
#include "core/RowVectors.h"

namespace {

int Hue(std::uint32_t hsv) { return static_cast<int>(hsv >> 16); }
int Sat(std::uint32_t hsv) { return static_cast<int>((hsv >> 8) & 255); }
int Bri(std::uint32_t hsv) { return static_cast<int>(hsv & 255); }

// The colours a run remembers: 2^kSeenBits of them. A colour has 24 bits,
// so kNone is never one.
constexpr int kSeenBits = 12;
constexpr std::size_t kSeenSize = std::size_t{1} << kSeenBits;
constexpr std::uint32_t kNone = 0xFF000000u;

// A colour as the shift reads it, packed HSV.
std::uint32_t StartOf(const TRecolourShift& shift, std::uint32_t rgb) {
  // From itself keeps From's hue and saturation whole.
  const std::uint32_t f = shift.From;
  return f != 0 && rgb == shift.FromRgb ? f : RgbToHsvFilling(rgb, f);
}

std::uint32_t ShiftedHsv(const TRecolourShift& shift, std::uint32_t h) {
  const std::uint32_t f = shift.From, t = shift.To;
  int hue = shift.OneHue ? Hue(t) : Hue(h) + Hue(t) - Hue(f);
  if (hue < 0) hue += 3600;
  if (hue >= 3600) hue -= 3600;
  const int s = std::clamp(Sat(h) + Sat(t) - Sat(f), 0, 255);
  const int b = std::clamp(Bri(h) + Bri(t) - Bri(f), 0, 255);
  return HsvToRgb(static_cast<std::uint32_t>(hue) << 16 | static_cast<std::uint32_t>(s) << 8 |
                  static_cast<std::uint32_t>(b)) &
         0xFFFFFF;
}

std::uint32_t Shifted(const TRecolourShift& shift, std::uint32_t rgb) { return ShiftedHsv(shift, StartOf(shift, rgb)); }

void RecolourPlain(const TRecolourShift& shift, const std::uint32_t* source, std::uint32_t* target,
                   std::int64_t count) {
  // Photographs repeat their colours close together, though seldom in
  // runs: a small table of colours met remembers their results.
  struct TSeen {
    std::uint32_t Colour = kNone;
    std::uint32_t Result = 0;
  };
  std::array<TSeen, kSeenSize> seen{};
  for (std::int64_t i = 0; i < count; ++i) {
    const std::uint32_t colour = source[i] & 0xFFFFFF;
    TSeen& slot = seen[(colour * 2654435761u) >> (32 - kSeenBits)];
    if (slot.Colour != colour) slot = {colour, Shifted(shift, colour)};
    target[i] = (target[i] & 0xFF000000u) | slot.Result;
  }
}

void StartPlain(const TRecolourShift& shift, const std::uint32_t* source, std::uint32_t* hsv, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) hsv[i] = StartOf(shift, source[i] & 0xFFFFFF);
}

void FromStartPlain(const TRecolourShift& shift, const std::uint32_t* hsv, std::uint32_t* target, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) target[i] = (target[i] & 0xFF000000u) | ShiftedHsv(shift, hsv[i]);
}

#if TARMOLA_X86

// Eight pixels a step through both conversions, every branch of the plain
// rule worked out for each lane and the lane's own chosen. Quotients by a
// varying divisor are taken in single precision and truncated: the
// dividends stay below 2^24 and the quotients below 601, so the nearest
// float to a quotient never reaches the next whole number (a true quotient
// lies at least 1/divisor, here at least 1/600, below it) and the truncation
// gives the integer quotient, negative ones too. Quotients by 255 of values
// below 65536 are the product with 0x8081 shifted by 23, exactly.
TARMOLA_AVX2_ATTR __m256i Quotient(__m256i dividend, __m256 divisor) {
  return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(dividend), divisor));
}

// Quotients by 600 of values up to 255 * 600 + 300 (c x + 300 below):
// n / 600 is (n / 8) / 75, and for m = n / 8 < 19163 the product with
// ceil(2^22 / 75) = 55925 overshoots m / 75 by m (55925 - 2^22 / 75) / 2^22
// < 0.0044, less than the 1/75 that keeps it short of the next whole number
// (and the product stays below 2^31). The divider, shared by the lanes'
// other two quotients, is spared.
TARMOLA_AVX2_ATTR __m256i By600(__m256i n) {
  return _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(n, 3), _mm256_set1_epi32(55925)), 22);
}

TARMOLA_AVX2_ATTR __m256i Select(__m256i when, __m256i yes, __m256i no) { return _mm256_blendv_epi8(no, yes, when); }

// A shift's values in every lane.
struct TShiftLanes {
  __m256i FromRgb, FromHue, FromSat, HueStep, ToHue, SatStep, BriStep;
  bool OneHue;
};

TARMOLA_AVX2_ATTR TShiftLanes LanesOf(const TRecolourShift& shift) {
  return {_mm256_set1_epi32(static_cast<int>(shift.From != 0 ? shift.FromRgb : 0xFFFFFFFFu)),
          _mm256_set1_epi32(Hue(shift.From)),
          _mm256_set1_epi32(Sat(shift.From)),
          _mm256_set1_epi32(Hue(shift.To) - Hue(shift.From)),
          _mm256_set1_epi32(Hue(shift.To)),
          _mm256_set1_epi32(Sat(shift.To) - Sat(shift.From)),
          _mm256_set1_epi32(Bri(shift.To) - Bri(shift.From)),
          shift.OneHue};
}

// Eight colours as the shift reads them (StartOf): hue, saturation and
// brightness in lanes of their own.
struct THsvLanes {
  __m256i Hue, Sat, Bri;
};

TARMOLA_AVX2_ATTR THsvLanes StartLanes(const TShiftLanes& lanes, __m256i p) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i byte = _mm256_set1_epi32(255);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i rgb = _mm256_and_si256(p, _mm256_set1_epi32(0xFFFFFF));
  const __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 16), byte);
  const __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 8), byte);
  const __m256i b = _mm256_and_si256(p, byte);
  const __m256i max = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
  const __m256i range = _mm256_sub_epi32(max, _mm256_min_epi32(r, _mm256_min_epi32(g, b)));
  // RgbToHsvFilling: black and greys take From's saturation and hue.
  const __m256i sat = Select(_mm256_cmpeq_epi32(max, zero), lanes.FromSat,
                             Quotient(_mm256_mullo_epi32(range, byte), _mm256_cvtepi32_ps(_mm256_max_epi32(max, one))));
  const __m256i greenMax = _mm256_cmpeq_epi32(g, max);
  const __m256i blueMax = _mm256_andnot_si256(greenMax, _mm256_cmpeq_epi32(b, max));
  const __m256i difference =
      Select(greenMax, _mm256_sub_epi32(b, r), Select(blueMax, _mm256_sub_epi32(r, g), _mm256_sub_epi32(g, b)));
  const __m256i c600 = _mm256_set1_epi32(600);
  const __m256i c3600 = _mm256_set1_epi32(3600);
  const __m256i redOffset = _mm256_and_si256(_mm256_cmpgt_epi32(b, g), c3600);
  const __m256i offset =
      Select(greenMax, _mm256_set1_epi32(1200), Select(blueMax, _mm256_set1_epi32(2400), redOffset));
  const __m256i sector = _mm256_add_epi32(
      Quotient(_mm256_mullo_epi32(difference, c600), _mm256_cvtepi32_ps(_mm256_max_epi32(range, one))), offset);
  const __m256i hue = Select(_mm256_cmpeq_epi32(range, zero), lanes.FromHue, sector);
  // From itself keeps From's hue and saturation whole (its brightness is
  // its largest channel either way).
  const __m256i isFrom = _mm256_cmpeq_epi32(rgb, lanes.FromRgb);
  return {Select(isFrom, lanes.FromHue, hue), Select(isFrom, lanes.FromSat, sat), max};
}

// Eight colours read by StartLanes, shifted, as 0x00RRGGBB.
TARMOLA_AVX2_ATTR __m256i ShiftedLanes(const TShiftLanes& lanes, const THsvLanes& start) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i byte = _mm256_set1_epi32(255);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i c600 = _mm256_set1_epi32(600);
  const __m256i c3600 = _mm256_set1_epi32(3600);
  __m256i hue = lanes.OneHue ? lanes.ToHue : _mm256_add_epi32(start.Hue, lanes.HueStep);
  hue = _mm256_add_epi32(hue, _mm256_and_si256(_mm256_cmpgt_epi32(zero, hue), c3600));
  hue = _mm256_sub_epi32(hue, _mm256_andnot_si256(_mm256_cmpgt_epi32(c3600, hue), c3600));
  const __m256i s = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(start.Sat, lanes.SatStep), zero), byte);
  const __m256i v = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(start.Bri, lanes.BriStep), zero), byte);
  // HsvToRgb: the hue's sixth of the circle k, the distance x into it
  // (from the far end in odd sixths), c = v s / 255 and m = v - c; the
  // channels are v, m and m + (c x + 300) / 600 by the sixth.
  const __m256i k1 = _mm256_cmpgt_epi32(hue, _mm256_set1_epi32(599));
  const __m256i k2 = _mm256_cmpgt_epi32(hue, _mm256_set1_epi32(1199));
  const __m256i k3 = _mm256_cmpgt_epi32(hue, _mm256_set1_epi32(1799));
  const __m256i k4 = _mm256_cmpgt_epi32(hue, _mm256_set1_epi32(2399));
  const __m256i k5 = _mm256_cmpgt_epi32(hue, _mm256_set1_epi32(2999));
  const __m256i k = _mm256_sub_epi32(
      zero, _mm256_add_epi32(_mm256_add_epi32(k1, k2), _mm256_add_epi32(_mm256_add_epi32(k3, k4), k5)));
  const __m256i into = _mm256_sub_epi32(hue, _mm256_mullo_epi32(k, c600));
  const __m256i odd = _mm256_cmpeq_epi32(_mm256_and_si256(k, one), one);
  const __m256i x = Select(odd, _mm256_sub_epi32(c600, into), into);
  const __m256i c = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_mullo_epi32(v, s), _mm256_set1_epi32(0x8081)), 23);
  const __m256i m = _mm256_sub_epi32(v, c);
  const __m256i rising = _mm256_add_epi32(m, By600(_mm256_add_epi32(_mm256_mullo_epi32(c, x), _mm256_set1_epi32(300))));
  // Sixth: red, green, blue
  //   0: v, f, m   1: f, v, m   2: m, v, f   3: m, f, v   4: f, m, v   5: v, m, f
  const __m256i in0 = _mm256_cmpeq_epi32(k, zero);
  const __m256i in1 = _mm256_andnot_si256(k2, k1);
  const __m256i in2 = _mm256_andnot_si256(k3, k2);
  const __m256i in3 = _mm256_andnot_si256(k4, k3);
  const __m256i in4 = _mm256_andnot_si256(k5, k4);
  const __m256i in5 = k5;
  const __m256i red = Select(_mm256_or_si256(in0, in5), v, Select(_mm256_or_si256(in1, in4), rising, m));
  const __m256i green = Select(_mm256_or_si256(in1, in2), v, Select(_mm256_or_si256(in0, in3), rising, m));
  const __m256i blue = Select(_mm256_or_si256(in3, in4), v, Select(_mm256_or_si256(in5, in2), rising, m));
  return _mm256_or_si256(_mm256_slli_epi32(red, 16), _mm256_or_si256(_mm256_slli_epi32(green, 8), blue));
}

TARMOLA_AVX2_ATTR __m256i KeptAlpha(const std::uint32_t* target) {
  return _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(target)),
                          _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

TARMOLA_AVX2_ATTR void RecolourAvx2(const TRecolourShift& shift, const std::uint32_t* source, std::uint32_t* target,
                                    std::int64_t count) {
  const TShiftLanes lanes = LanesOf(shift);
  std::int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
    const __m256i out = _mm256_or_si256(KeptAlpha(target + i), ShiftedLanes(lanes, StartLanes(lanes, p)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), out);
  }
  _mm256_zeroupper();
  // The last few pixels are not worth the plain kernel's table.
  for (; i < count; ++i) target[i] = (target[i] & 0xFF000000u) | Shifted(shift, source[i] & 0xFFFFFF);
}

TARMOLA_AVX2_ATTR void StartAvx2(const TRecolourShift& shift, const std::uint32_t* source, std::uint32_t* hsv,
                                 std::int64_t count) {
  const TShiftLanes lanes = LanesOf(shift);
  std::int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const THsvLanes start = StartLanes(lanes, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i)));
    const __m256i packed = _mm256_or_si256(_mm256_slli_epi32(start.Hue, 16),
                                           _mm256_or_si256(_mm256_slli_epi32(start.Sat, 8), start.Bri));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(hsv + i), packed);
  }
  _mm256_zeroupper();
  StartPlain(shift, source + i, hsv + i, count - i);
}

TARMOLA_AVX2_ATTR void FromStartAvx2(const TRecolourShift& shift, const std::uint32_t* hsv, std::uint32_t* target,
                                     std::int64_t count) {
  const TShiftLanes lanes = LanesOf(shift);
  const __m256i byte = _mm256_set1_epi32(255);
  std::int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i packed = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hsv + i));
    const THsvLanes start{_mm256_srli_epi32(packed, 16), _mm256_and_si256(_mm256_srli_epi32(packed, 8), byte),
                          _mm256_and_si256(packed, byte)};
    const __m256i out = _mm256_or_si256(KeptAlpha(target + i), ShiftedLanes(lanes, start));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), out);
  }
  _mm256_zeroupper();
  FromStartPlain(shift, hsv + i, target + i, count - i);
}

#endif

using TKernelFn = void (*)(const TRecolourShift&, const std::uint32_t*, std::uint32_t*, std::int64_t);

constexpr TRowKernels<TKernelFn> kKernels{RecolourPlain, nullptr, TARMOLA_X86_KERNEL(RecolourAvx2), nullptr};
constexpr TRowKernels<TKernelFn> kStartKernels{StartPlain, nullptr, TARMOLA_X86_KERNEL(StartAvx2), nullptr};
constexpr TRowKernels<TKernelFn> kFromStartKernels{FromStartPlain, nullptr, TARMOLA_X86_KERNEL(FromStartAvx2),
                                                   nullptr};

}  // namespace

TRecolourShift::TRecolourShift(const TRecolour& recolour)
    : From(RgbToHsv(recolour.From & 0xFFFFFF, 0)),
      FromRgb(HsvToRgb(From)),
      To(RgbToHsv(recolour.To & 0xFFFFFF, 0)),
      OneHue(recolour.OneHue) {}

void RecolourRow(const TRecolourShift& shift, const std::uint32_t* source, std::uint32_t* target,
                 std::int64_t count) {
  static const TKernelFn best = kKernels.Best();
  best(shift, source, target, count);
}

bool HasRecolourKernel(TRowKernel kernel) { return kKernels.For(kernel) != nullptr; }

void RecolourRowWith(TRowKernel kernel, const TRecolourShift& shift, const std::uint32_t* source,
                     std::uint32_t* target, std::int64_t count) {
  if (TKernelFn fn = kKernels.For(kernel)) fn(shift, source, target, count);
}

void RecolourStartRow(const TRecolourShift& shift, const std::uint32_t* source, std::uint32_t* hsv,
                      std::int64_t count) {
  static const TKernelFn best = kStartKernels.Best();
  best(shift, source, hsv, count);
}

void RecolourFromStartRow(const TRecolourShift& shift, const std::uint32_t* hsv, std::uint32_t* target,
                          std::int64_t count) {
  static const TKernelFn best = kFromStartKernels.Best();
  best(shift, hsv, target, count);
}

void RecolourStartRowWith(TRowKernel kernel, const TRecolourShift& shift, const std::uint32_t* source,
                          std::uint32_t* hsv, std::int64_t count) {
  if (TKernelFn fn = kStartKernels.For(kernel)) fn(shift, source, hsv, count);
}

void RecolourFromStartRowWith(TRowKernel kernel, const TRecolourShift& shift, const std::uint32_t* hsv,
                              std::uint32_t* target, std::int64_t count) {
  if (TKernelFn fn = kFromStartKernels.For(kernel)) fn(shift, hsv, target, count);
}
