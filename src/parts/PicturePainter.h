#pragma once

#include <cstdint>

#include "core/Rect.h"
#include "model/PartTransform.h"

class TImg;

// Painting a part's picture: width x height pixels whose top-left pixel sits
// at the top-left corner of the part's box. Picture coordinates count pixels
// from that corner.

// Where the picture lands when painted into rect (target coordinates,
// already inside the target) through transform.
struct TPicturePlacement {
  // A whole-pixel shift: pixels are copied, not resampled.
  bool Plain = false;
  // The picture pixels the paint reads, inside (0, 0, width, height).
  TRect Source;
  // The target pixels it may change, inside rect.
  TRect Target;
};

// False when nothing of the picture reaches rect, or the transform maps the
// part to nothing (a singular or non-finite map).
bool PlacePicture(const TRect& rect, const TPartTransform& transform, std::int32_t width, std::int32_t height,
                  TPicturePlacement& placement);

// Composites pixels of the picture over the target at opacity. source holds
// them with its top-left pixel at picture coordinates (originX, originY) and
// must cover placement.Source.
void DrawPlacedPicture(const TImg& source, std::int32_t originX, std::int32_t originY, TImg& target,
                       const TPicturePlacement& placement, const TPartTransform& transform, int opacity,
                       std::int32_t width, std::int32_t height);
