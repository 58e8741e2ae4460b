#pragma once

#include <cstdint>

class TImg;

// Gives the image a new zeroed buffer of width x height (Width and Height
// set, Bounds and Area left to the caller), through the image's own
// allocation with its memory-release retry and message. False when the
// allocation failed; the image then has no buffer.
bool ReplacePixelBuffer(TImg& image, int32_t width, int32_t height);
// The same for a caller that writes every pixel before any is read: the
// pixels are left as the memory had them (the spare rows read as nothing),
// and a buffer of that size the image has already is kept.
bool ReusePixelBuffer(TImg& image, int32_t width, int32_t height);

struct TDecodedImage;

// Gives the image the decoded picture's size and pixels, with Bounds and Area
// (0, 0, Width, Height). False when memory cannot be had; the image is then
// left as it was.
bool TakeDecodedPicture(TImg& image, const TDecodedImage& picture);
