#pragma once

#include <cstdint>

#include "core/RowKernel.h"

// Row kernels of the over compositing shared by TImg::DrawTo and its family
// and by transformed drawing. The effective alpha of a source pixel is
// (alpha * opacity + alphaRound) / 255 (the pixel's own alpha at opacity 255),
// and colour channels are mixed with a rounding term of channelRound before
// the division by 255. The compositing family uses 128 and 127; transformed
// drawing truncates the alpha (0) and rounds channels only when bilinear.
struct TOverRounding {
  int alphaRound;
  int channelRound;
};

inline constexpr TOverRounding kOverRounding{128, 127};

// Composites count source pixels over count destination pixels; opacity is
// 1 ... 255. Uses the widest vector kernel the processor has.
void ComposeOverRow(uint32_t* dst, const uint32_t* src, int64_t count, int opacity,
                    TOverRounding rounding);

// The kernels one by one, so that tests can hold each vector kernel to the
// plain one. Every kernel gives the same results.
using TOverKernel = TRowKernel;
bool HasOverKernel(TOverKernel kernel);
void ComposeOverRowWith(TOverKernel kernel, uint32_t* dst, const uint32_t* src, int64_t count,
                        int opacity, TOverRounding rounding);
