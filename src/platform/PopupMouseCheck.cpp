#include "platform/PopupMouseCheck.h"

namespace {

constexpr int kQuietMs = 750;
constexpr int kMarginPixels = 32;

bool Inside(TDesktopPoint p, const TDesktopRect& r, int margin) {
  return p.x >= r.left - margin && p.x < r.right + margin && p.y >= r.top - margin && p.y < r.bottom + margin;
}

// Across midnight the clock starts again from 0; a clock set back a little
// reads as no time passed.
int Elapsed(int now, int since) {
  constexpr int kDay = 86400000;
  const int d = now - since;
  return d < -kDay / 2 ? d + kDay : d;
}

}  // namespace

bool PopupMouseCheckCloses(int shownAt, bool& pointerEntered, TDesktopPoint cursor, const TDesktopRect& frame,
                           int now) {
  if (Elapsed(now, shownAt) < kQuietMs) return false;
  const TMouseButtons buttons = CurrentDesktop().MouseButtons();
  // A right press before the pointer came in does not count.
  bool rightClick = buttons.right.down;
  if (!pointerEntered) {
    if (!Inside(cursor, frame, 0)) return false;
    pointerEntered = true;
  } else {
    rightClick = rightClick || buttons.right.pressedSince;
  }
  if (buttons.left.down || buttons.left.pressedSince) return false;
  return rightClick || !Inside(cursor, frame, kMarginPixels);
}
