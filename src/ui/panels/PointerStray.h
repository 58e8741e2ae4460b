#pragma once

#include "platform/Desktop.h"

// One reading of the pointer for a dialog that leaves when the user turns
// away from it: the pointer must first enter the window (the reading that
// sees it enter does nothing more; a right press before that does not
// count); afterwards the dialog is to leave once the pointer is more than
// 32 pixels outside the window, or on a right press. pointerEntered is the
// dialog's flag, false at show and set here. Bounds are in screen pixels.
bool PointerStrayed(bool& pointerEntered, TDesktopPoint cursor, const TDesktopRect& bounds);
