// The mouse modes and animation switches of a part, with their change reports.

#include "model/Obj.h"
#include "model/PartTreeHosts.h"

namespace {

constexpr TChangeCode kCodeMouseModes = TChangeCode::MouseActionAndDrag;
constexpr TChangeCode kCodeAnimFlags = TChangeCode::AnimFlages;

// One nibble of a mode byte replaced, reported with the old modes and flags.
void SetNibble(TObj* part, std::uint8_t& byte, int shift, int mode, TObj* source) {
  const auto value = static_cast<std::uint8_t>(mode & 0x0F);
  if (((byte >> shift) & 0x0F) == value) return;
  const std::int32_t old = part->MouseModes * 256 + part->MouseFlags;
  byte = static_cast<std::uint8_t>((byte & ~(0x0F << shift)) | (value << shift));
  TObjRef self = part;
  PartChangeReports().NotifyChange(part, kCodeMouseModes, source, old, -1);
  if (self) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
}

}  // namespace

void TObj::SetMouseMode(int mode, TObj* source) { SetNibble(this, MouseModes, 0, mode, source); }

void TObj::SetMouseParentMode(int mode, TObj* source) { SetNibble(this, MouseModes, 4, mode, source); }

void TObj::SetMouseDragMode(int mode, TObj* source) { SetNibble(this, MouseFlags, 0, mode, source); }

void TObj::SetAnimFlags(bool show, bool autoReturn, bool loop, bool step, TObj* source) {
  const bool oldShow = DispAnim != 0, oldAuto = AutoZeroPage != 0, oldLoop = LoopAnim != 0, oldStep = StepAnim != 0;
  if (show == oldShow && autoReturn == oldAuto && loop == oldLoop && step == oldStep) return;
  const std::int32_t old = oldShow * 8 + oldAuto * 4 + oldLoop * 2 + oldStep;
  DispAnim = show;
  AutoZeroPage = autoReturn;
  LoopAnim = loop;
  StepAnim = step;
  PartChangeReports().NotifyChange(this, kCodeAnimFlags, source, old, -1);
}

int TObj::GetMouseMode() const { return MouseModes & 0x0F; }

int TObj::GetParentMouseMode() const {
  const int high = MouseModes >> 4;
  return !Parent && high != 0 ? MouseModes & 0x0F : high;
}

int TObj::GetActiveMouseMode() const {
  if (RunEngineHost().SelectedPart() && RunEngineHost().SelectedPart() != this) return 0;
  // A pen or the eraser draws over a part that has played to its last page,
  // instead of clicking it back to the start.
  const bool drawing = BoardHost().PenOrEraserChosen();
  if (GetMouseMode() == 1 && drawing && AnimMode == 3 && CurPage == PageCount() - 1) return 0;
  return Parent ? MouseModes : MouseModes & 0x0F;
}
