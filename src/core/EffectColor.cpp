/*
 * Applies a TEffect's colour effect or its deformation effect to an image in place. ApplyColor
 * visits each pixel once and, by ColorMode, either changes the four ARGB bytes directly or
 * converts the RGB part through RgbToHsv and HsvToRgb to change hue, saturation or value while
 * keeping alpha. ApplyDeformation keeps a copy of the image and clears it. It then maps each
 * pixel's centred coordinates through the chosen formula and samples the copy bilinearly. Both
 * replace non-finite parameters with 0 and call PumpDuringBusyLoop as they go.
 */
#include <cmath>
#include <cstdint>

#include "core/Colors.h"
#include "core/Effect.h"
#include "core/Img.h"
#include "core/Messages.h"


namespace {

// Truncates into 0 ... 255; a result that is not a number (from damaged
// parameters) counts as 0.
uint32_t ToByte(double value) {
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<uint32_t>(value);
}

// A whole-number percentage change, truncated and kept to 0 ... 100.
int ToPercent(double value) {
  if (!(value > 0)) return 0;
  if (value >= 100) return 100;
  return static_cast<int>(value);
}

// Infinities and NaN become 0 here, so no arithmetic below ever starts from a non-finite
// parameter.
double Finite(double value) { return std::isfinite(value) ? value : 0; }

}  // namespace

void TEffect::ApplyColor(TImg& image) const {
  if (!image.HasPixels()) return;
  // Any mode outside the range from kColorAdd to kColorBrightness leaves the image untouched.
  if (ColorMode < kColorAdd || ColorMode > kColorBrightness) return;
  double p[4];
  for (int i = 0; i < 4; ++i) p[i] = Finite(ColorParams[i]);
  const size_t count = static_cast<size_t>(image.Width) * image.Height;
  for (size_t i = 0; i < count; ++i) {
    // The pump also runs at pixel 0, then every 256 pixels.
    if (i % 256 == 0) PumpDuringBusyLoop();
    const uint32_t pixel = image.Pixels[i];
    uint32_t result = 0;
    if (ColorMode == kColorAdd || ColorMode == kColorScale) {
      // Parameters in the order alpha, red, green, blue.
      for (int k = 0; k < 4; ++k) {
        // For k = 0, 1, 2 and 3 the shift is 24, 16, 8 and 0, which selects alpha, red, green and
        // blue.
        const int shift = 24 - 8 * k;
        const double c = (pixel >> shift) & 0xFF;
        // Add: c = 200 with p = 80 gives 280, which ToByte clamps to 255. Scale: p is a
        // percentage. A negative p also adds 255, so p = -100 inverts the byte: c = 200 gives -200
        // + 255 = 55.
        const double v = ColorMode == kColorAdd ? std::trunc(c + p[k]) : std::trunc(c * p[k] * 0.01 + (p[k] < 0 ? 255 : 0));
        result |= ToByte(v) << shift;
      }
    } else {
      uint32_t hsv = RgbToHsv(pixel & 0xFFFFFF, 0);
      if (ColorMode == kColorHue) {
        // The bits from 16 up are read as hue times ten. The integer division drops the tenths.
        const double degrees = static_cast<double>((hsv >> 16) / 10);
        // Any percent or increment wraps into 0 ... 359 degrees.
        double n = std::fmod(std::trunc(Finite(degrees * p[0] * 0.01 + p[1])), 360.0);
        // fmod keeps the sign of its input, so -30 becomes 330. As another example, hue 350 with
        // p0 = 100 and p1 = 20 gives 370, which wraps to 10.
        if (n < 0) n += 360;
        // The hue is written back as whole degrees times ten, and the low 16 bits are kept.
        hsv = (static_cast<uint32_t>(n) * 10 << 16) | (hsv & 0xFFFF);
      } else {
        const int shift = ColorMode == kColorSaturation ? 8 : 0;
        // The byte becomes a whole percentage. With byte 200 this is 78; with p0 = 100 and p1 = 10
        // the result is 88, and 88 * 255 / 100 stores 224.
        const int percent = static_cast<int>(((hsv >> shift) & 0xFF) * 100 / 255);
        const int n = ToPercent(std::trunc(percent * p[0] * 0.01 + p[1]));
        hsv = (hsv & ~(0xFFu << shift)) | (static_cast<uint32_t>(n * 255 / 100) << shift);
      }
      // The alpha byte always comes from the original pixel.
      result = (pixel & 0xFF000000) | (HsvToRgb(hsv) & 0xFFFFFF);
    }
    image.Pixels[i] = result;
  }
}

void TEffect::ApplyDeformation(TImg& image) const {
  if (!image.HasPixels()) return;
  const TImg copy(image);
  // The image is cleared before the mode check, so an unrecognised mode leaves it all zero.
  image.Fill(0);
  if (DeformMode < kDeformTrapezoid || DeformMode > kDeformWave) return;
  double p[4];
  for (int i = 0; i < 4; ++i) p[i] = Finite(DeformParams[i]);
  const double s = EffectiveScale();
  const int w = image.Width;
  const int h = image.Height;
  // The clamped sampler answers 0 beyond a pixel outside the picture, so a
  // coordinate further out (or not a number) is not converted at all.
  const auto sample = [&](double x, double y) -> uint32_t {
    if (!(x >= -2048 && x <= w * 1024.0 + 2048 && y >= -2048 && y <= h * 1024.0 + 2048)) return 0;
    return copy.SampleBilinearClamped(static_cast<int32_t>(x), static_cast<int32_t>(y));
  };
  for (int y = 0; y < h; ++y) {
    PumpDuringBusyLoop();
    const double v = (y - h * 0.5) / s;
    uint32_t* row = image.Pixels + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const double u = (x - w * 0.5) / s;
      double su = u, sv = v;
      switch (DeformMode) {
        case kDeformTrapezoid:
          // The horizontal factor changes with the row. With both parameters 0 it is w / (w + 1),
          // just below 1.
          su = (w / (std::fabs((h * 0.5 - v) * (-p[0] * 0.01) + w) + 1) - p[1] * 0.01) * u;
          break;
        case kDeformSlant:
          // p0 and p1 shear each axis by a percentage of the other axis; p2 and p3 shrink each
          // axis by a percentage of itself.
          su = u + v * p[0] * 0.01 - u * p[2] * 0.01;
          sv = v + u * p[1] * 0.01 - v * p[3] * 0.01;
          break;
        case kDeformWave:
          // p0 sets the wave frequency in hundredths per unit, and p1 sets its amplitude. p2 and
          // p3 do the same for the other axis.
          su = u + std::sin(p[0] * 0.01 * v) * p[1];
          sv = v + std::sin(p[2] * 0.01 * u) * p[3];
          break;
      }
      // The coordinates return to image space and are multiplied by 1024. The centre pixel (u = 0)
      // maps to w * 512.
      row[x] = sample(std::trunc(1024 * su * s + w * 512.0), std::trunc(1024 * sv * s + h * 512.0));
    }
  }
}
