#pragma once

// A picture the artwork tools paint shapes into, smoothed by sampling each
// pixel 4 x 4 times, and its writing as an RGBA PNG file.

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ArtShapes.h"

// A picture: shapes painted in order, each over what is below.
struct Picture {
  int w, h;
  std::vector<uint32_t> px;
  Picture(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height, 0) {}

  void Fill(const Shape& shape, uint32_t colour) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int n = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) n += shape({x + (sx + 0.5) / 4, y + (sy + 0.5) / 4});
        if (n > 0) Over(px[static_cast<size_t>(y) * w + x], colour, n / 16.0);
      }
  }

  static void Over(uint32_t& dst, uint32_t src, double cover) {
    const double sa = ((src >> 24) / 255.0) * cover, da = (dst >> 24) / 255.0;
    const double oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    uint32_t out = static_cast<uint32_t>(std::lround(oa * 255)) << 24;
    for (int shift : {16, 8, 0}) {
      const double s = (src >> shift & 0xFF), d = (dst >> shift & 0xFF);
      out |= static_cast<uint32_t>(std::lround((s * sa + d * da * (1 - sa)) / oa)) << shift;
    }
    dst = out;
  }
};

inline bool WritePng(const std::string& path, const Picture& k) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = k.w;
  image.height = k.h;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> bytes;
  for (uint32_t v : k.px)
    for (int shift : {16, 8, 0, 24}) bytes.push_back(static_cast<uint8_t>(v >> shift));
  return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

// The folder a tool writes into: `below` in the assets folder its one
// argument names, with a slash at its end; empty, having said how to call
// the tool, when the command line is not that.
inline std::string AssetsFolder(int argc, char** argv, const char* below) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ASSETS_FOLDER\n", argv[0]);
    return {};
  }
  return std::string(argv[1]) + "/" + below + "/";
}

// Writes each picture as NAME.png into folder (which ends in a slash); false,
// having said which one, when a file cannot be written.
inline bool WritePngs(const std::string& folder, const std::vector<std::pair<std::string, Picture>>& pictures) {
  for (const auto& [name, picture] : pictures)
    if (!WritePng(folder + name + ".png", picture)) {
      std::fprintf(stderr, "cannot write %s%s.png\n", folder.c_str(), name.c_str());
      return false;
    }
  return true;
}
