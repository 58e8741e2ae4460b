#include "core/Recolour.h"

#include <algorithm>

#include "core/Img.h"
#include "core/RecolourRow.h"
#include "core/WorkerPool.h"

namespace {

// Fewer pixels than this are not worth handing to another thread.
constexpr std::int64_t kLeastBandPixels = 65536;

int BandsFor(std::int64_t pixels) {
  return static_cast<int>(std::clamp<std::int64_t>(pixels / kLeastBandPixels, 1, 4 * TWorkerPool::Shared().Threads()));
}

template <class TBand>
void RunBands(int bands, TBand&& band) {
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
    const std::int64_t from = count * i / bands, to = count * (i + 1) / bands;
    RecolourRow(shift, source + from, target + from, to - from);
  });
}

void TRecolour::Area(const TImg& source, int left, int top, int right, int bottom, TImg& target, int atX,
                     int atY) const {
  const int width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0) return;
  const TRecolourShift shift(*this);
  const int bands = BandsFor(std::int64_t{width} * height);
  RunBands(bands, [&](int i) {
    const int from = top + static_cast<int>(std::int64_t{height} * i / bands);
    const int to = top + static_cast<int>(std::int64_t{height} * (i + 1) / bands);
    for (int y = from; y < to; ++y) {
      const std::uint32_t* in = source.Pixels + std::int64_t{y} * source.Width + left;
      std::uint32_t* out = target.Pixels + std::int64_t{atY + y - top} * target.Width + atX;
      // The source's alpha: copied first, then kept by the shift.
      if (in != out) std::copy(in, in + width, out);
      RecolourRow(shift, out, out, width);
    }
  });
}
