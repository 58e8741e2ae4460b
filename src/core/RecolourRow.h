#pragma once

// One run of pixels shifted in hue, saturation and brightness (the pixel
// rule of TRecolour), in a plain kernel and vector ones that give the same
// pixels.

#include <cstdint>

#include "core/RowKernel.h"

struct TRecolour;

// A shift worked out once for many runs: From and To as packed HSV, and the
// RGB value From's HSV gives back.
struct TRecolourShift {
  explicit TRecolourShift(const TRecolour& recolour);
  std::uint32_t From = 0;
  std::uint32_t FromRgb = 0;
  std::uint32_t To = 0;
  bool OneHue = false;
};

// target[i] takes source[i]'s shifted colour and keeps its own alpha, for
// count pixels; source and target may be the same pixels. Uses the widest
// vector kernel the processor has.
void RecolourRow(const TRecolourShift& shift, const std::uint32_t* source, std::uint32_t* target,
                 std::int64_t count);

// The kernels one by one, so that tests can hold each vector kernel to the
// plain one; a kernel this processor or build lacks does nothing.
bool HasRecolourKernel(TRowKernel kernel);
void RecolourRowWith(TRowKernel kernel, const TRecolourShift& shift, const std::uint32_t* source,
                     std::uint32_t* target, std::int64_t count);
