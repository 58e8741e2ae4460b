#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TImg;

// Icon files (".ico") as pictures: the largest picture of the file, its
// masked pixels transparent (core/Bmp.h, DecodeIco). On success the image
// takes the picture's size with Bounds (0, 0, Width, Height); on failure
// (unreadable, damaged, or memory short) it is left as it was.
bool ReadIcoFile(const std::string& path, TImg& out);
bool ReadIcoBytes(const std::uint8_t* data, std::size_t size, TImg& out);
