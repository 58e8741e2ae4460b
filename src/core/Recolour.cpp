#include "core/Recolour.h"

#include <algorithm>
#include <array>

#include "core/Colors.h"
#include "core/Img.h"
#include "core/WorkerPool.h"

namespace {

std::uint32_t Hue(std::uint32_t hsv) { return hsv >> 16; }
int Sat(std::uint32_t hsv) { return static_cast<int>((hsv >> 8) & 255); }
int Bri(std::uint32_t hsv) { return static_cast<int>(hsv & 255); }

// The colours a run remembers: 2^kSeenBits of them. A colour has 24 bits,
// so kNone is never one.
constexpr int kSeenBits = 12;
constexpr std::size_t kSeenSize = std::size_t{1} << kSeenBits;
constexpr std::uint32_t kNone = 0xFF000000u;

// Fewer pixels than this are not worth handing to another thread.
constexpr std::int64_t kLeastBandPixels = 65536;

// The shift worked out once for a run of pixels.
class TShift {
 public:
  explicit TShift(const TRecolour& recolour)
      : f(RgbToHsv(recolour.From & 0xFFFFFF, 0)),
        fRgb(HsvToRgb(f)),
        t(RgbToHsv(recolour.To & 0xFFFFFF, 0)),
        oneHue(recolour.OneHue) {}

  std::uint32_t Colour(std::uint32_t rgb) const {
    // From itself keeps From's hue and saturation whole.
    const std::uint32_t h = f != 0 && rgb == fRgb ? f : RgbToHsvFilling(rgb, f);
    int hue = oneHue ? static_cast<int>(Hue(t)) : static_cast<int>(Hue(h)) + static_cast<int>(Hue(t)) - static_cast<int>(Hue(f));
    if (hue < 0) hue += 3600;
    if (hue >= 3600) hue -= 3600;
    const int s = std::clamp(Sat(h) + Sat(t) - Sat(f), 0, 255);
    const int b = std::clamp(Bri(h) + Bri(t) - Bri(f), 0, 255);
    return HsvToRgb(static_cast<std::uint32_t>(hue) << 16 | static_cast<std::uint32_t>(s) << 8 |
                    static_cast<std::uint32_t>(b)) &
           0xFFFFFF;
  }

  void Run(const std::uint32_t* source, std::uint32_t* target, std::int64_t count) const {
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
      if (slot.Colour != colour) slot = {colour, Colour(colour)};
      target[i] = (target[i] & 0xFF000000u) | slot.Result;
    }
  }

 private:
  std::uint32_t f, fRgb, t;
  bool oneHue;
};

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
  const TShift shift(*this);
  const int bands = BandsFor(count);
  RunBands(bands, [&](int i) {
    const std::int64_t from = count * i / bands, to = count * (i + 1) / bands;
    shift.Run(source + from, target + from, to - from);
  });
}

void TRecolour::Area(const TImg& source, int left, int top, int right, int bottom, TImg& target, int atX,
                     int atY) const {
  const int width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0) return;
  const TShift shift(*this);
  const int bands = BandsFor(std::int64_t{width} * height);
  RunBands(bands, [&](int i) {
    const int from = top + static_cast<int>(std::int64_t{height} * i / bands);
    const int to = top + static_cast<int>(std::int64_t{height} * (i + 1) / bands);
    for (int y = from; y < to; ++y) {
      const std::uint32_t* in = source.Pixels + std::int64_t{y} * source.Width + left;
      std::uint32_t* out = target.Pixels + std::int64_t{atY + y - top} * target.Width + atX;
      // The source's alpha: copied first, then kept by the shift.
      if (in != out) std::copy(in, in + width, out);
      shift.Run(out, out, width);
    }
  });
}
