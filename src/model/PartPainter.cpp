// The kind dispatch of paint requests.

#include "model/PartPainter.h"

#include "model/Obj.h"

bool SharpText = false;
TImg* IconTarget = nullptr;

namespace {

// Null means each kind paints through its own type data.
TPartPainter InstalledPainter = nullptr;

}  // namespace

void PaintPartContent(TObj& part, TImg& target, const TRect& rect, const TPartTransform& transform, int opacity,
                      double sx, double sy, TObj* ancestor) {
  if (!part.TypeData) return;
  // The installed painter is not given the scales or the ancestor.
  if (InstalledPainter) {
    InstalledPainter(part, target, rect, transform, opacity);
    return;
  }
  part.TypeData->PaintScaled(target, rect, transform, opacity, sx, sy, ancestor);
}

TPartPainter SetPartPainter(TPartPainter painter) {
  // Returning the previous painter lets the caller restore it afterwards.
  TPartPainter previous = InstalledPainter;
  InstalledPainter = painter;
  return previous;
}
