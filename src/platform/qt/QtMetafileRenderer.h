#pragma once

#include "platform/MetafileConverter.h"
#include "platform/MetafileRenderer.h"

// Metafiles drawn by Qt SVG from the SVG text the metafile libraries make
// (MetafileSvg.h), without antialiasing, so that a picture's edges keep the
// colours the metafile gives them. It installs itself for its lifetime. Make
// it early, before the application object: it forks the converter's helper
// (MetafileConverter.h), which is smallest then.
class TQtMetafileRenderer : public TMetafileRenderer {
 public:
  TQtMetafileRenderer();
  ~TQtMetafileRenderer() override;
  TQtMetafileRenderer(const TQtMetafileRenderer&) = delete;
  TQtMetafileRenderer& operator=(const TQtMetafileRenderer&) = delete;

  bool Render(std::span<const std::uint8_t> bytes, TMetafileKind kind, int width, int height, TImg& image) override;

 private:
  TMetafileConverter converter_;
};
