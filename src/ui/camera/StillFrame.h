#pragma once

#include <cstdint>
#include <vector>

#include "core/Rect.h"

// The pure steps of the camera still dialog: where a frame is shown in the
// preview area, what the preview shows, and which frame pixels a selection
// of the preview takes. Frames are bottom-up BGR24, w x h.

// Mirror mode bits of the still dialog.
enum class TStillMirror : int { None = 0, LeftRight = 1, TopBottom = 2 };
inline int MirrorBit(TStillMirror bit) { return static_cast<int>(bit); }

// The frame fitted into an area of areaWidth x areaHeight keeping its aspect
// ratio, centred.
TRect FitFrameInArea(int frameWidth, int frameHeight, int areaWidth, int areaHeight);

// The preview bitmap (width x height, top row first, 0xFFRRGGBB): nearest
// neighbour of the frame, mirrored as mirror says.
std::vector<std::uint32_t> PreviewPixels(const std::uint8_t* frame, int frameWidth, int frameHeight, int width,
                                         int height, int mirror);

// The frame region a selection of the client area covers, through the bounds
// the frame is shown at, cut to the frame; empty when none of it is left.
TRect SelectionToFrame(const TRect& selection, const TRect& image, int frameWidth, int frameHeight);

// The region's pixels (top row first, 0xFFRRGGBB) as the preview shows them.
std::vector<std::uint32_t> RegionPixels(const std::uint8_t* frame, int frameWidth, int frameHeight,
                                        const TRect& region, int mirror);
