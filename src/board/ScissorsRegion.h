#pragma once

#include <cstdint>
#include <vector>

#include "core/Rect.h"

// A hiding-pen or scissors region handed to the cut commands: the outline
// plane (plane pixels) and the rectangle (window pixels).
struct TScissorsRegion {
  std::vector<std::uint8_t> Mask;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  TRect Rect;
};
