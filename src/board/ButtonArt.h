#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Img.h"

// The engine's button artwork, made at build time from assets/faces by
// tools/pack_faces.cpp: the face atlas in its packed form, and the sheet of
// button images as a PNG file (nine 50 x 50 images a row).
extern const std::uint8_t kPackedButtonAtlas[];
extern const std::size_t kPackedButtonAtlasSize;
extern const std::uint8_t kButtonImageSheet[];
extern const std::size_t kButtonImageSheetSize;

constexpr int kAtlasWidth = 450;
constexpr int kAtlasHeight = 100;
constexpr int kAtlasPixels = kAtlasWidth * kAtlasHeight;
// The atlas block is larger than its pixels; the rest stays zero.
constexpr int kAtlasBlockSize = 46024;
constexpr int kButtonImageCount = 45;
constexpr int kButtonImageSide = 50;

// Unpacks a packed atlas (int32 width and height, then the drawing layer's
// run-length codes) into a zeroed block of kAtlasBlockSize bytes; runs are cut
// at kAtlasPixels, and codes missing at the end leave zeros.
std::vector<std::uint8_t> UnpackButtonAtlas(const std::uint8_t* packed, std::size_t size);

// The 45 button images, 50 x 50 with bounds -25..25, each with its top-left
// pixel's colour as the transparent key: pixels of that colour get alpha 0,
// the others alpha 255. An image the sheet lacks stays transparent.
std::array<std::unique_ptr<TImg>, kButtonImageCount> MakeButtonImages(const std::uint8_t* png, std::size_t size);
