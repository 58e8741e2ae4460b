// @Draw: parts stamped into the page's drawing layer at the end of a step.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Img.h"
#include "model/Obj.h"
#include "script/RunLoopHost.h"
#include "script/RunServices.h"
#include "script/run/SimMain.h"

namespace {

// Top two bits of a layer pixel hold its alpha level (0 to 3). The bits below hold blue at bits
// 4-5, green at bits 2-3 and red at bits 0-1, each also 0 to 3.
constexpr std::uint8_t kAlphaBits = 0xC0;
// A level times this gives the byte scale: levels 0, 1, 2 and 3 become 0, 85, 170 and 255.
constexpr int kLevelStep = 85;

// A pixel value of a layer from a double, saturating.
std::int64_t ToPixel(double v) {
  // NaN fails v == v and maps to 0. The clamp to ±1e15 keeps the floor inside the range of
  // std::int64_t before the cast.
  if (!(v == v)) return 0;
  constexpr double limit = 1e15;
  return static_cast<std::int64_t>(std::floor(std::clamp(v, -limit, limit)));
}

// One channel of the blend: the image's value over the layer's level, in
// levels 0 to 3.
int BlendLevel(int weight, int value, int oldLevel) {
  const int old = oldLevel * kLevelStep;
  // Mixes value and old as weight*value + (255-weight)*old, then rescales and rounds to a level.
  // For example, weight 255 and value 128 give 32640*3/255 = 384, then (384+127)/255 = 2.
  return ((weight * value - (weight - 255) * old) * 3 / 255 + 127) / 255;
}

}  // namespace

std::uint8_t BlendLayerPixel(std::uint8_t layer, std::uint32_t argb, std::int32_t strength) {
  const std::int64_t alpha = argb >> 24;
  // Strengths above 1 multiply the picture's alpha; the weight stays a byte.
  const int w = static_cast<int>(std::clamp<std::int64_t>(alpha * strength / 255, 0, 255));
  // A zero weight, which includes any strength of 0 or below, leaves the pixel as it was.
  if (w <= 0) return layer;
  const int oldAlpha = ((layer >> 6) & 3) * kLevelStep;
  // The result keeps the larger of the two alphas rather than compositing them.
  const int a = std::max(oldAlpha, w);
  // The picture's weight is taken relative to the resulting alpha, and a is at least w, so it is
  // never zero. When the layer is no more opaque than the picture, weight is 255 and the picture's
  // colour replaces the old one. For example, w 128 over old alpha 170 gives weight 192.
  const int weight = w * 255 / a;
  const int red = BlendLevel(weight, static_cast<int>((argb >> 16) & 0xFF), layer & 3);
  const int green = BlendLevel(weight, static_cast<int>((argb >> 8) & 0xFF), (layer >> 2) & 3);
  const int blue = BlendLevel(weight, static_cast<int>(argb & 0xFF), (layer >> 4) & 3);
  // Rounds the byte alpha to a level. For example, 170 gives (510+127)/255 = 2.
  const int level = (a * 3 + 127) / 255;
  return static_cast<std::uint8_t>(level << 6 | blue << 4 | green << 2 | red);
}

void TSimMainF::QueueDraw(TObj* part, double x, double y, std::int32_t strength, TObj* source) {
  // Null parts and non-finite points are dropped without a message.
  if (!part || !std::isfinite(x) || !std::isfinite(y)) return;
  // A part already queued keeps its slot and takes the newest point and strength, so each part
  // appears at most once per step. The source is used only for the overflow message and is not
  // stored.
  for (std::size_t slot = 0; slot < DrawQueueCount; ++slot) {
    if (DrawQueue[slot].Part != part) continue;
    DrawQueue[slot].X = x;
    DrawQueue[slot].Y = y;
    DrawQueue[slot].Strength = strength;
    return;
  }
  // When every slot is taken, a new part is reported through the source and its request is
  // dropped.
  if (DrawQueueCount >= kDrawSlots) {
    PrintPartMessage(source, "@Draw()関数は同時に" + std::to_string(kDrawSlots) + "までしか描画出来ません。");
    return;
  }
  DrawQueue[DrawQueueCount++] = TDrawRequest{part, x, y, strength};
}

