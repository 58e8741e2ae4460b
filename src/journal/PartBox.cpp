#include "journal/PartBox.h"

#include "model/Obj.h"
#include "model/ObjRef.h"
#include "parts/ShapeObjData.h"

void ApplyPartBox(TObj* part, const TRect& box, TObj* source) {
  if (!part) return;
  TRect outer = box;
  if (auto* shape = part->Kind == kKindShape ? part->GetTypeData<TShapeObjData>() : nullptr) {
    // A shape's box is its inner box: it is drawn at that size, and its
    // part, the outline around it, then only moves there.
    const TObjRef self = part;
    shape->SetShapeSize(box.right - box.left, box.bottom - box.top, source);
    if (!self) return;
    outer = {box.left - shape->Inset, box.top - shape->Inset, box.right + shape->Inset, box.bottom + shape->Inset};
  }
  part->SetBoundsRect(outer, source);
}
