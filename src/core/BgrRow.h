#pragma once

// Rows of 3-byte pixels in blue, green, red order (camera frames, device
// bitmaps of 24 bits) into opaque 0xAARRGGBB pixels, in a plain kernel and
// vector ones that give the same pixels.

#include <cstdint>

#include "core/RowKernel.h"

// count pixels of bgr (3 * count bytes) into out, each opaque. Uses the
// widest vector kernel the processor has.
void BgrRowToArgb(const std::uint8_t* bgr, std::uint32_t* out, std::int64_t count);

// The kernels one by one, so that tests can hold each vector kernel to the
// plain one; a kernel this processor or build lacks does nothing.
bool HasBgrRowKernel(TRowKernel kernel);
void BgrRowToArgbWith(TRowKernel kernel, const std::uint8_t* bgr, std::uint32_t* out, std::int64_t count);
