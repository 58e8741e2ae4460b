#include "parts/DrawObjData.h"

#include "model/Obj.h"

TObj* TDrawObjData::FindPen() {
  Pen = TObjRef();
  if (const TStateList* states = Part->StatesOf(Part->CurPage)) {
    for (const auto& state : *states) {
      if (state->Child->Kind == kKindPen) {
        Pen = state->Child;
        return Pen.Get();
      }
    }
  }
  TObj* parent = Part->Parent;
  if (parent && parent->Kind == kKindFigure) {
    if (TDrawObjData* figure = parent->GetTypeData<TDrawObjData>()) Pen = figure->FindPen();
  }
  return Pen.Get();
}
