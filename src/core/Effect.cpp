/*
 * Resets, copies and applies a part's image effects. SetDefaults and Assign save Tag and Scale,
 * overwrite the whole record, then restore those two fields. The shadow is drawn offset beneath
 * the picture and the original is then drawn back over it.
 */
#include "core/Effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Img.h"
#include "core/Messages.h"

void TEffect::SetDefaults() {
  const int32_t tag = Tag;
  const int32_t scale = Scale;
  *this = TEffect();
  Tag = tag;
  Scale = scale;
}

void TEffect::Assign(const TEffect& other) {
  const int32_t tag = Tag;
  const int32_t scale = Scale;
  *this = other;
  Tag = tag;
  Scale = scale;
}

void TEffect::Apply(TImg& image) const {
  if (FrameOn) ApplyFrame(image);
  if (ShadowOn) ApplyShadow(image);
  if (BlurOn) ApplyBlur(image);
  if (ColorOn) ApplyColor(image);
  if (DeformOn) ApplyDeformation(image);
}

void TEffect::ApplyShadow(TImg& image) const {
  if (!image.HasPixels()) return;
  const TImg copy(image);
  image.Fill(0);
  // The angle in degrees is converted to radians.
  const double r = static_cast<double>(ShadowAngle) * 2 * std::numbers::pi / 360;
  // With angle 45, distance 4 and scale 2, the distance is 8, giving dx = dy = floor(5.66 + 0.5) =
  // 6.
  const double distance = static_cast<double>(ShadowDistance) * EffectiveScale();
  // An offset beyond the picture moves every pixel out; clamping keeps the
  // conversion to integers defined for any stored distance.
  const double limit = static_cast<double>(image.Width) + image.Height;
  const int dx = static_cast<int>(std::clamp(std::floor(std::cos(r) * distance + 0.5), -limit, limit));
  const int dy = static_cast<int>(std::clamp(std::floor(std::sin(r) * distance + 0.5), -limit, limit));
  const uint32_t opacity = static_cast<uint32_t>(std::clamp(ShadowOpacity, 0, 255));
  const int w = image.Width;
  const int h = image.Height;
  for (int y = 0; y < h; ++y) {
    PumpDuringBusyLoop();
    const int ty = y + dy;
    if (ty < 0 || ty >= h) continue;
    const uint32_t* from = copy.Pixels + static_cast<size_t>(y) * w;
    uint32_t* to = image.Pixels + static_cast<size_t>(ty) * w;
    // These bounds keep x + dx inside 0 to w - 1.
    for (int x = std::max(0, -dx); x < std::min(w, w - dx); ++x) {
      const uint32_t pixel = from[x];
      const uint32_t alpha = pixel >> 24;
      if (alpha == 0) continue;
      const uint32_t colour = ShadowColorSet ? (ShadowColor & 0xFFFFFF) : (pixel & 0xFFFFFF);
      // The shadow's alpha is the pixel's alpha scaled by the opacity, so 255 at opacity 128 gives
      // 128.
      to[x + dx] = ((alpha * opacity / 255) << 24) | colour;
    }
  }
  // The saved original goes on top, leaving the shadow visible only where the offset moved it out
  // from under the picture.
  copy.DrawTo(image, image.Bounds, 255);
}
