#pragma once

#include <cstdint>

#include "core/RowKernel.h"

// The places g = hypot(a, b) of a row's pixels in a radial gradient, a =
// u / w and b = v / h with (u, v) the pixel turned by the paint's angle
// about the fill's centre, for the pixels d0, d0 + 1, ... (from the centre),
// a stretch at a time: plain loops the compiler runs several pixels at a
// time. The plain square root of a * a + b * b stands for g where it cannot
// change what the place decides (settled): the byte of g * 510 and the
// softening of the edge, beyond 2g = f; elsewhere, and near those
// boundaries, the caller decides with the exact hypot.
struct TRadialRowFrame {
  double E = 0;  // the row's distance from the centre
  double Cos = 1, Sin = 0;
  double Width = 1, Height = 1;
  double Soft = 0;  // f, where the edge's softening starts
};

inline constexpr int kRadialChunk = 256;
// Squares above this lie beyond the edge (g > 0.5) whatever the rounding.
inline constexpr double kRadialSlack = 1e-9;
inline constexpr double kRadialEdge = 0.25 * (1 + kRadialSlack);

// For 0 <= i < count <= kRadialChunk: square[i] = a * a + b * b, root[i] its
// square root, position[i] the truncated root * 510 (held below 1024) and
// settled[i] 1 where those decide the place.
void RadialRowPlaces(const TRadialRowFrame& frame, double d0, int count, double* square, double* root,
                     std::int32_t* position, std::int32_t* settled);

// The same with the given instruction set's kernel, so that tests can hold
// each to the others; false when this processor or build has none.
bool RadialRowPlacesWith(TRowKernel kernel, const TRadialRowFrame& frame, double d0, int count, double* square,
                         double* root, std::int32_t* position, std::int32_t* settled);

// The pixels the settled places decide alone, laid at once: where the mask
// byte is whole (255), the place settled and the pixel transparent, done[i]
// is 1 and the pixel takes whole[position[i]] unless that is 0 (the fill
// lays nothing there); elsewhere done[i] is 0 and nothing is written. whole
// holds one value for each place below 256 (a settled place lies below 255).
// Answers how many pixels are left to lay one by one: mask byte not 0 and
// not done.
int RadialRowLaySettled(const std::uint8_t* mask, std::uint32_t* pixels, const std::int32_t* position,
                        const std::int32_t* settled, int count, const std::uint32_t* whole, std::uint8_t* done);

// The same with the given instruction set's kernel; -1 when this processor
// or build has none.
int RadialRowLaySettledWith(TRowKernel kernel, const std::uint8_t* mask, std::uint32_t* pixels,
                            const std::int32_t* position, const std::int32_t* settled, int count,
                            const std::uint32_t* whole, std::uint8_t* done);
