#pragma once

// A part's box set again from a record, a peer or undo. A shape is drawn
// again at its new size, since scaling its old picture would thicken or
// thin its outline; any other part takes the box as it is.

#include "core/Rect.h"

class TObj;

void ApplyPartBox(TObj* part, const TRect& box, TObj* source);
