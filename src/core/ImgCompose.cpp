#include "core/ImgCompose.h"

#include <algorithm>

#include "core/Img.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline uint32_t OverPixel(uint32_t s, uint32_t d, uint32_t a, uint32_t cr) {
  if (a == 255) return s;
  const uint32_t da = d >> 24;
  uint32_t k = a;
  uint32_t oa = 255;
  if (da == 0) return (s & 0x00FFFFFFu) | (a << 24);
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
  return out;
}

}  // namespace

void ComposeOverRowScalar(uint32_t* dst, const uint32_t* src, int64_t count, int opacity,
                          TOverRounding rounding) {
  const uint32_t o = static_cast<uint32_t>(opacity);
  const uint32_t ar = static_cast<uint32_t>(rounding.alphaRound);
  const uint32_t cr = static_cast<uint32_t>(rounding.channelRound);
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t s = src[i];
    const uint32_t sa = s >> 24;
    const uint32_t a = o == 255 ? sa : (sa * o + ar) / 255;
    if (a == 0) continue;
    dst[i] = OverPixel(s, dst[i], a, cr);
  }
}

#if defined(__SSE2__)

namespace {

// x / 255 for 0 <= x <= 65534, in 16-bit lanes.
inline __m128i Div255Epi16(__m128i x) {
  const __m128i one = _mm_set1_epi16(1);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// Products of values below 256 fit 16 bits, so the 16-bit multiply serves for
// 32-bit lanes whose upper halves are zero.
inline __m128i Mul8(__m128i a, __m128i b) { return _mm_mullo_epi16(a, b); }

// Mixes the colour channels of two pixels (in 16-bit lanes) with weights k.
inline __m128i MixHalf(__m128i s16, __m128i d16, __m128i k16, __m128i cr16) {
  const __m128i ik16 = _mm_sub_epi16(_mm_set1_epi16(255), k16);
  const __m128i x = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s16, k16), _mm_mullo_epi16(d16, ik16)), cr16);
  return Div255Epi16(x);
}

// One group of four pixels. a holds the effective alphas (32-bit lanes).
inline __m128i OverQuad(__m128i s, __m128i d, __m128i a, __m128i cr16) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c255 = _mm_set1_epi32(255);
  const __m128i da = _mm_srli_epi32(d, 24);
  __m128i k;
  __m128i oa;
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(da, c255)) == 0xFFFF) {
    k = a;
    oa = c255;
  } else {
    // The general rule also covers an opaque or transparent destination and
    // a transparent source (k = 0 keeps the destination as it was). The
    // quotient in single precision is exact after truncation: both operands
    // are small integers and a fraction part is at least 1/255.
    const __m128i t = Mul8(_mm_sub_epi32(c255, a), _mm_sub_epi32(c255, da));
    oa = _mm_sub_epi32(c255, Div255Epi16(t));
    const __m128 num = _mm_cvtepi32_ps(Mul8(a, c255));
    const __m128 den = _mm_cvtepi32_ps(_mm_max_epi16(oa, _mm_set1_epi32(1)));
    k = _mm_cvttps_epi32(_mm_div_ps(num, den));
  }
  const __m128i kk = _mm_or_si128(k, _mm_slli_epi32(k, 16));
  const __m128i lo = MixHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero),
                             _mm_unpacklo_epi32(kk, kk), cr16);
  const __m128i hi = MixHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero),
                             _mm_unpackhi_epi32(kk, kk), cr16);
  const __m128i colour = _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
  return _mm_or_si128(colour, _mm_slli_epi32(oa, 24));
}

}  // namespace

void ComposeOverRow(uint32_t* dst, const uint32_t* src, int64_t count, int opacity,
                    TOverRounding rounding) {
  const __m128i cr16 = _mm_set1_epi16(static_cast<int16_t>(rounding.channelRound));
  const __m128i c255 = _mm_set1_epi32(255);
  const __m128i zero = _mm_setzero_si128();
  int64_t i = 0;
  if (opacity == 255) {
    for (; i + 4 <= count; i += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      const __m128i a = _mm_srli_epi32(s, 24);
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
      __m128i* to = reinterpret_cast<__m128i*>(dst + i);
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, c255)) == 0xFFFF) {
        _mm_storeu_si128(to, s);
        continue;
      }
      _mm_storeu_si128(to, OverQuad(s, _mm_loadu_si128(to), a, cr16));
    }
  } else {
    const __m128i o = _mm_set1_epi32(opacity);
    const __m128i ar = _mm_set1_epi32(rounding.alphaRound);
    for (; i + 4 <= count; i += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      const __m128i a = Div255Epi16(_mm_add_epi32(Mul8(_mm_srli_epi32(s, 24), o), ar));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
      __m128i* to = reinterpret_cast<__m128i*>(dst + i);
      _mm_storeu_si128(to, OverQuad(s, _mm_loadu_si128(to), a, cr16));
    }
  }
  ComposeOverRowScalar(dst + i, src + i, count - i, opacity, rounding);
}

#else

void ComposeOverRow(uint32_t* dst, const uint32_t* src, int64_t count, int opacity,
                    TOverRounding rounding) {
  ComposeOverRowScalar(dst, src, count, opacity, rounding);
}

#endif

namespace {

int ClampOpacity(int opacity) { return std::min(opacity, 255); }

// Draws rows of a source block whose top-left pixel is at index start into
// destination rect r (already inside the destination).
void ComposeBlock(const TImg& source, int64_t start, TImg& destination, int64_t left, int64_t top,
                  int64_t width, int64_t height, int opacity) {
  if (width <= 0 || height <= 0) return;
  const TRect& b = destination.Bounds;
  for (int64_t j = 0; j < height; ++j) {
    uint32_t* to = destination.Pixels + (top - b.top + j) * destination.Width + (left - b.left);
    ComposeOverRow(to, source.Pixels + start + j * source.Width, width, opacity, kOverRounding);
  }
}

}  // namespace

