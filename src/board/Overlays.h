#pragma once

#include <cstdint>

#include "core/Img.h"
#include "core/Rect.h"

// How window pixels reach the drawing plane through the zoom view: plane
// position = window position x step / 32768 + offset.
struct TPlaneSteps {
  std::int64_t StepX = 32768;
  std::int64_t StepY = 32768;
  std::int64_t OffsetX = 0;
  std::int64_t OffsetY = 0;
};

TPlaneSteps PlaneSteps(const TRect& view, std::int32_t boardWidth, std::int32_t boardHeight,
                       std::int32_t planeWidth, std::int32_t planeHeight);

// Composes the plane over area of target (whose bounds hold area), sampled
// through the steps: shrinking blends 2 x 2 bytes weighted by their alpha.
void ComposeScaledPlane(TImg& target, const TRect& area, const std::uint8_t* plane, std::int32_t planeWidth,
                        std::int32_t planeHeight, const TPlaneSteps& steps);
