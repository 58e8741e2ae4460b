#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The size a picture file says it has, read from its header alone, so that
// a picture too large to hold is refused before anything is decoded.
struct TPictureSize {
  int64_t Width = 0;
  int64_t Height = 0;
};

// JPEG, PNG, GIF and BMP files, known by their first bytes; none for any
// other file, an unreadable one or a header that ends before the size.
std::optional<TPictureSize> ReadPictureSize(const std::string& path);
