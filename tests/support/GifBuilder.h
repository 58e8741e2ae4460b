#pragma once

#include <cstdint>
#include <string>
#include <vector>

// GIF files written with giflib for the tests, benchmarks and fuzz seeds of
// the GIF reader. Colours are 0xRRGGBB.
struct TGifBuildFrame {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Indices;  // Width x Height, top row first
  bool Control = false;               // write a graphic control extension
  int Delay = 0;
  int Disposal = 0;
  int Transparent = -1;
  std::vector<std::uint32_t> LocalPalette;
  bool Interlaced = false;
};

struct TGifBuild {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Palette;  // global colour table; empty: none
  std::vector<TGifBuildFrame> Frames;
  // Application blocks written before the first frame: identifier (11
  // characters) and loop count; a negative count writes a non-looping
  // sub-block.
  struct TApplication {
    std::string Identifier;
    int Loop = 0;
  };
  std::vector<TApplication> Applications;
};

std::vector<std::uint8_t> BuildGif(const TGifBuild& build);
// build's GIF with one more frame at the end, 2 x 2 at (0, 0), whose
// compressed data is well framed but ends before its pixels do: a reader
// that only walks the blocks takes it, one that decodes it fails.
std::vector<std::uint8_t> BuildGifWithShortLastFrame(const TGifBuild& build);
// A frame of one index over the given rectangle.
TGifBuildFrame SolidGifFrame(int left, int top, int width, int height, std::uint8_t index);
