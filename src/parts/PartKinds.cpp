/*
 * Registers a factory for each kind's type data with the part tree, and registers the tool drag
 * handler; both image kinds build TImageObjData.
 */
#include "parts/PartKinds.h"

#include <memory>

#include "model/Obj.h"
#include "parts/DrawObjData.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "parts/PaintObjData.h"
#include "parts/PenObjData.h"
#include "parts/ShapeObjData.h"
#include "parts/TextObjData.h"
#include "parts/ToolObjData.h"
#include "parts/WMFObjData.h"
#include "parts/table/TableObjData.h"

namespace {

// One instance per type gives a function of the shape the factory registry takes, building the
// type data from the part.
template <class T>
std::unique_ptr<TTypeData> Make(TObj* part) {
  return std::make_unique<T>(part);
}

// The run engine's drag of a tool part, answered by the part's kind.
void DragTool(TObj* tool, const TToolDrag& drag) {
  // A part without TToolObjData ignores the drag.
  if (auto* data = tool->GetTypeData<TToolObjData>()) data->DragTool(drag);
}

}  // namespace

void RegisterPartKinds() {
  RegisterTypeDataFactory(kKindImage, Make<TImageObjData>);
  RegisterTypeDataFactory(kKindImageCompressed, Make<TImageObjData>);
  RegisterTypeDataFactory(kKindPen, Make<TPenObjData>);
  RegisterTypeDataFactory(kKindPaint, Make<TPaintObjData>);
  RegisterTypeDataFactory(kKindFigure, Make<TDrawObjData>);
  RegisterTypeDataFactory(kKindText, Make<TTextObjData>);
  RegisterTypeDataFactory(kKindTable, Make<TTableObjData>);
  RegisterTypeDataFactory(kKindExe, Make<TExeObjData>);
  RegisterTypeDataFactory(kKindIllustration, Make<TWMFObjData>);
  RegisterTypeDataFactory(kKindTool, Make<TToolObjData>);
  RegisterTypeDataFactory(kKindShape, Make<TShapeObjData>);
  RegisterToolDragger(DragTool);
}
