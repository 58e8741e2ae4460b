#pragma once

// Pictures compared with PNG files under tests/fixtures/board/.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/Img.h"
#include "support/GoldenPicture.h"

inline void CompareWithBoardGolden(const TImg& image, const std::string& name) {
  ExpectGoldenPicture("board", name, image);
}
