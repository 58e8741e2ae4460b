// A part drawn into its parent's picture and removed; drawn into the board's
// background it also goes into every background part of the page.

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/MainForRun.h"
#include "app/PartPlacement.h"
#include "app/Placement.h"
#include "board/TmExeDM.h"
#include "core/BackgroundRemoval.h"
#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "script/PartVisibility.h"
#include "storage/ContainerFormat.h"
#include "storage/ImgRawStream.h"

namespace {

// Parts whose low four MouseFlags bits, masked by kDragModeMask, are at or above this value count
// as background parts when StampIntoBackgroundParts looks for parts to draw into.
constexpr int kDragBackground = 6;
constexpr int kDragModeMask = 0x0F;
// Sampling steps of TImg::SampleBilinear per pixel.
constexpr double kSubPixel = 1024;

// The plain and the compressed image kinds both count, so either kind can give or receive a frame
// picture.
bool IsImage(const TObj* part) { return part->Kind == kKindImage || part->Kind == kKindImageCompressed; }

// The part's own picture on its current page as an image of its box; none
// without frames.
bool ReadOwnPicture(TObj* part, TImg& picture) {
  // Copies the raw pixels of the frame on CurPage into the picture's own Bounds rect. It answers
  // false and leaves the picture as it was when the part has no image data, has no frame for that
  // page, or the picture holds no pixels.
  auto* image = part->GetTypeData<TImageObjData>();
  TVFile* pixels = image ? image->GetFramePixels(part->CurPage, true) : nullptr;
  if (!pixels || !picture.HasPixels()) return false;
  ReadRawArea(picture, pixels, picture.Bounds);
  return true;
}

// Clears picture and puts in it what the part shows of itself: an image
// part's own frame, another part drawn without its children. Answers whether
// the part is an image part.
bool TakeOwnPicture(TObj* part, TImg& picture) {
  // Clearing to 0 makes every pixel fully transparent black, so anything the part does not cover
  // stays at alpha 0.
  picture.Fill(0);
  const bool image = IsImage(part);
  if (image)
    ReadOwnPicture(part, picture);
  else
    part->DrawSelf(part, picture, part->PagePos, 1, 1);
  // Callers use this answer to store the result as frame -1 for image parts and as frame 0 for
  // other parts.
  return image;
}

// s over d, straight alpha.
std::uint32_t Over(std::uint32_t s, std::uint32_t d) {
  // Alpha is the top byte. A fully transparent source keeps d. An opaque source, or a fully
  // transparent destination, yields s unchanged.
  const int a = static_cast<int>(s >> 24), da = static_cast<int>(d >> 24);
  if (a == 0) return d;
  if (a == 255 || da == 0) return s;
  const auto channel = [](std::uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xFF); };
  // Over an opaque destination each channel is a rounded weighted mean and alpha stays 255. For
  // example, a=128 with source channel 255 over 0 gives (255*128+127)/255 = 128.
  if (da == 255) {
    std::uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8)
      out |= static_cast<std::uint32_t>((channel(s, shift) * a + channel(d, shift) * (255 - a) + 127) / 255) << shift;
    return out;
  }
  // Here a>0 and the integer term never exceeds 255-a, so alpha >= a and the divisions are
  // defined. For example, a=128 and da=128 give alpha = 255-16129/255 = 192 and w = 32640/192 =
  // 170.
  const int alpha = 255 - (255 - a) * (255 - da) / 255;
  const int w = a * 255 / alpha;
  std::uint32_t out = static_cast<std::uint32_t>(alpha) << 24;
  for (int shift = 0; shift < 24; shift += 8)
    out |= static_cast<std::uint32_t>((channel(s, shift) * w + channel(d, shift) * (255 - w) + 127) / 255) << shift;
  return out;
}

}  // namespace

