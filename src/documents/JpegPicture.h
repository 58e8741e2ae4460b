#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The picture at the front of a JPEG board: a JPEG board is a JPEG image
// with the board behind it, so a thumbnail needs the bytes up to the image's
// end marker only.

// The length of the JPEG image at the front of data, through its end marker
// (FF D9); 0 when data does not begin with a whole JPEG image. Every segment
// length is checked against what remains.
std::size_t JpegPictureLength(const std::uint8_t* data, std::size_t size);

// Reads the JPEG image at the front of the file, at most maxBytes, stopping
// at its end marker. False when the file cannot be read or holds no whole
// image within that many bytes.
bool ReadJpegPicture(const std::string& path, std::vector<std::uint8_t>& out, std::size_t maxBytes);
