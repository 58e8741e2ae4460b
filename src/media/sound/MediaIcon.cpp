/*
 * Paints a sound or MIDI part as a 64 x 64 share icon taken from CursorDM, tinted while the part
 * animates. The icon is drawn through the part's transform, rescaled by StretchedToBox so that the
 * fixed-size icon covers the part's own width and height. PlacePicture works out the placement
 * within the clip and the target, and DrawPlacedPicture draws it.
 */
#include "media/sound/MediaIcon.h"

#include "core/CursorDM.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/PicturePainter.h"

namespace {

constexpr int kSide = 64;
constexpr std::uint32_t kGrey = 0xFFC6C6C6;
constexpr std::uint32_t kCyan = 0xFF00C6C6;

// The loudspeaker of the sound icon, by column x and row y.
bool InSpeaker(int x, int y) {
  return (x >= 8 && x <= 13 && y >= 26 && y <= 38) || (x >= 14 && x <= 25 && 37 - x < y && y <= 35) ||
         ((x == 26 || x == 27) && y >= 13 && y <= 15) || (x >= 26 && x <= 31 && y >= 26 && y <= 38);
}

}  // namespace

void PaintMediaIcon(const TObj& part, int restIcon, bool keepSpeaker, TImg& target, const TRect& clip,
                    const TPartTransform& transform, int opacity) {
  // Nothing is drawn when CursorDM is null, at no opacity, for a part without area, or when
  // PlacePicture finds no placement.
  if (!CursorDM || opacity <= 0 || part.Width <= 0 || part.Height <= 0) return;
  const TPartTransform stretched = StretchedToBox(transform, part.Width, part.Height);
  TPicturePlacement placement;
  if (!PlacePicture(IntersectRects(clip, target.Bounds), stretched, kSide, kSide, placement)) return;
  TImg icon(kSide, kSide);
  CursorDM->CopyShareIcon2x(part.PagePos < 1.0 ? restIcon : restIcon + 1, icon);
  if ((part.DispAnim || part.LoopAnim) && icon.HasPixels()) {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        std::uint32_t& pixel = icon.Pixels[y * kSide + x];
        // Only pixels exactly equal to kGrey change colour. With keepSpeaker, the loudspeaker's
        // pixels are also left out.
        if (pixel == kGrey && !(keepSpeaker && InSpeaker(x, y))) pixel = kCyan;
      }
  }
  DrawPlacedPicture(icon, 0, 0, target, placement, stretched, opacity, kSide, kSide);
}

TPartTransform StretchedToBox(const TPartTransform& t, int width, int height) {
  if (width == kSide && height == kSide) return t;
  // For a box of 128 x 64, sx = 2 and sy = 1: the i-fields of the first row are halved and the
  // f-fields scaled by sx are doubled. A 64 x 64 box returns the transform unchanged.
  const double sx = static_cast<double>(width) / kSide, sy = static_cast<double>(height) / kSide;
  TPartTransform s = t;
  s.ia /= sx, s.ib /= sx, s.ic /= sx;
  s.id /= sy, s.ie /= sy, s.if_ /= sy;
  s.fa *= sx, s.fd *= sx;
  s.fb *= sy, s.fe *= sy;
  return s;
}