void TImg::DrawTo(TImg& destination, const TRect& rect, int opacity) const {
  if (!Pixels || !destination.Pixels || opacity <= 0) return;
  const TRect& b = destination.Bounds;
  const int64_t width = std::min<int64_t>(int64_t{rect.right} - rect.left, Width);
  const int64_t height = std::min<int64_t>(int64_t{rect.bottom} - rect.top, Height);
  const int64_t x0 = std::max<int64_t>(rect.left, b.left);
  const int64_t y0 = std::max<int64_t>(rect.top, b.top);
  const int64_t x1 = std::min<int64_t>(rect.left + width, b.right);
  const int64_t y1 = std::min<int64_t>(rect.top + height, b.bottom);
  const int64_t start = (y0 - rect.top) * Width + (x0 - rect.left);
  ComposeBlock(*this, start, destination, x0, y0, x1 - x0, y1 - y0, ClampOpacity(opacity));
}

void TImg::DrawPartTo(TImg& destination, const TRect& rect, int opacity, int64_t start) const {
  if (!Pixels || !destination.Pixels || opacity <= 0) return;
  if (start < 0 || start >= int64_t{Width} * Height) return;
  const TRect& b = destination.Bounds;
  const int64_t column = start % Width;
  const int64_t row = start / Width;
  const int64_t width = std::min<int64_t>(int64_t{rect.right} - rect.left, Width - column);
  const int64_t height = std::min<int64_t>(int64_t{rect.bottom} - rect.top, Height - row);
  const int64_t x0 = std::max<int64_t>(rect.left, b.left);
  const int64_t y0 = std::max<int64_t>(rect.top, b.top);
  const int64_t x1 = std::min<int64_t>(rect.left + width, b.right);
  const int64_t y1 = std::min<int64_t>(rect.top + height, b.bottom);
  const int64_t from = start + (y0 - rect.top) * Width + (x0 - rect.left);
  ComposeBlock(*this, from, destination, x0, y0, x1 - x0, y1 - y0, ClampOpacity(opacity));
}

void TImg::TileTo(TImg& destination, const TRect& rect) const {
  if (!Pixels || !destination.Pixels) return;
  const TRect& b = destination.Bounds;
  const TRect r = IntersectRects(rect, b);
  for (int64_t y = r.top; y < r.bottom; ++y) {
    const int64_t j = (y - rect.top) % Height;
    const uint32_t* from = Pixels + j * Width;
    uint32_t* to = destination.Pixels + (y - b.top) * destination.Width - b.left;
    int64_t x = r.left;
    int64_t i = (x - rect.left) % Width;
    while (x < r.right) {
      const int64_t run = std::min<int64_t>(Width - i, r.right - x);
      ComposeOverRow(to + x, from + i, run, 255, kOverRounding);
      x += run;
      i = 0;
    }
  }
}

void TImg::DrawCentredOver(int32_t cx, int32_t cy, const TImg& source) {
  if (!Pixels || !source.Pixels) return;
  const TRect& b = Bounds;
  const int64_t left = int64_t{cx} - source.Width / 2;
  const int64_t top = int64_t{cy} - source.Height / 2;
  const int64_t i0 = std::max<int64_t>(0, b.left - left);
  const int64_t i1 = std::min<int64_t>(source.Width, b.right - left);
  const int64_t j0 = std::max<int64_t>(0, b.top - top);
  const int64_t j1 = std::min<int64_t>(source.Height, b.bottom - top);
  for (int64_t j = j0; j < j1; ++j) {
    const uint32_t* from = source.Pixels + j * source.Width;
    uint32_t* to = Pixels + (top + j - b.top) * Width + (left - b.left);
    for (int64_t i = i0; i < i1; ++i) {
      const uint32_t s = from[i];
      const uint32_t sa = s >> 24;
      if (sa == 0) continue;
      const uint32_t d = to[i];
      const uint32_t da = d >> 24;
      const uint32_t w = (da * (255 - sa)) / 255;
      const uint32_t t = sa + w;
      uint32_t out = std::max(da, sa) << 24;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (sa * ((s >> shift) & 0xFF) + w * ((d >> shift) & 0xFF) + t / 2) / t;
        out |= c << shift;
      }
      to[i] = out;
    }
  }
}

void TImg::BlendRect(const TRect& rect, uint32_t colour, int opacity) {
  if (!Pixels || opacity <= 0) return;
  const uint32_t a = ((colour >> 24) * static_cast<uint32_t>(ClampOpacity(opacity))) / 255;
  if (a == 0) return;
  const TRect& b = Bounds;
  const TRect r = IntersectRects(rect, b);
  for (int64_t y = r.top; y < r.bottom; ++y) {
    uint32_t* row = Pixels + (y - b.top) * Width - b.left;
    for (int64_t x = r.left; x < r.right; ++x) {
      const uint32_t p = row[x];
      const uint32_t pa = p >> 24;
      if (pa == 0) continue;
      const uint32_t c = (pa * (255 - a)) / 255;
      const uint32_t t = a + c;
      uint32_t out = std::max(pa, a) << 24;
      for (int shift = 0; shift < 24; shift += 8) {
        out |= ((((colour >> shift) & 0xFF) * a + ((p >> shift) & 0xFF) * c) / t) << shift;
      }
      row[x] = out;
    }
  }
}
