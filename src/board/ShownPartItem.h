#pragma once

#include <cstdint>

#include "core/Rect.h"
#include "model/ObjRef.h"
#include "model/PartTransform.h"

// One part shown on the current page, as the last repaint pass saw it.
struct TShownPartItem {
  // Reads as none once the part is freed; the next pass drops the item.
  TObjRef Part;
  std::int32_t Stamp = 0;
  // Board pixels, grown for the selection frame and connector dots.
  TRect Bounds;
  TPartTransform Transform;
  bool Seen = false;
};
