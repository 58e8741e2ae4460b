#pragma once

// Boards for the tests of the picture-holding part kinds: a root over a
// container, pictures of solid colours, and the bytes of part streams.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Img.h"
#include "storage/ImgRawStream.h"
#include "storage/ImgStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

inline std::vector<std::uint8_t> StreamBytes(TPFile& file, const std::string& name) {
  if (!file.Exists(name)) return {};
  TVFile stream(&file, name);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
  stream.Seek(0);
  if (!bytes.empty()) stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

inline void PutBytes(TPFile& file, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  TVFile stream(&file, name);
  stream.Clear();
  stream.Seek(0);
  if (!bytes.empty()) stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// A w x h picture of one colour, centred on the origin.
inline TImg Solid(int w, int h, std::uint32_t colour) {
  TImg image(w, h);
  image.Fill(colour);
  return image;
}

// A w x h picture: the left half one colour, the right half another.
inline TImg Halves(int w, int h, std::uint32_t left, std::uint32_t right) {
  TImg image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.Pixels[y * w + x] = x < w / 2 ? left : right;
  return image;
}

// The raw pixel bytes of a picture.
inline std::vector<std::uint8_t> RawBytes(const TImg& image) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(image.Pixels);
  return std::vector<std::uint8_t>(data, data + std::size_t(image.Width) * std::size_t(image.Height) * 4);
}

inline std::vector<std::uint8_t> CompactBytes(TImg image, int quality) {
  std::vector<std::uint8_t> block;
  EncodeCompressed(image, quality, block);
  return block;
}