// The background image parts on root's current page are collected as TObjRefs before any drawing.
// A part gone by the time its turn comes is then an empty ref and is skipped.
void TPartPlacement::StampIntoBackgroundParts(TObj* source, TObj* root) {
  std::vector<TObjRef> backgrounds;
  if (TStateList* list = root->StatesOf(root->CurPage))
    for (auto& state : *list)
      if ((state->Child->MouseFlags & kDragModeMask) >= kDragBackground && IsImage(state->Child))
        backgrounds.emplace_back(state->Child);
  for (TObjRef& ref : backgrounds) {
    TObj* part = ref.Get();
    if (!part || part == source) continue;
    TImg picture(part->GetBoxRect());
    if (!ReadOwnPicture(part, picture)) continue;
    // The unchanged copy is handed to NotifyPartImageChange as the previous picture.
    const TImg old(picture);
    TPartTransform m;
    // CalcBounds fills m with the part-to-root transform. sx and sy take the largest x and y
    // coefficients, and the source is drawn at that scale relative to root, so area and drawn are
    // in those scaled units.
    part->CalcBounds(root, 1, 1, &m);
    const double sx = std::max(std::abs(m.fa), std::abs(m.fd));
    const double sy = std::max(std::abs(m.fb), std::abs(m.fe));
    // A part squeezed to nothing has no pixels to receive the drawing.
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) continue;
    const TRect area = source->GetUnionBounds(root, sx, sy, false);
    if (area.IsEmpty()) continue;
    TImg drawn(area);
    if (!drawn.HasPixels()) continue;
    drawn.Fill(0);
    // The source is drawn into its own scaled buffer once. Each pixel of the part then samples
    // that buffer through m.
    source->DrawExcept(root, drawn, source->PagePos, sx, sy);
    for (std::int32_t j = 0; j < picture.Height; ++j) {
      for (std::int32_t i = 0; i < picture.Width; ++i) {
        // Pixel centres are used. For example, pixel i=0 of Bounds.left=10 maps from lx=10.5, and
        // with an identity m and sx=1 that gives bx = 10.5 - area.left.
        const double lx = picture.Bounds.left + i + 0.5, ly = picture.Bounds.top + j + 0.5;
        const double bx = (m.fa * lx + m.fb * ly + m.fc) * sx - area.left;
        const double by = (m.fd * lx + m.fe * ly + m.ff) * sy - area.top;
        // Only pixels whose centre lands inside the drawn buffer are blended; the rest keep their
        // own colour.
        if (!(bx >= 0 && by >= 0 && bx < drawn.Width && by < drawn.Height)) continue;
        // SampleBilinear takes 1/1024-pixel coordinates, and the 0.5 shift returns to its grid.
        // For example, bx=10.5 becomes 10240, exactly pixel 10.
        const std::uint32_t s = drawn.SampleBilinear(static_cast<std::int32_t>((bx - 0.5) * kSubPixel),
                                                     static_cast<std::int32_t>((by - 0.5) * kSubPixel));
        std::uint32_t& d = picture.Pixels[static_cast<std::int64_t>(j) * picture.Width + i];
        d = Over(s, d);
      }
    }
    if (auto* image = part->GetTypeData<TImageObjData>()) image->SetFrameImage(-1, &picture, nullptr);
    // The notification is sent only while the part still exists after its frame was replaced.
    if (ref && CommToBLinkF) CommToBLinkF->NotifyPartImageChange(part, &picture, part->CurPage, nullptr, &old);
  }
}

