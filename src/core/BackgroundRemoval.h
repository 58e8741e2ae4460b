#pragma once

#include <cstdint>
#include <vector>

class TImg;

// Making the plain background of a brought-in picture transparent.

enum : int {
  kBackgroundColorToAlpha = 1,   // turn the given colour into transparency
  kBackgroundClearOutside = 2,   // clear the background around the outline
};

// flags: the values above; colour is 0x00RRGGBB.
void MakeBackgroundTransparent(TImg& image, int flags, uint32_t colour);

// Clears the background that surrounds the picture's outline, its colour
// found from the picture itself, with a soft edge.
void ClearOutsideBackground(TImg& image);

// Cells of a fill, one per pixel of the image.
enum : uint8_t { kFillOpen = 0, kFillBlocked = 1, kFillReached = 2 };
// Marks as reached every open cell 4-connected through open cells to the open
// cell (x, y); answers how many it marked.
int64_t FloodMarkOutside(const TImg& image, std::vector<uint8_t>& cells, int x, int y);

// Turns the colour (0x00RRGGBB) into transparency and un-mixes it from the
// colours of the pixels that were blended with it.
void ColorToAlpha(TImg& image, uint32_t colour);
