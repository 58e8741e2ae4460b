#pragma once

#include "platform/MetafileRenderer.h"

// Metafiles drawn by Qt SVG from the SVG text the metafile libraries make
// (MetafileSvg.h), without antialiasing, so that a picture's edges keep the
// colours the metafile gives them. It installs itself for its lifetime.
class TQtMetafileRenderer : public TMetafileRenderer {
 public:
  TQtMetafileRenderer();
  ~TQtMetafileRenderer() override;
  TQtMetafileRenderer(const TQtMetafileRenderer&) = delete;
  TQtMetafileRenderer& operator=(const TQtMetafileRenderer&) = delete;

  bool Render(std::span<const std::uint8_t> bytes, TMetafileKind kind, int width, int height, TImg& image) override;
};
