#pragma once

#include <cstdint>
#include <string>

class TImg;

// The pure steps of showing a camera's frame and reading a camera part's
// text, which the client applies to its parts.

// The frame (bottom-up BGR24, w x h) into the whole picture, nearest
// neighbour, keeping its aspect ratio: where the frame does not reach, the
// background colour (bands above and below, or left and right). Mirroring
// fills rows from the right, or the picture from its bottom row.
void DrawCameraFrame(TImg& picture, const std::uint8_t* frame, int w, int h, bool mirrorX, bool mirrorY,
                     std::uint32_t background);

// The capture size a camera part's text asks for: the numbers after
// "ReqSize" and its "=" and ",", each held to 1..65535; a missing or
// non-positive one is the part's own (ownWidth, ownHeight).
void RequestedSizeFromText(const std::string& text, int ownWidth, int ownHeight, int& width, int& height);

// The leading decimal number of text from pos, truncated; 0 when there is
// none or it is not finite.
double LeadingCameraNumber(const std::string& text, std::size_t pos);

// The transparent colour a camera part's text names after "TrColor=" (low
// 24 bits); white when it is missing or 0.
std::uint32_t TransparentColourOfText(const std::string& text);
