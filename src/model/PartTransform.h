#pragma once

#include "core/Sampling.h"

// The affine maps between a part's local frame and a drawing, handed to every
// painter and to the hit test. Inverse first (drawing to local):
//   x = ia X + ib Y + ic,  y = id X + ie Y + if_
// then forward (local to drawing):
//   X = fa x + fb y + fc,  Y = fd x + fe y + ff.
// A row of the inverse is all zeros where the forward map is singular.
// Sampling is how a painter picks a picture's pixels under the map.
struct TPartTransform {
  double ia = 1, ib = 0, ic = 0, id = 0, ie = 1, if_ = 0;
  double fa = 1, fb = 0, fc = 0, fd = 0, fe = 1, ff = 0;
  TSampling Sampling = TSampling::Smooth;

  // Fills the inverse from the forward map.
  void InvertForward();
};
