#pragma once

#include <cstdint>

#include "core/RowKernel.h"

// Where some pixels of one row lie relative to one arc step of a
// stroke: across the band (d, e) and along the stroke (f), each exactly as
// the stroke's pixel routine works it out, operation for operation, so that
// a row computed here and a pixel computed alone agree to the last bit. The
// plain loops run several pixels at a time on processors with wide vectors.
struct TArcStepFrame {
  double LocalX = 0, LocalRadius = 0, HalfThickness = 0;
  bool Inner = false;  // the band's distance counts inwards from the circle
  double ChordCos = 1, ChordSin = 0;
  double LengthStart = 0, LengthEnd = 0, StartProjection = 0, EndProjection = 0;
};

// The most pixels one call handles.
inline constexpr int kArcStepChunk = 64;

// For the pixels xs[i], 0 <= i < count <= kArcStepChunk, of row y (dy = y -
// the step's centre y): distance across from the circle d[i], from the band's
// edge e[i], and place along the stroke f[i].
void ArcStepPlaces(const TArcStepFrame& frame, const std::int32_t* xs, int count, double dy, double* d, double* e,
                   double* f);

// The same with the given instruction set's kernel, so that tests can hold
// each to the others; false when this processor or build has none.
bool ArcStepPlacesWith(TRowKernel kernel, const TArcStepFrame& frame, const std::int32_t* xs, int count,
                       double dy, double* d, double* e, double* f);
