#pragma once

#include <cstdint>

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
// 1 ... 255. Uses SIMD where the processor has it, with the same results as
// ComposeOverRowScalar.
void ComposeOverRow(uint32_t* dst, const uint32_t* src, int64_t count, int opacity,
                    TOverRounding rounding);
// The plain per-pixel form, kept for processors without SIMD and as the
// reference the vector form is tested against.
void ComposeOverRowScalar(uint32_t* dst, const uint32_t* src, int64_t count, int opacity,
                          TOverRounding rounding);
