// The pointer pictures of a record part that recorded the pointer: a hidden
// image part whose pages are the pointer's looks, which playback draws where
// the recorded pointer was (it is never drawn with the board).

#include <memory>
#include <string>

#include "core/CursorDM.h"
#include "core/Img.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "model/TypeData.h"

namespace {

constexpr const char* kPointerPartName = "$Pointer";
constexpr int kPointerSide = 48;
// The share icons of the pointer's looks; one more page is left empty.
constexpr int kFirstPointerIcon = 25;
constexpr int kPointerIcons = 4;
// Where an icon's corner lies in its page: the icon's tip then meets the
// page's corner, which playback puts on the recorded point.
constexpr int kIconOffset = -8;

}  // namespace

void TRecObjData::MakePointerPart() {
  if (!Part) return;
  for (const TObj* child : Part->Children)
    if (child->Name == kPointerPartName && child->Kind == kKindImage) return;
  TObj* pointer = new TObj(Part, kPointerPartName, kKindImage, -1);
  TObjRef alive = pointer;
  pointer->SetSize(kPointerSide, kPointerSide, nullptr);
  if (!alive) return;
  pointer->MouseFlags = 0;
  pointer->Local = 1;
  for (int page = 0; page <= kPointerIcons && alive; ++page) {
    if (page > 0) pointer->InsertPage(page, "", -1);
    TImg frame(kPointerSide, kPointerSide);
    if (page < kPointerIcons && CursorDM && frame.HasPixels()) {
      TImg icon(kShareIconSize, kShareIconSize);
      CursorDM->CopyShareIconKeyed(kFirstPointerIcon + page, icon);
      const int left = frame.Bounds.left + kIconOffset, top = frame.Bounds.top + kIconOffset;
      icon.DrawTo(frame, {left, top, left + kShareIconSize, top + kShareIconSize}, 255);
    }
    if (alive && pointer->TypeData) pointer->TypeData->SetFrameImage(page, &frame, nullptr);
  }
  if (!alive) return;
  pointer->SetX(0);
  if (!alive) return;
  // Just above the record part.
  pointer->SetY(pointer->GetLocalScaleY() * pointer->Width * 0.5 + Part->Height / 2);
}
