#pragma once

#include "core/Rect.h"
#include "model/PartTransform.h"

class TImg;
class TObj;

// The icon of a sound or MIDI part: share icon restIcon at rest (page
// position below 1) or restIcon + 1 while on a playing page, doubled to 64 x
// 64 and stretched to the part's box. While the part shows its animation on
// display or loops it, the icon's light grey turns cyan; a sound's
// loudspeaker keeps its grey.
void PaintMediaIcon(const TObj& part, int restIcon, bool keepSpeaker, TImg& target, const TRect& clip,
                    const TPartTransform& transform, int opacity);

// The transform of a 64 x 64 icon that fills a box of width x height.
TPartTransform StretchedToBox(const TPartTransform& t, int width, int height);
