#pragma once

#include <cstdint>

#include "core/Geometry.h"
#include "core/Rect.h"
#include "model/PartTransform.h"

class TImg;

// The 32 x 32 icons pen and paint parts show of themselves: a sample of
// the stroke or fill with a share icon laid over it.

// Lays share icon n over icon (32 x 32): its pixel at transparentKey is the
// colour left out, its pixel at colourKey the colour replaced by colour
// (0x00RRGGBB); the others are copied opaque. Nothing without the cursor
// module.
void LaySymbolIcon(TImg& icon, int n, TIntPoint transparentKey, TIntPoint colourKey, std::uint32_t colour);
// The nine black pixels at the bottom right that tell the sample is shown
// reduced.
void MarkIconReduced(TImg& icon);
// The icon (centred on the origin) into target through transform.
void DrawIconImage(const TImg& icon, TImg& target, const TRect& clip, const TPartTransform& transform, int opacity);
