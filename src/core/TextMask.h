#pragma once

#include <memory>
#include <string>

#include "core/Img.h"

// A text rendered at twice the size into an alpha mask of its own size:
// each pixel's alpha is the ink of its four samples, the colour bytes 0.
// A text too large to draw twice its size gives a 1 x 1 empty mask; an empty
// text draws as one space. A negative height gives a 50 x 50 block, grey in
// its upper half and yellow below, so that a caller's mistake shows.
std::unique_ptr<TImg> RenderTextAlphaMask(const std::string& text, int height);
