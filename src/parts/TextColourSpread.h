#pragma once

#include "core/RowKernel.h"

class TImg;

// The compact picture codes colours at half resolution, smoothed over their
// neighbours: transparent pixels within a few steps of the text take the
// colour of the text nearest to them (alpha kept at 0), so that the edges
// keep it. Text of one colour is left as it is.
void SpreadColoursIntoTransparency(TImg& image);
// The same with the column sweeps of one instruction set (Plain, or Avx2
// where the processor has it, else Plain); the form above takes the widest.
void SpreadColoursIntoTransparency(TImg& image, TRowKernel kernel);
