/*
 * Applies a TRecolour to a run of pixels, to a rectangle copied into another picture, or to a
 * rectangle composited over a target. Each entry builds one TRecolourShift, which all of its bands
 * read. It splits the work into contiguous bands for the shared worker pool and hands each row to
 * the row kernels. StartOf precomputes a picture's packed HSV. Area and DrawOver read from that
 * start only when its From and size match the source, and otherwise convert the pixels themselves.
 */
#include "core/Recolour.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/Img.h"
#include "core/ImgComposeRow.h"
#include "core/RecolourRow.h"
#include "core/WorkerPool.h"

namespace {

// Fewer pixels than this are not worth handing to another thread.
constexpr std::int64_t kLeastBandPixels = 65536;

int BandsFor(std::int64_t pixels) {
  // Example: 1,000,000 pixels give 1000000 / 65536 = 15 bands, capped at four per pool thread.
  // Fewer than 65536 pixels give one band.
  return static_cast<int>(std::clamp<std::int64_t>(pixels / kLeastBandPixels, 1, 4 * TWorkerPool::Shared().Threads()));
}

// Whether start holds source's colours for shifts from from.
bool Fits(const TRecolourStart* start, const TImg& source, std::uint32_t from) {
  // The start's From is stored masked to 24 bits, so From is masked here before comparing. A size
  // mismatch would put Hsv indices on the wrong pixels.
  return start && start->From == (from & 0xFFFFFF) && start->Width == source.Width && start->Height == source.Height;
}

// One run of source's pixels shifted into out (the source's alpha kept),
// read from start when it fits.
void ShiftRun(const TRecolourShift& shift, const TImg& source, const std::uint32_t* in, std::uint32_t* out,
              std::int64_t width, const TRecolourStart* fitting) {
  // The source's alpha: copied first, then kept by the shift.
  if (in != out) std::copy(in, in + width, out);
  // The pointer difference is the pixel's row-major index, which matches Hsv's layout because both
  // use source.Width.
  if (fitting)
    RecolourFromStartRow(shift, fitting->Hsv.data() + (in - source.Pixels), out, width);
  else
    RecolourRow(shift, out, out, width);
}

template <class TBand>
void RunBands(int bands, TBand&& band) {
  // A single band runs on the calling thread.
  if (bands == 1) {
    band(0);
    return;
  }
  TWorkerPool::Shared().Run(bands, band);
}

}  // namespace

void TRecolour::Pixels(const std::uint32_t* source, std::uint32_t* target, std::int64_t count) const {
  if (count <= 0) return;
  const TRecolourShift shift(*this);
  const int bands = BandsFor(count);
  RunBands(bands, [&](int i) {
    // Integer bounds split the range with no gaps or overlaps. Example: 10 pixels in 3 bands give
    // 0–3, 3–6 and 6–10.
    const std::int64_t from = count * i / bands, to = count * (i + 1) / bands;
    RecolourRow(shift, source + from, target + from, to - from);
  });
}

void TRecolour::Area(const TImg& source, int left, int top, int right, int bottom, TImg& target, int atX, int atY,
                     const TRecolourStart* start) const {
  const int width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0) return;
  const TRecolourShift shift(*this);
  // Fits is decided once, before any band runs.
  const TRecolourStart* fitting = Fits(start, source, From) ? start : nullptr;
  const int bands = BandsFor(std::int64_t{width} * height);
  RunBands(bands, [&](int i) {
    // Rows are split the same way, using 64-bit products so that height * i cannot overflow.
    const int from = top + static_cast<int>(std::int64_t{height} * i / bands);
    const int to = top + static_cast<int>(std::int64_t{height} * (i + 1) / bands);
    for (int y = from; y < to; ++y) {
      const std::uint32_t* in = source.Pixels + std::int64_t{y} * source.Width + left;
      // Source row y lands on target row atY + (y - top).
      std::uint32_t* out = target.Pixels + std::int64_t{atY + y - top} * target.Width + atX;
      ShiftRun(shift, source, in, out, width, fitting);
    }
  });
}

TRecolourStart TRecolour::StartOf(const TImg& source) const {
  // Width and Height stay 0 until the table is filled, so a failed allocation leaves a start that
  // Fits rejects for any real picture.
  TRecolourStart start{From & 0xFFFFFF, 0, 0, {}};
  if (!source.HasPixels() || source.Width <= 0 || source.Height <= 0) return start;
  const std::int64_t count = std::int64_t{source.Width} * source.Height;
  try {
    start.Hsv.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    // Without room for it each shift reads the picture itself.
    return start;
  }
  start.Width = source.Width, start.Height = source.Height;
  const TRecolourShift shift(*this);
  const int bands = BandsFor(count);
  RunBands(bands, [&](int i) {
    const std::int64_t from = count * i / bands, to = count * (i + 1) / bands;
    RecolourStartRow(shift, source.Pixels + from, start.Hsv.data() + from, to - from);
  });
  return start;
}

void TRecolour::DrawOver(const TImg& source, int left, int top, TImg& target, const TRect& rect, int opacity,
                         const TRecolourStart* start) const {
  if (!source.HasPixels() || !target.HasPixels() || opacity <= 0) return;
  const TRect& b = target.Bounds;
  const std::int64_t x0 = std::max(rect.left, b.left), y0 = std::max(rect.top, b.top);
  const std::int64_t x1 = std::min(rect.right, b.right), y1 = std::min(rect.bottom, b.bottom);
  const std::int64_t width = x1 - x0, height = y1 - y0;
  if (width <= 0 || height <= 0) return;
  const std::int64_t column = left + (x0 - rect.left), firstRow = top + (y0 - rect.top);
  const TRecolourShift shift(*this);
  const TRecolourStart* fitting = Fits(start, source, From) ? start : nullptr;
  const int bands = BandsFor(width * height);
  RunBands(bands, [&](int i) {
    // Each row is shifted into a row of its own, still in the nearest cache
    // when it is drawn: the area is read once and the target written once.
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    const std::int64_t from = height * i / bands, to = height * (i + 1) / bands;
    for (std::int64_t j = from; j < to; ++j) {
      const std::uint32_t* in = source.Pixels + (firstRow + j) * source.Width + column;
      ShiftRun(shift, source, in, row.data(), width, fitting);
      // Target rows and columns are taken relative to the bounds' origin.
      std::uint32_t* out = target.Pixels + (y0 - b.top + j) * target.Width + (x0 - b.left);
      // Opacity above 255 is capped at 255.
      ComposeOverRow(out, row.data(), width, std::min(opacity, 255), kOverRounding);
    }
  });
}
