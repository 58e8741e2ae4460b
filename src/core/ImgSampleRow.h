#pragma once

#include <cstdint>

#include "core/RowKernel.h"

// The alpha-weighted bilinear sample of TImg::SampleBilinear, of a width x
// height picture at (x, y) in 1/1024 pixel; neighbours outside the picture
// count as transparent.
uint32_t SampleBilinearPixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t x,
                              int32_t y);

// SampleBilinearPixels along a row of transformed drawing: out[n] := the sample
// at ((sx + n h) / 32, (sy + n m) / 32) in 1/1024 pixel for 0 <= n < count,
// the positions being in 1/32768 pixel and the divisions truncating.
void SampleBilinearRow(uint32_t* out, const uint32_t* pixels, int32_t width, int32_t height,
                       int64_t sx, int64_t sy, int64_t h, int64_t m, int64_t count);

// Bilinear samples along a row of transformed drawing whose samples all lie at
// least half a pixel inside the picture, so that the four neighbours of each
// are pixels of it: sample n (0 <= n < count) is taken at (sx + n h, sy + n m)
// in 1/32768 pixel from the top-left corner, where
// 16384 <= sx + n h < width * 32768 - 16384 and the same holds for sy + n m
// and height. out[n] := SampleBilinearPixels at ((sx + n h) / 32,
// (sy + n m) / 32), as SampleBilinearRow gives them, bit for bit. Uses the
// widest kernel the processor has.
void SampleInteriorRow(uint32_t* out, const uint32_t* pixels, int32_t width, int32_t height,
                       int64_t sx, int64_t sy, int64_t h, int64_t m, int64_t count);

// The kernels one by one, so that tests can hold each to the sampler.
void SampleInteriorRowWith(TRowKernel kernel, uint32_t* out, const uint32_t* pixels,
                           int32_t width, int32_t height, int64_t sx, int64_t sy, int64_t h,
                           int64_t m, int64_t count);
