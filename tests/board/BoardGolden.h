#pragma once

// Pictures compared with PNG files under tests/fixtures/board/.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/Img.h"
#include "support/GoldenPicture.h"

inline void CompareWithBoardGolden(const TImg& image, const std::string& name) {
  TDecodedImage golden;
  if (!ReadGolden(GoldenPath("board", name), image.Pixels, image.Width, image.Height, golden)) return;
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      if (image.Pixels[y * image.Width + x] != golden.Pixels[static_cast<std::size_t>(y * image.Width + x)] &&
          differing++ == 0)
        firstX = x, firstY = y;
  EXPECT_EQ(differing, 0) << name << ": first difference at " << firstX << "," << firstY;
}
