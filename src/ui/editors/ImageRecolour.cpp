/*
 * Computes averages over an image's packed ARGB pixels and writes recoloured or alpha-shifted
 * pixels into a target image. PixelCount guards every loop, so an image without pixels or with a
 * size of zero or below counts as no pixels. FitOffset finds the one alpha offset that
 * ApplyAlphaOffset then adds to every pixel.
 */
#include "ui/editors/ImageRecolour.h"

#include <algorithm>

#include "core/Img.h"
#include "core/Recolour.h"

namespace {

std::int64_t PixelCount(const TImg& image) {
  if (!image.HasPixels() || image.Width <= 0 || image.Height <= 0) return 0;
  return static_cast<std::int64_t>(image.Width) * image.Height;
}

}  // namespace

std::uint32_t AverageColour(const TImg& image, bool& anyVisible) {
  const std::int64_t n = PixelCount(image);
  std::int64_t r = 0, g = 0, b = 0, count = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    const std::uint32_t p = image.Pixels[i];
    // A value at or below 0x00FFFFFF has alpha byte 0, so the pixel is invisible and adds nothing.
    if (p <= 0x00FFFFFF) continue;
    r += (p >> 16) & 255;
    g += (p >> 8) & 255;
    b += p & 255;
    ++count;
  }
  anyVisible = count > 0;
  if (count == 0) return 0;
  // Rounds half up: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3.
  auto mean = [count](std::int64_t sum) { return static_cast<std::uint32_t>((sum + count / 2) / count); };
  return mean(r) << 16 | mean(g) << 8 | mean(b);
}

int MeanAlpha(const TImg& image) {
  const std::int64_t n = PixelCount(image);
  if (n == 0) return 0;
  std::int64_t sum = 0;
  for (std::int64_t i = 0; i < n; ++i) sum += image.Pixels[i] >> 24;
  return static_cast<int>((sum + n / 2) / n);
}

void RecolourPixels(const TImg& source, TImg& target, std::uint32_t from, std::uint32_t to, bool oneHue) {
  // Only the smaller pixel count is used, so neither buffer is read or written past its end.
  TRecolour{from, to, oneHue}.Pixels(source.Pixels, target.Pixels, std::min(PixelCount(source), PixelCount(target)));
}

int FitOffset(const std::vector<int>& values, int wanted, int meanBefore) {
  const auto n = static_cast<std::int64_t>(values.size());
  if (n == 0) return 0;
  // Starting at -256 limits a falling mean to offsets -256 to -1, and starting at 0 limits a
  // rising one to 0 to 255. Each bit stays unless the mean overshoots. Example: values {100},
  // wanted 40 gives -128, -64, then -32, -48 and -56 each dropped, then -60 hits 40 exactly.
  int offset = wanted < meanBefore ? -256 : 0;
  for (int bit = 128; bit >= 1; bit /= 2) {
    offset += bit;
    std::int64_t sum = 0;
    for (int v : values) sum += std::clamp(v + offset, 0, 255);
    const std::int64_t m = (sum + n / 2) / n;
    if (m == wanted) break;
    if (m > wanted) offset -= bit;
  }
  return offset;
}

bool ApplyAlphaOffset(const TImg& before, TImg& target, int offset, int minVisible) {
  const std::int64_t n = PixelCount(before);
  if (n == 0 || PixelCount(target) != n) return false;
  for (std::int64_t i = 0; i < n; ++i) {
    const std::uint32_t was = before.Pixels[i];
    int v = static_cast<int>(was >> 24) + offset;
    // An invisible pixel of before drops to 0 only when the shifted value is below minVisible.
    if (v < minVisible) v = was > 0x00FFFFFF ? minVisible : 0;
    v = std::min(v, 255);
    // Only the alpha byte changes; target keeps its own RGB.
    target.Pixels[i] = static_cast<std::uint32_t>(v) << 24 | (target.Pixels[i] & 0xFFFFFF);
  }
  return true;
}
