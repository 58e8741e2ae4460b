#pragma once

#include "core/Rect.h"
#include "model/PartTransform.h"

class TObj;

// Hands the content of a part to its kind for a bake: pictures are resampled
// into the new size through sample, whose inverse map takes a point of the
// new content to the point of the old content it shows; tables drop their
// rendering.
void BakePartContent(TObj& part, const TPartTransform& sample, int width, int height, TObj* source);
// Tells the kind that the part's box became box (local frame, before the
// origin moved): pictures are cropped or extended, tables drop their
// rendering.
void SetPartContentBounds(TObj& part, const TRect& box, TObj* source);
