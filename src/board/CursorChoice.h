#pragma once

#include "model/HitZone.h"

class TObj;

// The cursor for dragging handle `handle` of the edit frame of part, drawn in
// ancestor: the resize cursor that lies along the handle's direction once the
// part's rotation and mirroring are taken into account, CURSIZEC (turning)
// for a side handle when mode >= 0, CURDROFF for the body, CURGROFF for the
// connectors, 0 (no special cursor) for no zone and a table cell.
// mode: >= 0 the part's mouse mode while hovering (added to the direction),
// -1 resizing, below -1 turning (a quarter turn further).
int ChooseSizeCursor(const TObj* part, const TObj* ancestor, THitZone handle, int mode);

// The kind of cursor the recorder notes with the pointer: 4 while the main
// window shows CURPOINT or CURHIDE, else by the engine's tool: 1 a pen slot
// (6 to 10), 2 the eraser (5), 3 the scissors (3), 0 anything else.
int ClassifyCursor();
