#pragma once

#include <cstdint>

#include "core/Rect.h"

// Where a board of w x h fitted into an image imageWidth wide (centred on
// the origin, as TObj::DrawFitted fits it) puts its page's drawing.
TRect FittedDrawingRect(double w, double h, std::int32_t imageWidth);
