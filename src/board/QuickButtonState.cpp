// Which quick pop-up buttons the pointer handling has opened, and where.
#include "board/TmExeDM.h"
#include "core/Clock.h"

void TTmExeDM::ShowQuickButtons(int kind, double x, double y) {
  const bool partKind = kind == 4 || kind == 5 || kind == 6 || kind == 8;
  if (partKind ? (OptionFlags & 0x04) != 0 : (OptionFlags & 0x40) == 0) return;
  QuickButtons.ShownTime = MillisecondsOfDay() | 1;
  QuickButtons.Anchor = {x, y};
  QuickButtons.ShownStrokeRect = StrokeBounds;
  QuickButtons.Kind = kind;
  QuickButtons.PressedIndex = -1;
}

void TTmExeDM::HideQuickButtons() {
  if (QuickButtons.Kind == 0) return;
  QuickButtons.Kind = 0;
  QuickButtons.PressedIndex = -1;
  QuickButtons.ShownStrokeRect = {};
}
