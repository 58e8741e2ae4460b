#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TImg;
class TVFile;

// The compact image stream of part pictures:
//   "q": 0, 0, quality, "q", alpha plane, JPEG of the colours (at least 2 x 2);
//   "r": 0, 0, 100, "r", red, green, blue, alpha plane, W and H (16 bits,
//        big-endian) at the end, for pictures whose visible pixels share one
//        colour.
// A stream is never exactly W x H bytes long: a pad byte is added then.

// The block SaveCompressed writes; answers the quality stored (the given one
// for "q", 100 for "r"), or -1 when the image has no pixels or is larger than
// the form can say (65500 pixels a side).
int EncodeCompressed(const TImg& image, int quality, std::vector<uint8_t>& out);

// Writes the compact form into the emptied stream; sets Quality.
void SaveCompressed(TImg& image, TVFile* file, int quality);

// Decodes a block held in memory into the image at its present size. Answers
// Quality; 0 for an empty block (image untouched); damage (also a JPEG that
// decodes only in part) clears the image to transparent, answers 100 and sets
// *damaged when given.
int DecodeCompressed(TImg& image, const uint8_t* bytes, size_t length, bool* damaged = nullptr);

// As DecodeCompressed for a stream; a stream that is raw pixels, of the older
// compact form or damaged is read by LoadStreamAnyForm and rewritten in the
// compact form at quality 100. A damaged stream marks its board as read with
// errors (TVFile::NoteDamage).
int LoadCompressed(TImg& image, TVFile* file);

// Reads a stream of any form into the image at its present size, taking the
// picture's size from the stream; damage falls back to reading raw pixels of
// the image's Area.
int LoadStreamAnyForm(TImg& image, TVFile* file);

// The JPEG bytes of the image at the stream's present position; a negative
// quality means 100. False when the image cannot be coded.
bool WriteJpeg(const TImg& image, TVFile* file, int quality);
