// The kind dispatch of paint requests.

#include "model/PartPainter.h"

#include <variant>

#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"

bool SharpText = false;
TImg* IconTarget = nullptr;

namespace {

TPartPainter InstalledPainter = nullptr;

}  // namespace

void PaintPartContent(TObj& part, TImg& target, const TRect& rect, const TPartTransform& transform, int opacity) {
  if (std::holds_alternative<std::monostate>(part.TypeData)) return;
  if (InstalledPainter) {
    InstalledPainter(part, target, rect, transform, opacity);
    return;
  }
  if (auto* image = part.GetTypeData<TImageObjData>()) image->Paint(target, rect, transform, opacity);
  if (auto* exe = part.GetTypeData<TExeObjData>()) exe->Paint(target, rect, transform, opacity);
}

TPartPainter SetPartPainter(TPartPainter painter) {
  TPartPainter previous = InstalledPainter;
  InstalledPainter = painter;
  return previous;
}
