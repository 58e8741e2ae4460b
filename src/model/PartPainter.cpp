// The kind dispatch of paint requests.

#include "model/PartPainter.h"

#include <memory>
#include <variant>

#include "core/Img.h"
#include "journal/RecObjData.h"
#include "media/MidiObjData.h"
#include "media/SoundObjData.h"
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

bool SharpText = false;
TImg* IconTarget = nullptr;

namespace {

TPartPainter InstalledPainter = nullptr;

// Kinds take one of three request forms: figures need the scale and the
// ancestor, pens, buckets and texts paint their whole content, the others a
// rectangle. A kind whose painter is not written yet has no Paint member; a
// Paint in none of these forms is refused at compile time rather than
// silently never called.
template <class T>
void PaintWith(T& data, TImg& target, const TRect& rect, const TPartTransform& transform, int opacity, double sx,
               double sy, TObj* ancestor) {
  if constexpr (requires { data.Paint(target, rect, transform, opacity, sx, sy, ancestor); }) {
    data.Paint(target, rect, transform, opacity, sx, sy, ancestor);
  } else if constexpr (requires { data.Paint(target, rect, transform, opacity); }) {
    data.Paint(target, rect, transform, opacity);
  } else if constexpr (requires { data.Paint(target, transform, opacity); }) {
    data.Paint(target, transform, opacity);
  } else {
    static_assert(!requires { &T::Paint; }, "Paint takes none of the paint request forms");
  }
}

}  // namespace

void PaintPartContent(TObj& part, TImg& target, const TRect& rect, const TPartTransform& transform, int opacity,
                      double sx, double sy, TObj* ancestor) {
  if (std::holds_alternative<std::monostate>(part.TypeData)) return;
  if (InstalledPainter) {
    InstalledPainter(part, target, rect, transform, opacity);
    return;
  }
  std::visit(
      [&](auto& held) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(held)>, std::monostate>) {
          if (held) PaintWith(*held, target, rect, transform, opacity, sx, sy, ancestor);
        }
      },
      part.TypeData);
}

TPartPainter SetPartPainter(TPartPainter painter) {
  TPartPainter previous = InstalledPainter;
  InstalledPainter = painter;
  return previous;
}
