#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TImg;
class TPFile;
class TVFile;

// The front drawing layer of a page as stored in its board: one byte a pixel
// (bits 0-1 red, 2-3 green, 4-5 blue, 6-7 alpha level; a level v stands for
// v * 255 / 3), kept in the stream "DrawData." + page index as
//   int32 width, int32 height, then the pixels in row order run-length coded:
//   0 or 64-255: one pixel of that value; 1-59: the next byte repeated b + 1
//   times; 60, 61, 62, 63: a count n of 1, 2, 3, 4 bytes (most significant
//   first), then the value repeated n + 1 times.
// A pixel below 64 has alpha level 0 and is written as 0, which keeps the
// single-pixel codes apart from the run codes. An empty stream, or one whose
// width or height is 0, is a page without drawing.
//
// In memory a layer holds (height + 2) * width bytes: the pixels and two spare
// rows for samplers that read one row past the last.

// Largest layer side a reader accepts; width * height is also bounded by
// kMaxDecodedPixels.
constexpr std::int32_t kMaxDrawLayerSide = 20000;

// Whether a drawing plane of that size may exist: both sides 1..20000 and no
// more pixels than a stored layer may hold, so that every plane made can be
// written and read back.
bool IsDrawPlaneSize(std::int64_t width, std::int64_t height);

std::string DrawDataStreamName(int page);
// The stream named from takes the name to; a missing stream counts as an
// empty one, so to is emptied.
void MoveStreamNamed(TPFile& file, const std::string& from, const std::string& to);

// Rewrites the stream from the layer; an all-empty layer leaves it empty.
void EncodeDrawLayer(TVFile& stream, std::int32_t width, std::int32_t height, const std::uint8_t* layer);
// The layer of the stream, or an empty vector (sizes 0) for a page without
// drawing. Sizes out of bounds count as no drawing; codes missing at the end
// of the stream read as empty pixels. Either is damage, which marks the board
// as read with errors (TVFile::NoteDamage).
std::vector<std::uint8_t> DecodeDrawLayer(TVFile& stream, std::int32_t& width, std::int32_t& height);

// The same for a page of a board's container. A negative page (-2, none)
// touches nothing: the board's current page (-1) is resolved by the caller.
void EncodeDrawData(TPFile& file, int page, std::int32_t width, std::int32_t height, const std::uint8_t* layer);
std::vector<std::uint8_t> DecodeDrawData(TPFile& file, int page, std::int32_t& width, std::int32_t& height);

// Scales a layer to width x height into out (width x height bytes): block
// reduction when the layer is three or more times larger in both directions,
// else interpolation; a copy at the same size.
void ScaleDrawLayer(const std::uint8_t* layer, std::int32_t lw, std::int32_t lh, std::uint8_t* out, std::int32_t width,
                    std::int32_t height);
// Composes a layer of any size over the image: scaled to the image's size
// (block reduction when the layer is three or more times larger in both
// directions, else interpolation), then blended pixel by pixel.
void ComposeDrawLayer(TImg& image, const std::uint8_t* layer, std::int32_t width, std::int32_t height);
// Composes the drawing of page floor(page) of the container over the image;
// nothing when the page has no drawing.
void DecodeDrawDataToImage(TPFile& file, TImg& image, double page);
