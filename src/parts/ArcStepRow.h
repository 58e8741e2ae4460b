#pragma once

#include <cstdint>

#include "core/RowKernel.h"

// Where some pixels lie relative to one arc step of a stroke: across the
// band (d, e) and along the stroke (f), each exactly as the stroke's pixel
// routine works it out, operation for operation, so that pixels computed
// here and a pixel computed alone agree to the last bit. The plain loops run
// several pixels at a time on processors with wide vectors.
struct TArcStepFrame {
  double LocalX = 0, LocalY = 0, LocalRadius = 0, HalfThickness = 0;
  bool Inner = false;  // the band's distance counts inwards from the circle
  double ChordCos = 1, ChordSin = 0;
  double LengthStart = 0, LengthEnd = 0, StartProjection = 0, EndProjection = 0;
  // The band's whole thickness and the arc's length, and whether its ends
  // are joined.
  double Thickness = 1, Length = 0;
  bool StartJoin = false, EndJoin = false;
};

// What the pixel routine does with a pixel, told from its places alone.
enum class TArcPixelFate : std::uint8_t {
  Dropped,  // off the band, or outside the step's window along the stroke
  Inside,   // well inside the band and the arc: full coverage, brush row trunc(e)
  Edge,     // at an edge, a cap or a join: the pixel routine decides
};

// The most pixels one call handles.
inline constexpr int kArcStepChunk = 256;

// For the pixels (xs[i], ys[i]), 0 <= i < count <= kArcStepChunk: distance
// across from the circle d[i], from the band's edge e[i], place along the
// stroke f[i] and the pixel's fate.
void ArcStepPlaces(const TArcStepFrame& frame, const std::int32_t* xs, const std::int32_t* ys, int count, double* d,
                   double* e, double* f, TArcPixelFate* fate);

// The pixels from <= x < to of image row y not yet opaque, their places
// appended to xs and ys at n; row points at the row's pixel of x = 0 and the
// lists have room for to - from + kUnsettledSpare more (a kernel may write
// that many places beyond those it answers). Answers the new count.
inline constexpr int kUnsettledSpare = 16;
int ArcStepUnsettled(const std::uint32_t* row, std::int32_t y, std::int32_t from, std::int32_t to, std::int32_t* xs,
                     std::int32_t* ys, int n);

// The same with the given instruction set's kernel, so that tests can hold
// each to the others; false when this processor or build has none.
bool ArcStepPlacesWith(TRowKernel kernel, const TArcStepFrame& frame, const std::int32_t* xs, const std::int32_t* ys,
                       int count, double* d, double* e, double* f, TArcPixelFate* fate);
// ArcStepUnsettled with the given instruction set's kernel; -1 when this
// processor or build has none.
int ArcStepUnsettledWith(TRowKernel kernel, const std::uint32_t* row, std::int32_t y, std::int32_t from,
                         std::int32_t to, std::int32_t* xs, std::int32_t* ys, int n);

// The pixels 0 <= i < count sorted by fate, each kind in order: those
// Inside listed in inside (the count answered), those at an Edge in edge
// (edgeCount of them); the lists have room for count + kUnsettledSpare (a
// kernel may write that many beyond those it answers).
int ArcPixelsByFate(const TArcPixelFate* fate, int count, int* inside, int* edge, int& edgeCount);
// The same with the given instruction set's kernel; -1 when this processor
// or build has none.
int ArcPixelsByFateWith(TRowKernel kernel, const TArcPixelFate* fate, int count, int* inside, int* edge,
                        int& edgeCount);
