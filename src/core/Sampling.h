#pragma once

#include <cstdint>

// How a picture drawn through a matrix picks its pixels.
enum class TSampling : std::uint8_t {
  // Bilinear, except where the matrix maps whole pixels onto whole pixels
  // (unscaled, turned by quarters or mirrored), which copies them.
  Smooth,
  // The source pixel under each destination pixel, whatever the matrix: a
  // reduced picture keeps its own colours and hard edges.
  Nearest,
};