// Refs are taken so that after conversion or resizing a removed part is noticed. The method stops
// as soon as either the source or the parent is gone.
void TPartPlacement::DrawIntoParentAndDelete(TObj* source) {
  TObj* parent = source->Parent;
  if (!parent) return;
  TObjRef sourceRef = source, parentRef = parent;
  if (!parent->IsBitmapPart()) parent->ConvertToType(kKindImage, nullptr);
  if (!sourceRef || !parentRef) return;
  TRect r = parent->GetBoxRect();
  TRect u = source->GetUnionBounds(parent, 1, 1, false);
  // The root board is never resized; its picture is simply clipped to its box.
  const bool isRoot = parent == parent->Root;
  if (!isRoot && !u.IsEmpty()) {
    // A parent smaller than the part grows to hold it.
    parent->SetBoundsRect(UniteRects(r, u), nullptr);
    if (!sourceRef || !parentRef) return;
    r = parent->GetBoxRect();
    u = source->GetUnionBounds(parent, 1, 1, false);
  }
  if (u.IsEmpty() || r.IsEmpty()) return;
  TImg drawn(u);
  if (!drawn.HasPixels()) return;
  drawn.Fill(0);
  // Local is zeroed only for the DrawExcept call and restored right after it, so the part keeps
  // its own setting.
  const std::uint8_t local = source->Local;
  source->Local = 0;
  source->DrawExcept(parent, drawn, source->PagePos, 1, 1);
  source->Local = local;
  // With Transparency set, pixels matching the board colour are made transparent before the
  // drawing is laid on the parent.
  if (Transparency) MakeBackgroundTransparent(drawn, Transparency, ContainerFormat::BoardColour(parent->GetPFile()));

  TImg picture(r);
  if (!picture.HasPixels()) return;
  const bool image = TakeOwnPicture(parent, picture);
  const TImg old(picture);
  // dx and dy skip the columns and rows of drawn that lie before the parent's box. For example,
  // r.left=0 and u.left=-20 give dx=20, and a part starting inside r gives 0.
  const std::int32_t dx = std::max(0, r.left - u.left), dy = std::max(0, r.top - u.top);
  const TRect clipped = IntersectRects(u, r);
  // The last argument is the linear index in drawn of the first pixel copied, that is row dy,
  // column dx.
  if (!clipped.IsEmpty()) drawn.DrawPartTo(picture, clipped, 255, std::int64_t{dy} * drawn.Width + dx);
  if (parent->TypeData) parent->TypeData->SetFrameImage(image ? -1 : 0, &picture, nullptr);
  if (!parentRef) return;
  parent->SetChangeFlags(parent->ChangeFlags | kChangedAll);
  if (CommToBLinkF) CommToBLinkF->NotifyPartImageChange(parent, &picture, parent->CurPage, nullptr, &old);
  // This runs before the deletion because StampIntoBackgroundParts draws the source again.
  if (isRoot && sourceRef && parentRef) StampIntoBackgroundParts(source, parent);
  if (sourceRef) source->DeleteFromPage(-2, nullptr);
}

// Children are copied to refs first. Record-kind children are hidden before the rest, every child
// is hidden, and the children are then deleted in reverse list order, with deleted ones skipped
// through their empty refs.
void TPartPlacement::RemoveShownChildren(TObj* part) {
  std::vector<TObjRef> shown;
  if (TStateList* list = part->StatesOf(part->CurPage))
    for (auto& state : *list) shown.emplace_back(state->Child);
  for (TObjRef& child : shown)
    if (child && child->Kind == kKindRecord) PartVisibility().HidePart(child.Get());
  for (TObjRef& child : shown)
    if (child) PartVisibility().HidePart(child.Get());
  for (auto it = shown.rbegin(); it != shown.rend(); ++it)
    if (*it) (*it)->DeleteFromPage(-2, nullptr);
}

void TPartPlacement::DrawChildrenToFront(TObj* source) {
  TTmExeDM* engine = Main.Engine();
  if (!engine) return;
  TObjRef self = source;
  engine->DrawPartIntoLayer(source, Transparency, -1);
  // Children are removed only if the part survived the layer drawing.
  if (self) RemoveShownChildren(source);
}

