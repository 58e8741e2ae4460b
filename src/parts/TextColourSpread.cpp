#include "parts/TextColourSpread.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Img.h"
#include "core/RowKernel.h"

namespace {

constexpr std::uint8_t kColourRings = 3;
constexpr std::uint8_t kFarFromText = 255;
// Rows spread at once: the picture is gone through once, a band at a time
// while it is in the cache.
constexpr std::int64_t kBand = 64;

bool IsText(std::uint32_t pixel) { return (pixel >> 24) != 0; }

// Along a row, each transparent pixel takes the colour and distance of the
// nearest text pixel of the row within the rings, the left one on a tie;
// text is at distance 0 and what no text reaches far from it. (The same as
// carrying the colour along the row one way and back.)
void SpreadAlongRow(std::uint32_t* row, std::uint8_t* distance, std::int64_t w) {
  std::int64_t left = -1;
  std::uint32_t leftColour = 0;
  for (std::int64_t x = 0; x < w;) {
    std::int64_t right = x;
    while (right + 4 <= w && !IsText(row[right] | row[right + 1] | row[right + 2] | row[right + 3])) right += 4;
    while (right < w && !IsText(row[right])) ++right;
    // The gap x .. right - 1 between two text pixels (or an edge).
    std::fill(distance + x, distance + right, kFarFromText);
    const std::uint32_t rightColour = right < w ? row[right] & 0x00FFFFFF : 0;
    const std::int64_t leftEnd = left < 0 ? x : std::min(right, left + kColourRings + 1);
    const std::int64_t rightStart = right < w ? std::max(x, right - kColourRings) : right;
    for (std::int64_t g = x; g < leftEnd; ++g) {
      const std::int64_t fromLeft = g - left;
      if (g >= rightStart && right - g < fromLeft) break;
      row[g] = leftColour;
      distance[g] = static_cast<std::uint8_t>(fromLeft);
    }
    for (std::int64_t g = rightStart; g < right; ++g) {
      const std::int64_t fromRight = right - g;
      if (left >= 0 && g - left <= fromRight) continue;
      row[g] = rightColour;
      distance[g] = static_cast<std::uint8_t>(fromRight);
    }
    for (x = right; x < w && IsText(row[x]); ++x) distance[x] = 0;
    if (x > right) left = x - 1, leftColour = row[x - 1] & 0x00FFFFFF;
  }
}

// One step of a sweep down or up the columns: the pixel takes the carried
// colour when the text it came from is nearer than any it has, else it
// carries its own on. Written with masks instead of branches, so that a row
// of columns goes through the vector unit. With kKeepRow the row and its
// distances stay as they are: only what is carried on changes.
template <bool kKeepRow, typename TPixel, typename TDistance>
[[gnu::always_inline]] inline void StepSpan(TPixel* __restrict row, TDistance* __restrict distance,
                                            std::uint8_t* __restrict carried, std::uint32_t* __restrict colours,
                                            std::int64_t w) {
  for (std::int64_t x = 0; x < w; ++x) {
    const std::uint8_t c = carried[x];
    const std::uint8_t through = static_cast<std::uint8_t>((c + 1) | -static_cast<int>(c >= kColourRings));
    const std::uint8_t own = distance[x];
    const bool keep = own <= through;
    const std::uint8_t keep8 = static_cast<std::uint8_t>(-static_cast<int>(keep));
    const std::uint32_t take = 0u - static_cast<std::uint32_t>(keep & (own != kFarFromText));
    const std::uint32_t pixel = row[x], colour = colours[x];
    colours[x] = (pixel & 0x00FFFFFF & take) | (colour & ~take);
    const std::uint8_t next = static_cast<std::uint8_t>((own & keep8) | (through & ~keep8));
    if constexpr (!kKeepRow) {
      const std::uint32_t keep32 = 0u - static_cast<std::uint32_t>(keep);
      row[x] = (pixel & keep32) | (colour & ~keep32);
      distance[x] = next;
    }
    carried[x] = next;
  }
}

// Whether every byte of a span is kFarFromText.
[[gnu::always_inline]] inline bool AllFar(const std::uint8_t* bytes, std::int64_t n) {
  std::uint8_t all = kFarFromText;
  for (std::int64_t i = 0; i < n; ++i) all &= bytes[i];
  return all == kFarFromText;
}

// Spans far from text both in the row and in what is carried stay as they
// are, and are passed over.
[[gnu::always_inline]] inline void RelaxRowBody(std::uint32_t* row, std::uint8_t* distance, std::uint8_t* carried,
                                                std::uint32_t* colours, std::int64_t w) {
  constexpr std::int64_t kSpan = 64;
  for (std::int64_t x = 0; x < w; x += kSpan) {
    const std::int64_t n = std::min(kSpan, w - x);
    if (AllFar(carried + x, n) && AllFar(distance + x, n)) continue;
    StepSpan<false>(row + x, distance + x, carried + x, colours + x, n);
  }
}

// The same step leaving the row as it is.
[[gnu::always_inline]] inline void CarryOverBody(const std::uint32_t* row, const std::uint8_t* distance,
                                                 std::uint8_t* carried, std::uint32_t* colours, std::int64_t w) {
  StepSpan<true>(row, distance, carried, colours, w);
}

// The two steps as whole functions, compiled for the plain instruction set
// and, where the build has it, for AVX2; both give the same pixels.
using TRelaxRow = void (*)(std::uint32_t*, std::uint8_t*, std::uint8_t*, std::uint32_t*, std::int64_t);
using TCarryOver = void (*)(const std::uint32_t*, const std::uint8_t*, std::uint8_t*, std::uint32_t*, std::int64_t);
struct TSweepKernels {
  TRelaxRow Relax;
  TCarryOver Carry;
};

void RelaxRowPlain(std::uint32_t* row, std::uint8_t* distance, std::uint8_t* carried, std::uint32_t* colours,
                   std::int64_t w) {
  RelaxRowBody(row, distance, carried, colours, w);
}
void CarryOverPlain(const std::uint32_t* row, const std::uint8_t* distance, std::uint8_t* carried,
                    std::uint32_t* colours, std::int64_t w) {
  CarryOverBody(row, distance, carried, colours, w);
}
constexpr TSweepKernels kPlainSweeps{RelaxRowPlain, CarryOverPlain};

#if TARMOLA_X86
TARMOLA_AVX2_ATTR void RelaxRowAvx2(std::uint32_t* row, std::uint8_t* distance, std::uint8_t* carried,
                                    std::uint32_t* colours, std::int64_t w) {
  RelaxRowBody(row, distance, carried, colours, w);
}
TARMOLA_AVX2_ATTR void CarryOverAvx2(const std::uint32_t* row, const std::uint8_t* distance, std::uint8_t* carried,
                                     std::uint32_t* colours, std::int64_t w) {
  CarryOverBody(row, distance, carried, colours, w);
}
constexpr TSweepKernels kAvx2Sweeps{RelaxRowAvx2, CarryOverAvx2};
#endif

// The kernels asked for, or the plain ones where the processor or the build
// lacks them.
TSweepKernels SweepsFor(TRowKernel kernel) {
#if TARMOLA_X86
  if (kernel == TRowKernel::Avx2 && HasRowKernel(TRowKernel::Avx2)) return kAvx2Sweeps;
#endif
  return kPlainSweeps;
}

bool HasSeveralColours(const TImg& image) {
  const std::int64_t count = std::int64_t{image.Width} * image.Height;
  std::uint32_t seen = 0;
  bool any = false;
  for (std::int64_t i = 0; i < count; ++i) {
    if (!IsText(image.Pixels[i])) continue;
    if (any && (image.Pixels[i] & 0x00FFFFFF) != seen) return true;
    seen = image.Pixels[i] & 0x00FFFFFF, any = true;
  }
  return false;
}

}  // namespace

