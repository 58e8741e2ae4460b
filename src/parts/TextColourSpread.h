#pragma once

class TImg;

// The compact picture codes colours at half resolution, smoothed over their
// neighbours: transparent pixels within a few steps of the text take the
// colour of the text nearest to them (alpha kept at 0), so that the edges
// keep it. Text of one colour is left as it is.
void SpreadColoursIntoTransparency(TImg& image);
