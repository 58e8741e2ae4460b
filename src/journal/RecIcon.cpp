// The record part's 64 x 64 icon: the picture of its state, marked when it
// does not restore after playing, with the played share while it plays.

#include <algorithm>

#include "core/CursorDM.h"
#include "core/Img.h"
#include "journal/RecObjData.h"
#include "media/sound/MediaIcon.h"
#include "model/Obj.h"
#include "parts/PicturePainter.h"

namespace {

constexpr int kSide = 64;
// Share icons 19 .. 24 show the states 0 .. 5.
constexpr int kFirstStateIcon = 19;
constexpr std::uint32_t kNoRestoreColour = 0xFFCCCC00;
constexpr std::uint32_t kBarFrame = 0xFF202020;
constexpr std::uint32_t kBarPlayed = 0xFF40FF40;
constexpr std::uint32_t kBarLeft = 0xFF004000;
constexpr int kBarLeftColumn = 7, kBarRightColumn = 56;

}  // namespace

void TRecObjData::PaintIcon(TImg& icon) const {
  CursorDM->CopyShareIcon2x(kFirstStateIcon + static_cast<int>(State), icon);
  if (!icon.HasPixels()) return;
  if (Part->StepAnim) {
    const std::uint32_t marked = icon.Pixels[32 * kSide + 25];
    for (int i = 0; i < kSide * kSide; ++i)
      if (icon.Pixels[i] == marked) icon.Pixels[i] = kNoRestoreColour;
  }
  if (State != TRecState::Playing && State != TRecState::Paused) return;
  const int progress = std::clamp(PlayCounters[5], 0, kBarRightColumn - kBarLeftColumn + 1);
  for (int x = kBarLeftColumn; x <= kBarRightColumn; ++x) {
    icon.Pixels[56 * kSide + x] = kBarFrame;
    icon.Pixels[57 * kSide + x] = kBarFrame;
    for (int y = 48; y <= 55; ++y) icon.Pixels[y * kSide + x] = x < kBarLeftColumn + progress ? kBarPlayed : kBarLeft;
  }
}

void TRecObjData::Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  if (!CursorDM || !Part || opacity <= 1 || Part->Width <= 0 || Part->Height <= 0) return;
  const TPartTransform stretched = StretchedToBox(transform, Part->Width, Part->Height);
  TPicturePlacement placement;
  if (!PlacePicture(IntersectRects(clip, target.Bounds), stretched, kSide, kSide, placement)) return;
  TImg icon(kSide, kSide);
  PaintIcon(icon);
  // The icon is a marker, drawn faint over what it records.
  DrawPlacedPicture(icon, 0, 0, target, placement, stretched, opacity / 2, kSide, kSide);
}
