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

// The same in two halves, for many shifts from one From: hsv[i] takes
// source[i]'s colour as every such shift reads it (packed hue << 16 |
// saturation << 8 | brightness), and target[i] then takes that shifted,
// keeping its own alpha; the two give RecolourRow's pixels.
void RecolourStartRow(const TRecolourShift& shift, const std::uint32_t* source, std::uint32_t* hsv,
                      std::int64_t count);
void RecolourFromStartRow(const TRecolourShift& shift, const std::uint32_t* hsv, std::uint32_t* target,
                          std::int64_t count);

// The kernels one by one, so that tests can hold each vector kernel to the
// plain one; a kernel this processor or build lacks does nothing.
bool HasRecolourKernel(TRowKernel kernel);
void RecolourRowWith(TRowKernel kernel, const TRecolourShift& shift, const std::uint32_t* source,
                     std::uint32_t* target, std::int64_t count);
void RecolourStartRowWith(TRowKernel kernel, const TRecolourShift& shift, const std::uint32_t* source,
                          std::uint32_t* hsv, std::int64_t count);
void RecolourFromStartRowWith(TRowKernel kernel, const TRecolourShift& shift, const std::uint32_t* hsv,
                              std::uint32_t* target, std::int64_t count);
