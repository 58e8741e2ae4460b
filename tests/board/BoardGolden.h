#pragma once

// Pictures compared with PNG files under tests/fixtures/board/. Run with
// TARMOLA_UPDATE_GOLDENS=1 to write them anew (and look at them before
// committing).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/DecodedImage.h"
#include "core/Img.h"
#include "core/Png.h"

inline void CompareWithBoardGolden(const TImg& image, const std::string& name) {
  const std::string path = std::string(TARMOLA_FIXTURES_DIR) + "/board/" + name + ".png";
  const char* update = std::getenv("TARMOLA_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(EncodePng(image.Pixels, image.Width, image.Height, image.Width, true, png));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path << " is missing; run with TARMOLA_UPDATE_GOLDENS=1";
  const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TDecodedImage golden;
  ASSERT_TRUE(DecodePng(png.data(), png.size(), golden)) << path;
  ASSERT_EQ(golden.Width, image.Width);
  ASSERT_EQ(golden.Height, image.Height);
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      if (image.Pixels[y * image.Width + x] != golden.Pixels[static_cast<std::size_t>(y * image.Width + x)] &&
          differing++ == 0)
        firstX = x, firstY = y;
  EXPECT_EQ(differing, 0) << name << ": first difference at " << firstX << "," << firstY;
}
