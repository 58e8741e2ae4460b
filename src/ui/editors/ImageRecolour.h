#pragma once

#include <cstdint>
#include <vector>

class TImg;

// The image work of the colour dialog: average colours, recolouring an
// image so that its average moves to a picked colour, and shifting pixel
// alphas or part opacities by one offset so that their mean reaches a value.

// The rounded mean of the red, green and blue bytes of the visible pixels
// (alpha not 0) as 0x00RRGGBB; none visible: 0.
std::uint32_t AverageColour(const TImg& image, bool& anyVisible);
// The rounded mean of every pixel's alpha; 0 for an image without pixels.
int MeanAlpha(const TImg& image);

// Target pixel i takes source pixel i's colour shifted in hue, saturation and
// brightness by the difference of to and from (with oneHue every pixel takes
// to's hue), keeping its own alpha. Pixels past the source keep their colour.
void RecolourPixels(const TImg& source, TImg& target, std::uint32_t from, std::uint32_t to, bool oneHue);

// The offset that moves the clamped values' rounded mean to wanted (the bit
// search: the reachable offset whose mean equals it, else the last one tried).
int FitOffset(const std::vector<int>& values, int wanted, int meanBefore);
// Target's alphas = before's + offset, at most 255; a visible pixel of before
// keeps at least minVisible, an invisible one stays 0. Nothing when the pixel
// counts differ.
bool ApplyAlphaOffset(const TImg& before, TImg& target, int offset, int minVisible);
