#pragma once

#include <cstdint>
#include <vector>

#include "core/Rect.h"

class TImg;
class TVFile;

// The stored forms of a part picture of a width x height box, told apart by
// the stream's length alone.
enum class TPictureForm {
  Empty,      // no bytes
  OneColour,  // 1 to 4 bytes: one 0xAARRGGBB value, little-endian, for the whole box
  Raw,        // exactly width x height x 4 bytes of pixels
  Compact,    // any other length: the compact image format (or an older one)
};

// Every byte of the stream.
std::vector<std::uint8_t> ReadWholeStream(TVFile& stream);

TPictureForm PictureFormOf(std::int64_t size, std::int32_t width, std::int32_t height);

// Decodes a stream in a compact form into the image at its present size.
// Nothing is written back, whatever the stream holds: a damaged stream, or
// one in no form known, leaves the image transparent and marks its board as
// read with errors. Answers the quality stored (100 where none is).
int DecodeStoredPicture(TImg& image, TVFile& stream);

// The rendered picture of a kind that keeps its look as a compact picture
// "!1" beside a raw pixel cache, read into image (which covers the box):
// raw pixels or one colour (fewer than 5 bytes) as they are, any other
// length decoded. image.RawStream is left as it was.
void ReadRenderedPicture(TImg& image, TVFile& compact);

// The stream's third byte: the JPEG quality a compact stream was written at.
int StoredQuality(TVFile& stream);

// True when the stream shows nothing on a width x height box: fewer than 4
// bytes, one colour of alpha 0, raw pixels all of alpha 0, or a compact
// stream whose alpha plane holds only 0.
bool IsTransparentPicture(TVFile& stream, std::int32_t width, std::int32_t height);
