#pragma once

#include <cstdint>
#include <span>

#include "platform/MetafileSvg.h"

class TImg;

// Plays metafiles into pictures. The desktop installs its renderer at start;
// without one nothing is drawn.
class TMetafileRenderer {
 public:
  virtual ~TMetafileRenderer() = default;
  // Gives image the metafile drawn stretched over width x height pixels
  // without smoothing, on a transparent ground; false, image untouched, when
  // the metafile could not be drawn.
  virtual bool Render(std::span<const std::uint8_t> bytes, TMetafileKind kind, int width, int height,
                      TImg& image) = 0;
};

// The installed renderer, or one that draws nothing. The installer keeps
// ownership; installing null goes back to drawing nothing.
TMetafileRenderer& CurrentMetafileRenderer();
void InstallMetafileRenderer(TMetafileRenderer* renderer);
