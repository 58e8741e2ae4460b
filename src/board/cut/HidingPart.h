#pragma once

// A hiding part: the new part of a hiding-pen cut gets a first page that
// covers the region in the pen's colour (or, for the silhouette pen, only
// the movable parts' shapes) and keeps what was cut on its second page.

#include "board/cut/CutJob.h"

class TObj;

// wholePage: the background would have been cut (no drawing and no movable
// part in the region), so every part is left out of the page under the cover.
void MakeHidingPart(TTmExeDM& engine, TObj& part, const TCutMask& mask, const TCutJob& job, bool wholePage);
