#pragma once

#include "core/Rect.h"
#include "model/PartTransform.h"

class TObj;

// The linear map from a part's old local frame to its new one in a bake:
// x' = a x + b y, y' = c x + d y (the centre stays).
struct TLinearMap {
  double a = 1, b = 0, c = 0, d = 1;
};

// Hands the content of a part to its kind for a bake. Kinds that hold
// pictures resample them into the new size through sample, whose inverse map
// takes a point of the new content to the point of the old content it shows;
// figures map their points by m; tables drop their rendering and
// illustrations mark themselves for rendering again.
void BakePartContent(TObj& part, const TPartTransform& sample, const TLinearMap& m, int width, int height,
                     TObj* source);
// After the part's attributes took their baked values: figures measure their
// size again, illustrations mirror themselves where the new scale turned its
// sign and render again.
void FinishPartBake(TObj& part, bool mirrorX, bool mirrorY);
// The last step of a bake: figures measure again, texts scale their fonts to
// the new box.
void BakePartText(TObj& part, int width, int height, TObj* source);
// Tells the kind that the part's box became box (local frame, before the
// origin moved): pictures are cropped or extended, tables drop their
// rendering.
void SetPartContentBounds(TObj& part, const TRect& box, TObj* source);
// An illustration renders its raster again at the part's size.
void RenderIllustrationAgain(TObj& part);

// A baker used instead of the kinds' own resampling for every part that has
// type data, so that tests can bake parts whose pictures they hold.
using TPartBaker = void (*)(TObj& part, const TPartTransform& sample, int width, int height);
// Installs baker (null restores the kinds' own) and returns the previous one.
TPartBaker SetPartBaker(TPartBaker baker);