void TSimMainF::DrawQueued(std::size_t slot) {
  if (slot >= DrawQueueCount) return;
  const TDrawRequest& request = DrawQueue[slot];
  TObj* part = request.Part.Get();
  TObj* root = RunRoot;
  // A part that is gone, is the root itself or is not under the root draws nothing. Cached
  // pictures for that request's part, and cache entries with no part, are cleared.
  if (!part || !root || part == root || !root->Contains(part)) {
    for (TDrawImage& image : DrawImages)
      if (image.Part == request.Part || !image.Part) image = TDrawImage{};
    return;
  }
  const TLayerAccess layer = RunPageLayer().PageLayer();
  // Needs a colour layer and positive sizes for both layer and root, since the scale divides by
  // the root's size.
  if (!layer.Colour || layer.Width <= 0 || layer.Height <= 0 || root->Width <= 0 || root->Height <= 0) return;
  // Layer pixels per root unit on each axis.
  const double sx = static_cast<double>(layer.Width) / root->Width;
  const double sy = static_cast<double>(layer.Height) / root->Height;

  // Where the part's origin goes: the queued point of its parent's frame in
  // the root's frame (y down, from the centre), in layer pixels.
  double tx[1] = {request.X}, ty[1] = {-request.Y};
  // The queued point is in the parent's frame, so it is used as is when the parent is the root or
  // there is no parent. Y is negated because the root frame has y down.
  if (part->Parent && part->Parent != root) part->Parent->TransformToAncestor(root, tx, ty, 1);
  const double targetX = tx[0] * sx, targetY = ty[0] * sy;

  // The picture of the part with what it shows, at its present place.
  const TImg* picture = nullptr;
  double originX = 0, originY = 0;
  TRect box;
  // A nonzero strength needs the rendered picture, while strength 0 only erases inside the part's
  // box.
  if (request.Strength != 0) {
    TDrawImage* cached = nullptr;
    // If several entries match, the last one found is used.
    for (TDrawImage& image : DrawImages)
      if (image.Part == part && image.Image) cached = &image;
    // On a miss, the first entry with no part or no image is reused, otherwise the last entry is
    // overwritten.
    if (!cached) {
      cached = &DrawImages.back();
      for (TDrawImage& image : DrawImages)
        if (!image.Part || !image.Image) {
          cached = &image;
          break;
        }
      const TRect bounds = part->GetUnionBounds(root, sx, sy, false);
      // An empty part ends the draw without filling the chosen cache entry.
      if (bounds.IsEmpty()) return;
      auto image = std::make_unique<TImg>(bounds);
      if (!image->HasPixels()) return;
      // Starts from fully transparent pixels so only what the part draws has alpha.
      std::fill(image->Pixels, image->Pixels + std::int64_t{image->Width} * image->Height, 0u);
      part->Draw(root, *image, -1, sx, sy);
      // The part's origin at render time is stored with the picture. A later draw reuses the
      // picture as rendered and shifts it from that stored origin.
      double ox[1] = {0}, oy[1] = {0};
      part->TransformToAncestor(root, ox, oy, 1);
      *cached = TDrawImage{part, std::move(image), ox[0] * sx, oy[0] * sy};
    }
    picture = cached->Image.get();
    originX = cached->OriginX;
    originY = cached->OriginY;
    box = picture->Bounds;
  } else {
    // Erasing uses the part's present origin and box without rendering anything.
    double ox[1] = {0}, oy[1] = {0};
    part->TransformToAncestor(root, ox, oy, 1);
    originX = ox[0] * sx;
    originY = oy[0] * sy;
    box = part->CalcBounds(root, sx, sy, nullptr);
  }

  // The picture moved to the target, in layer pixels from the top-left.
  const std::int64_t shiftX = ToPixel(targetX - originX + layer.Width / 2.0);
  const std::int64_t shiftY = ToPixel(targetY - originY + layer.Height / 2.0);
  // The shifted box is clipped to the layer, and nothing visible means nothing to do.
  const std::int64_t left = std::max<std::int64_t>(box.left + shiftX, 0);
  const std::int64_t top = std::max<std::int64_t>(box.top + shiftY, 0);
  const std::int64_t right = std::min<std::int64_t>(box.right + shiftX, layer.Width);
  const std::int64_t bottom = std::min<std::int64_t>(box.bottom + shiftY, layer.Height);
  if (left >= right || top >= bottom) return;

  // The changed rectangle starts empty; changedRight stays -1 when no pixel changes.
  std::int64_t changedLeft = std::numeric_limits<std::int64_t>::max(), changedTop = changedLeft;
  std::int64_t changedRight = -1, changedBottom = -1;
  for (std::int64_t y = top; y < bottom; ++y) {
    std::uint8_t* row = layer.Colour + y * layer.Width;
    std::uint8_t* changed = layer.Changed ? layer.Changed + y * layer.Width : nullptr;
    // Layer row y reads picture row y - shiftY - Bounds.top.
    const std::uint32_t* source = picture ? picture->Pixels + (y - shiftY - picture->Bounds.top) * picture->Width : nullptr;
    // Subtracting this from a layer column gives the picture column.
    const std::int64_t sourceShift = picture ? shiftX + picture->Bounds.left : 0;
    bool any = false;
    for (std::int64_t x = left; x < right; ++x) {
      const std::uint8_t before = row[x];
      std::uint8_t after = before;
      if (request.Strength > 0) {
        after = BlendLayerPixel(before, source[x - sourceShift], request.Strength);
      } else if (request.Strength < 0) {
        // A negative strength clears only layer pixels that have some alpha (before >= 64) where
        // the picture has any alpha at all.
        if ((source[x - sourceShift] >> 24) != 0 && before >= 64) after = 0;
      } else if (before & kAlphaBits) {
        after = 0;
      }
      if (after == before) continue;
      row[x] = after;
      // Bit 0 of the change map marks the pixel for whoever reads that map.
      if (changed) changed[x] |= 1;
      any = true;
      changedLeft = std::min(changedLeft, x);
      changedRight = std::max(changedRight, x);
    }
    if (any) {
      changedTop = std::min(changedTop, y);
      changedBottom = std::max(changedBottom, y);
    }
  }
  if (changedRight < 0) return;
  // changedRight and changedBottom are inclusive, so +1 makes them exclusive, and the rectangle is
  // widened by one more pixel on each side.
  RunPageLayer().LayerChanged(
      TRect{static_cast<std::int32_t>(changedLeft - 1), static_cast<std::int32_t>(changedTop - 1),
            static_cast<std::int32_t>(changedRight + 2), static_cast<std::int32_t>(changedBottom + 2)});
}
