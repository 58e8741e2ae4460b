// The pressed state of the tool-button bar's slots as the pointer handling
// reads and changes it.
#include <algorithm>

#include "board/TmExeDM.h"

int TTmExeDM::FindButtonSlot(int code) const {
  // Returns the first slot holding the code, or -1. A later duplicate is never found, so it never
  // gets a pressed state or an invalidation.
  const int count = std::clamp(ButtonCount, 0, kMaxToolButtons);
  for (int i = 0; i < count; ++i)
    if (ButtonCodes[static_cast<std::size_t>(i)] == code) return i;
  return -1;
}

int TTmExeDM::IsButtonDown(int code) const {
  const int slot = FindButtonSlot(code);
  // A code missing from the bar reads as 0.
  return slot < 0 ? 0 : ButtonDown[static_cast<std::size_t>(slot)];
}

void TTmExeDM::SetButtonDown(int code, int state) {
  const int slot = FindButtonSlot(code);
  if (slot < 0) return;
  std::int32_t& down = ButtonDown[static_cast<std::size_t>(slot)];
  // A negative state toggles, and any other nonzero state sets 1. For example, 5 gives 1. Only a
  // change invalidates the button.
  const std::int32_t value = state < 0 ? (down ? 0 : 1) : (state ? 1 : 0);
  if (down == value) return;
  down = value;
  InvalidateToolButton(code);
}

void TTmExeDM::InvalidateToolButton(int code) {
  const int slot = FindButtonSlot(code);
  if (slot < 0) return;
  // Both rectangles kept for the slot are invalidated.
  InvalidateBoardRect(ButtonRects[static_cast<std::size_t>(slot)]);
  InvalidateBoardRect(ButtonRectsAlt[static_cast<std::size_t>(slot)]);
}

void TTmExeDM::SelectNextPenSlot() {
  const int count = std::clamp(ButtonCount, 0, kMaxToolButtons);
  auto isPen = [this](int i) {
    const int code = ButtonCodes[static_cast<std::size_t>(i)];
    // The pen codes are 5 through 10.
    return code >= 5 && code <= 10;
  };
  const int current = FindButtonSlot(CurrentTool);
  // The search starts after the current tool's slot and wraps to the start. A current tool that is
  // not on the bar gives -1, so the first loop covers every slot. With no pen slot, nothing is
  // selected.
  for (int i = current + 1; i < count; ++i)
    if (isPen(i)) return SelectTool(ButtonCodes[static_cast<std::size_t>(i)]);
  for (int i = 0; i < count; ++i)
    if (isPen(i)) return SelectTool(ButtonCodes[static_cast<std::size_t>(i)]);
}
