#pragma once

#include <cstdint>
#include <vector>

#include "core/Rect.h"
#include "model/PartTransform.h"

class TObj;

// One part of a render pass: where it lands in the drawing, how to map its
// frame, and the attributes it had before the pass overrode them for the
// drawn page position.
struct TDrawItem {
  TRect Bounds;
  TObj* Part = nullptr;
  std::int32_t StackingIndex = 0;
  TPartTransform Transform;
  std::int32_t SavedAlpha = 255;
  double SavedX = 0;
  double SavedY = 0;
  double SavedScaleX = 1.0;
  double SavedScaleY = 1.0;
  double SavedAngle = 0;
  double SavedPagePos = 0;
};

// The parts of one render pass in painting order (bottom first); it lives only
// during that pass.
using TDrawList = std::vector<TDrawItem>;
