#pragma once

// A part's box as it travels in change reports, records and undo entries:
// "left,top,right,bottom" in the part's own frame.

#include <optional>
#include <string>

#include "core/Rect.h"

std::string BoxText(const TRect& box);
// The four numbers of a box text; none when one is missing or not a number.
std::optional<TRect> ParseBoxText(const std::string& text);
