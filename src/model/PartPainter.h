#pragma once

#include "core/Rect.h"
#include "model/PartTransform.h"

class TImg;
class TObj;

// Hands a part's paint request to the painter of its kind: the content goes
// into target through transform, limited to rect (drawing coordinates) and
// multiplied by opacity (0..255), at the drawing scales (sx, sy) of ancestor,
// the part whose frame target uses. Each kind paints through its type data
// (sound and MIDI parts their icons); parts without type data paint nothing.
void PaintPartContent(TObj& part, TImg& target, const TRect& rect, const TPartTransform& transform, int opacity,
                      double sx = 1, double sy = 1, TObj* ancestor = nullptr);

// A painter used instead of the kinds' own for every part that has type data,
// so that tests can render trees whose parts paint known pixels.
using TPartPainter = void (*)(TObj& part, TImg& target, const TRect& rect, const TPartTransform& transform,
                              int opacity);
// Installs painter (null restores the kinds' painters) and returns the previous one.
TPartPainter SetPartPainter(TPartPainter painter);

// While set, text parts draw their text rendered for the drawn scale instead
// of scaling their stored image.
extern bool SharpText;
// The image a part's icon is being rendered into, none otherwise: pen and
// bucket parts paint their symbol only into it.
extern TImg* IconTarget;