// Along the rows, then down the columns and back up, each step carrying the
// nearest text's colour a few steps on. Whatever comes up into a row from
// below has passed through at most kColourRings + 1 rows since it was last
// taken from a pixel, so the upward sweep of a band starts from those rows
// below it alone, and every row is swept while its band is in the cache.
void SpreadColoursIntoTransparency(TImg& image) {
  static const TRowKernel best = HasRowKernel(TRowKernel::Avx2) ? TRowKernel::Avx2 : TRowKernel::Plain;
  SpreadColoursIntoTransparency(image, best);
}

void SpreadColoursIntoTransparency(TImg& image, TRowKernel kernel) {
  if (!image.HasPixels() || !HasSeveralColours(image)) return;
  const TSweepKernels sweeps = SweepsFor(kernel);
  const std::int64_t w = image.Width, h = image.Height;
  constexpr std::int64_t kAhead = kColourRings + 1;
  constexpr std::int64_t kKeptRows = kBand + kAhead;
  std::vector<std::uint8_t> distances(static_cast<std::size_t>(kKeptRows * w));
  const auto row = [&](std::int64_t y) { return image.Pixels + y * w; };
  const auto distance = [&](std::int64_t y) { return distances.data() + (y % kKeptRows) * w; };
  std::vector<std::uint8_t> down(static_cast<std::size_t>(w), kFarFromText), up(static_cast<std::size_t>(w));
  std::vector<std::uint32_t> downColours(static_cast<std::size_t>(w)), upColours(static_cast<std::size_t>(w));
  std::int64_t swept = 0;
  for (std::int64_t top = 0; top < h; top += kBand) {
    const std::int64_t bottom = std::min(h, top + kBand);
    const std::int64_t ahead = std::min(h, bottom + kAhead);
    for (; swept < ahead; ++swept) {
      SpreadAlongRow(row(swept), distance(swept), w);
      sweeps.Relax(row(swept), distance(swept), down.data(), downColours.data(), w);
    }
    std::fill(up.begin(), up.end(), kFarFromText);
    for (std::int64_t y = ahead - 1; y >= bottom; --y) sweeps.Carry(row(y), distance(y), up.data(), upColours.data(), w);
    for (std::int64_t y = bottom - 1; y >= top; --y) sweeps.Relax(row(y), distance(y), up.data(), upColours.data(), w);
  }
}
