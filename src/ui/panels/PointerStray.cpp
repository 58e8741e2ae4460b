/*
 * Decides, one pointer reading at a time, whether a dialog should leave because the pointer
 * wandered away from it or the right button was pressed.
 */
#include "ui/panels/PointerStray.h"

namespace {

constexpr int kStrayMargin = 32;

}  // namespace

bool PointerStrayed(bool& pointerEntered, TDesktopPoint cursor, const TDesktopRect& bounds) {
  const TMouseButtons buttons = CurrentDesktop().MouseButtons();
  // The bounds are half-open: right and bottom lie outside.
  const bool inside =
      cursor.x >= bounds.left && cursor.x < bounds.right && cursor.y >= bounds.top && cursor.y < bounds.bottom;
  if (!pointerEntered) {
    if (inside) pointerEntered = true;
    return false;
  }
  // The pointer must be 32 or more pixels beyond an edge. With right = 500, x = 532 counts and 531
  // does not.
  const bool farOutside = cursor.x < bounds.left - kStrayMargin || cursor.x >= bounds.right + kStrayMargin ||
                          cursor.y < bounds.top - kStrayMargin || cursor.y >= bounds.bottom + kStrayMargin;
  // pressedSince also catches a right press that was released between two readings.
  return farOutside || buttons.right.down || buttons.right.pressedSince;
}
