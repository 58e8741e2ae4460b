#pragma once

#include "core/Rect.h"

class TTmExeDM;

// Repaints where a rectangle of the current page's drawing plane shows in the
// board image (plane pixels, right and bottom exclusive).
void InvalidatePlaneRect(TTmExeDM& engine, const TRect& planeRect);
