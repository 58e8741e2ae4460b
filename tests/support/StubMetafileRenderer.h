#pragma once

// A metafile renderer that paints the left half of the box in one colour and
// the right half in another, whatever the metafile says, and counts its
// calls: for the tests of what the board does with a rendering. It installs
// itself for its lifetime.

#include <cstdint>

#include "core/Img.h"
#include "platform/MetafileRenderer.h"

class TStubMetafileRenderer : public TMetafileRenderer {
 public:
  TStubMetafileRenderer() { InstallMetafileRenderer(this); }
  ~TStubMetafileRenderer() override { InstallMetafileRenderer(nullptr); }
  TStubMetafileRenderer(const TStubMetafileRenderer&) = delete;
  TStubMetafileRenderer& operator=(const TStubMetafileRenderer&) = delete;

  bool Render(std::span<const std::uint8_t>, TMetafileKind kind, int width, int height, TImg& image) override {
    ++Calls;
    LastKind = kind, LastWidth = width, LastHeight = height;
    if (Fails || image.Width != width || image.Height != height) return false;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image.Pixels[y * width + x] = x < width / 2 ? Left : Right;
    return true;
  }

  // 0xAARRGGBB; 0 leaves the half unpainted.
  std::uint32_t Left = 0xFFFF0000u;
  std::uint32_t Right = 0;
  bool Fails = false;
  int Calls = 0;
  TMetafileKind LastKind = TMetafileKind::None;
  int LastWidth = 0, LastHeight = 0;
};
