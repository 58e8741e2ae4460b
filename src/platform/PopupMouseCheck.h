#pragma once

#include "platform/Desktop.h"

// How a floating pop-up closes itself, read every kPopupCheckIntervalMs
// while it is shown: nothing happens in the first 750 ms; the pointer must
// first enter the window; afterwards, unless the left button is held or was
// just pressed, the pop-up closes once the pointer is more than 32 pixels
// outside the window, or on a right press. The buttons come from the
// desktop, so that tests script them with the pointer and the clock.
constexpr int kPopupCheckIntervalMs = 100;

// One reading, with the pop-up's time of showing (milliseconds of day) and
// its entered flag (false at show; set here once the pointer is inside),
// the pointer and the window's frame in screen pixels; true when the pop-up
// is to close.
bool PopupMouseCheckCloses(int shownAt, bool& pointerEntered, TDesktopPoint cursor, const TDesktopRect& frame,
                           int now);
