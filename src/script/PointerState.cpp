/*
 * Resets a pointer record to a fresh state, either for the mouse or for one pen or touch contact,
 * before its first event.
 */
#include "script/PointerState.h"

#include <cmath>

void InitMousePointerState(TPointerState& state) {
  state = TPointerState{};
  state.PointerId = -1;
  state.IsMouse = true;
  state.ScaleX = state.ScaleY = 1.0;
  state.ParentMap = state.TargetMap = state.TargetInParentMap = TPartTransform{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

// The record is rebuilt from defaults, so no drag or gesture state of an earlier contact survives
// a reused record.
void InitPointerState(TPointerState& state, std::int64_t contactId, TObj* frame, double scaleX, double scaleY) {
  state = TPointerState{};
  state.PointerId = contactId;
  state.IsMouse = false;
  state.FrameObject = frame;
  // A scale that is no number or zero would make every position meaningless.
  state.ScaleX = std::isfinite(scaleX) && scaleX != 0 ? scaleX : 1.0;
  // The same rule applies to the vertical scale: an infinite or zero scale becomes 1.0.
  state.ScaleY = std::isfinite(scaleY) && scaleY != 0 ? scaleY : 1.0;
}
