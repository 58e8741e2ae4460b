#pragma once

#include <cstdint>

#include "core/RowKernel.h"
#include "parts/ArcStepRow.h"

// Where some pixels lie relative to one line segment of a stroke: across the
// line from its centre line (a) and from the band's edge (h), and along it
// (t), each exactly as the stroke's line pixel routine works it out,
// operation for operation, with the pixel's fate (the arc steps' kinds: off
// the band or cut by a join, well inside, or left to the pixel routine). The
// plain loops run several pixels at a time on processors with wide vectors.
struct TLineStepFrame {
  double Sin = 0, Cos = 1, Along = 0, Across = 0;
  double HalfThickness = 0.5;
  std::int32_t Thickness = 1;  // the band's whole thickness in pixels
  double Length = 0;
  bool Upright = true;  // h counts from the band's edge on the left
  bool StartJoin = false, EndJoin = false;
  double StartCos = 0, StartSin = 1, EndCos = 0, EndSin = 1;
};

// For the pixels (xs[i], ys[i]), 0 <= i < count <= kArcStepChunk.
void LineStepPlaces(const TLineStepFrame& frame, const std::int32_t* xs, const std::int32_t* ys, int count, double* a,
                    double* t, double* h, TArcPixelFate* fate);

// The same with the given instruction set's kernel, so that tests can hold
// each to the others; false when this processor or build has none.
bool LineStepPlacesWith(TRowKernel kernel, const TLineStepFrame& frame, const std::int32_t* xs,
                        const std::int32_t* ys, int count, double* a, double* t, double* h, TArcPixelFate* fate);