void TPartPlacement::FlattenChildren(TObj* part) {
  TObjRef self = part;
  if (!IsImage(part)) part->ConvertToType(kKindImage, nullptr);
  if (!self) return;
  // A part with no children on its page stops here, but it has been converted to an image part
  // already.
  const bool hasChildren = part->StatesOf(part->CurPage) && !part->StatesOf(part->CurPage)->empty();
  if (!hasChildren) return;
  if (part != part->Root) {
    // A non-root part is first resized to its content rect; the root keeps its size.
    part->SetBoundsRect(part->GetContentRect(true), nullptr);
    if (!self) return;
  }
  TImg picture(part->GetBoxRect());
  if (!picture.HasPixels()) return;
  picture.Fill(0);
  ReadOwnPicture(part, picture);
  const TImg old(picture);
  std::vector<TObjRef> shown;
  if (TStateList* list = part->StatesOf(part->CurPage))
    for (auto& state : *list) shown.emplace_back(state->Child);
  // Children are laid on in state-list order, so later children cover earlier ones where they
  // overlap.
  for (TObjRef& child : shown) {
    if (!child) continue;
    // A child's bounds are clipped to the picture, so a child lying wholly outside it is skipped.
    const TRect bounds = IntersectRects(child->GetUnionBounds(part, 1, 1, false), picture.Bounds);
    if (bounds.IsEmpty()) continue;
    TImg drawn(bounds);
    if (!drawn.HasPixels()) continue;
    drawn.Fill(0);
    child->DrawExcept(part, drawn, child->PagePos, 1, 1);
    if (Transparency) MakeBackgroundTransparent(drawn, Transparency, ContainerFormat::BoardColour(part->GetPFile()));
    drawn.DrawTo(picture, bounds, 255);
  }
  if (!self) return;
  if (part->TypeData) part->TypeData->SetFrameImage(-1, &picture, nullptr);
  if (self && CommToBLinkF) CommToBLinkF->NotifyPartImageChange(part, &picture, part->CurPage, nullptr, &old);
  if (self) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
  if (self) RemoveShownChildren(part);
}

void TPartPlacement::ReplaceImage(TObj* source, TObj* target) {
  TObjRef sourceRef = source, targetRef = target;
  // A new picture of the whole page replaces its background parts too.
  if (TTmExeDM* engine = Main.Engine(); engine && !target->Parent && target == engine->BoardPart) engine->ClearPageBackground();
  if (!sourceRef || !targetRef) return;
  if (!target->IsBitmapPart()) target->ConvertToType(kKindImage, nullptr);
  if (!sourceRef || !targetRef) return;
  const TRect b = source->GetUnionBounds(source, 1, 1, false);
  // A source without extent, or a target without pixels, has nothing to give.
  if (b.IsEmpty() || target->Width <= 0 || target->Height <= 0) return;
  // The scale makes the source's union bounds fill the target's size. For example, a 200x100
  // target and bounds 400 wide and 100 high give sx=0.5 and sy=1, and the picture origin is
  // b.left*sx, b.top*sy.
  const double sx = static_cast<double>(target->Width) / (b.right - b.left);
  const double sy = static_cast<double>(target->Height) / (b.bottom - b.top);
  const auto left = static_cast<std::int32_t>(b.left * sx), top = static_cast<std::int32_t>(b.top * sy);
  TImg picture(TRect{left, top, left + target->Width, top + target->Height});
  if (!picture.HasPixels()) return;
  // The target's present picture is read only to keep it as old; the picture is cleared right
  // after.
  const bool image = TakeOwnPicture(target, picture);
  const TImg old(picture);
  picture.Fill(0);
  // Draw, unlike DrawExcept, is used here, and the result replaces the target's frame completely.
  source->Draw(source, picture, source->PagePos, sx, sy);
  if (Transparency) MakeBackgroundTransparent(picture, Transparency, ContainerFormat::BoardColour(target->GetPFile()));
  if (target->TypeData) target->TypeData->SetFrameImage(image ? -1 : 0, &picture, nullptr);
  if (!targetRef) return;
  if (CommToBLinkF) CommToBLinkF->NotifyPartImageChange(target, &picture, target->CurPage, nullptr, &old);
  if (targetRef) target->SetChangeFlags(target->ChangeFlags | kChangedAll);
}
