#pragma once

// One row of the board's painted pixels into the transparent board's
// premultiplied picture: the pixel rule of TSeeThroughBoard::PaintBoardImage,
// in a plain kernel and vector ones that give the same bytes.

#include <cstdint>

#include "core/RowKernel.h"

// How a row's pixels become the picture's. A pixel of alpha 0 becomes Empty;
// one of alpha Threshold or below takes the alpha Floor, any other its own
// alpha but at most Limit; the colour is premultiplied by that alpha.
struct TPremultiplyRule {
  std::uint32_t Empty = 0;
  std::uint32_t Threshold = 1;
  std::uint32_t Floor = 2;
  std::uint32_t Limit = 255;
};

// What painting rows changed in the picture, gathered over several rows:
// any pixel, and which pixels are 0 (those that let the pointer through).
struct TPictureChange {
  bool Pixels = false;
  bool Shape = false;
};

// Writes count pixels of from into to by the rule and adds what changed.
// Uses the widest vector kernel the processor has.
void PremultiplyRow(const std::uint32_t* from, std::uint32_t* to, std::int64_t count, const TPremultiplyRule& rule,
                    TPictureChange& change);

// The kernels one by one, so that tests can hold each vector kernel to the
// plain one; a kernel this processor or build lacks does nothing.
bool HasPremultiplyKernel(TRowKernel kernel);
void PremultiplyRowWith(TRowKernel kernel, const std::uint32_t* from, std::uint32_t* to, std::int64_t count,
                        const TPremultiplyRule& rule, TPictureChange& change);
