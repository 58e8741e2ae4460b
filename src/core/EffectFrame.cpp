/*
 * Draws a frame along the edge of an image's visible (non-zero alpha) shape. The frame has an
 * inner band over visible pixels near transparency and an outer band over transparent pixels near
 * the shape. A first pass marks the pixels that lie within reach of an edge, so the costly disc
 * searches of the second pass run only where a band can fall. The second pass gives each band
 * pixel a colour, an alpha and a lit side in a separate layer, optionally shaded by Light. The
 * layer is then drawn over the image, which is cleared first when FrameHollow is set. Widths and
 * blur are multiplied by EffectiveScale.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Colors.h"
#include "core/Effect.h"
#include "core/Img.h"
#include "core/Messages.h"


namespace {

bool IsVisible(uint32_t pixel) { return (pixel >> 24) != 0; }

// The value byte of the colour raised (lit side) or lowered by light.
uint32_t Light(uint32_t colour, int light, bool lit) {
  const uint32_t hsv = RgbToHsv(colour, 0);
  // The HSV value byte is shifted and clamped. Value 200 with light 80 gives 255 on the lit side
  // and 120 on the other.
  const int value = std::clamp(static_cast<int>(hsv & 0xFF) + (lit ? light : -light), 0, 255);
  return HsvToRgb((hsv & ~0xFFu) | static_cast<uint32_t>(value)) & 0xFFFFFF;
}

}  // namespace

void TEffect::ApplyFrame(TImg& image) const {
  if (!image.HasPixels()) return;
  const int64_t s = EffectiveScale();
  // Widths are kept to the blur's limit: the search window of every pixel
  // grows with their square.
  int64_t outer = (static_cast<int64_t>(FrameOuterWidth) + 1) * s;
  int64_t inner = static_cast<int64_t>(FrameInnerWidth) * s;
  // When an outer band exists, a zero inner width is raised to 1 so that visible edge pixels are
  // still searched.
  if (outer != 1 && inner == 0) inner = 1;
  const int o = static_cast<int>(std::clamp<int64_t>(outer, 0, kMaxRadius));
  const int in = static_cast<int>(std::clamp<int64_t>(inner, 0, kMaxRadius));
  // The blur is scaled like the widths; 0 turns off the fading below.
  const int64_t fade = std::clamp<int64_t>(static_cast<int64_t>(FrameBlur) * s, 0, INT32_MAX);
  const int light = std::clamp(FrameLight, -255, 255);
  // Candidate marking must cover the wider of the two bands.
  const int reach = std::max(in, o);
  const int64_t in2 = static_cast<int64_t>(in) * in;
  const int64_t o2 = static_cast<int64_t>(o) * o;

  const int w = image.Width;
  const int h = image.Height;
  const uint32_t* pixels = image.Pixels;
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * w + x]; };

  // Candidates: pixels near an edge pixel, where transparency changes from
  // the pixel before in the row (transparent before the first) or from the
  // pixel above (opaque above the first row).
  enum : uint8_t { kInner = 1, kOuter = 2 };
  std::vector<uint8_t> candidate(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    PumpDuringBusyLoop();
    for (int x = 0; x < w; ++x) {
      const bool visible = IsVisible(at(x, y));
      const bool before = x > 0 && IsVisible(at(x - 1, y));
      const bool above = y == 0 || IsVisible(at(x, y - 1));
      // A pixel is an edge only when its visibility differs from its left or upper neighbour. A
      // visible pixel in the first column and a transparent pixel in the first row always count as
      // edges.
      if (visible == before && visible == above) continue;
      for (int dy = std::max(-reach, -y); dy <= std::min(reach, h - 1 - y); ++dy) {
        uint8_t* row = candidate.data() + static_cast<size_t>(y + dy) * w;
        for (int dx = std::max(-reach, -x); dx <= std::min(reach, w - 1 - x); ++dx) {
          const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
          // The two flags are separate because the inner and outer discs have different radii.
          if (d2 <= in2) row[x + dx] |= kInner;
          if (d2 <= o2) row[x + dx] |= kOuter;
        }
      }
    }
  }

  TImg layer(image.Bounds);
  // When the layer has no pixels, the image is left as it is.
  if (!layer.HasPixels()) return;
  for (int y = 0; y < h; ++y) {
    PumpDuringBusyLoop();
    for (int x = 0; x < w; ++x) {
      const uint8_t kind = candidate[static_cast<size_t>(y) * w + x];
      const uint32_t pixel = at(x, y);
      uint32_t colour = 0;
      int64_t alpha = 0;
      bool lit = false;
      if (IsVisible(pixel) && (kind & kInner) && in >= 1) {
        // Nearest transparent pixel within the inner width.
        int64_t q = -1;
        int ndx = 0, ndy = 0;
        for (int dy = std::max(-in, -y); dy <= std::min(in, h - 1 - y); ++dy)
          for (int dx = std::max(-in, -x); dx <= std::min(in, w - 1 - x); ++dx) {
            const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
            // A pixel is skipped if it lies outside the disc, is no nearer than the best so far,
            // or is visible. Ties keep the first pixel in scan order (upper rows first).
            if (d2 > in2 || (q >= 0 && d2 >= q) || IsVisible(at(x + dx, y + dy))) continue;
            q = d2;
            ndx = dx;
            ndy = dy;
          }
        // A pixel with no transparency within the inner width gets no frame pixel.
        if (q < 0) continue;
        // Lit means dx + dy > 0, so the nearest transparent pixel lies towards the lower right. A
        // neighbour at (1, 0) is lit, and one at (-1, 0) is not.
        lit = ndy > -ndx;
        const uint32_t own = pixel & 0xFFFFFF;
        const uint32_t a = pixel >> 24;
        colour = FrameColorSet ? (FrameColor & 0xFFFFFF) : own;
        alpha = a;
        // With an outer band, the inner band becomes opaque.
        if (FrameOuterWidth != 0) {
          alpha = 255;
          // When only the outer band was requested, frame colour and own colour are blended by the
          // pixel's alpha. At a = 255 the pixel keeps its own colour.
          if (FrameInnerWidth == 0) {
            uint32_t mixed = 0;
            for (int c = 0; c < 24; c += 8)
              mixed |= ((((colour >> c) & 0xFF) * (255 - a) + ((own >> c) & 0xFF) * a) / 255) << c;
            colour = mixed;
          }
        }
        if (fade > 0) {
          // rim is the distance to the nearest transparent pixel times 255, floored.
          const int64_t rim = static_cast<int64_t>(std::floor(std::sqrt(static_cast<double>(q)) * 255));
          // Alpha falls off in the last fade pixels of the band. For example, in = 4, fade = 2 and
          // q = 9 give rim = 765, which is above 510, so alpha = (1020 - 765) / 2 = 127.
          if (rim > (in - fade) * 255) alpha = (in * 255 - rim) / fade;
        }
      } else if (!IsVisible(pixel) && (kind & kOuter) && o > 1) {
        // The strongest visible pixel within the outer width gives colour
        // and alpha; the nearest one decides the lit side.
        int64_t best = -1, nearest = -1;
        uint32_t bestColour = 0;
        for (int dy = std::max(-o, -y); dy <= std::min(o, h - 1 - y); ++dy)
          for (int dx = std::max(-o, -x); dx <= std::min(o, w - 1 - x); ++dx) {
            const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
            const uint32_t other = at(x + dx, y + dy);
            if (d2 > o2 || !IsVisible(other)) continue;
            int64_t c = other >> 24;
            if (fade > 0) {
              const double d = std::sqrt(static_cast<double>(d2));
              // Within the last fade pixels of the outer disc, alpha is scaled by (o - d) / fade.
              // For example, o = 5, fade = 2, d = 4 and alpha 255 give 127.
              if (d > o - fade) c = static_cast<int64_t>(std::floor(c * (o - d) / fade));
            }
            // Ties keep the first pixel found in scan order.
            if (c > best) {
              best = c;
              bestColour = other & 0xFFFFFF;
            }
            if (nearest < 0 || d2 < nearest) {
              nearest = d2;
              // Here dx and dy point towards the visible pixel, so this pixel is lit when the
              // shape lies to its lower right.
              lit = dy > -dx;
            }
          }
        // No frame pixel is drawn when every candidate faded to 0.
        if (best <= 0) continue;
        colour = FrameColorSet ? (FrameColor & 0xFFFFFF) : bestColour;
        alpha = best;
      } else {
        continue;
      }
      if (light != 0) colour = Light(colour, light, lit);
      layer.Pixels[static_cast<size_t>(y) * w + x] = (static_cast<uint32_t>(alpha) << 24) | colour;
    }
  }
  // In a hollow frame the original pixels are removed and only the frame remains.
  if (FrameHollow) image.Fill(0);
  layer.DrawTo(image, image.Bounds, 255);
}
