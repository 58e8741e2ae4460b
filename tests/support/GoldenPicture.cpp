/*
 * Compares a picture with a golden PNG under the fixtures folder, or rewrites that PNG when
 * TARMOLA_UPDATE_GOLDENS is "1". ReadGolden either writes the golden and answers false, so
 * ExpectGoldenPicture skips the comparison, or decodes it and checks its size. ExpectGoldenPicture
 * then counts the differing pixels and reports the first one.
 */
#include "support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/Png.h"

std::string GoldenPath(const std::string& folder, const std::string& name) {
  return std::string(TARMOLA_FIXTURES_DIR) + "/" + folder + "/" + name + ".png";
}

bool ReadGolden(const std::string& path, const std::uint32_t* pixels, int width, int height,
                TDecodedImage& golden) {
  const char* update = std::getenv("TARMOLA_UPDATE_GOLDENS");
  // Only the exact value "1" updates; "0", "true" or an empty value read the golden instead.
  if (update && std::string(update) == "1") {
    std::vector<std::uint8_t> png;
    EXPECT_TRUE(EncodePng(pixels, width, height, width, true, png)) << path;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << path << " is missing; run with TARMOLA_UPDATE_GOLDENS=1";
    return false;
  }
  const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!DecodePng(png.data(), png.size(), golden)) {
    ADD_FAILURE() << path << " is no PNG";
    return false;
  }
  // The size check is what lets ExpectGoldenPicture index both pixel arrays with the picture's own
  // width.
  if (golden.Width != width || golden.Height != height) {
    ADD_FAILURE() << path << " is " << golden.Width << " x " << golden.Height << ", the picture " << width << " x "
                  << height;
    return false;
  }
  return true;
}

void ExpectGoldenPicture(const std::string& folder, const std::string& name, const TImg& image) {
  TDecodedImage golden;
  if (!ReadGolden(GoldenPath(folder, name), image.Pixels, image.Width, image.Height, golden)) return;
  int differing = 0, firstX = -1, firstY = -1;
  // Rows are scanned top to bottom and the first difference is kept by `differing++ == 0`, so with
  // differences at (3, 0) and (1, 2) the report names 3,0.
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      if (image.Pixels[y * image.Width + x] != golden.Pixels[static_cast<std::size_t>(y * image.Width + x)] &&
          differing++ == 0)
        firstX = x, firstY = y;
  EXPECT_EQ(differing, 0) << folder << "/" << name << ": first difference at " << firstX << "," << firstY;
}
