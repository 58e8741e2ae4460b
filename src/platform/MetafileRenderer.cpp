/*
 * Keeps one installed metafile renderer pointer and answers it, or a static renderer whose Render
 * always fails when none is installed.
 */
#include "platform/MetafileRenderer.h"

namespace {

class TNoMetafileRenderer : public TMetafileRenderer {
 public:
  bool Render(std::span<const std::uint8_t>, TMetafileKind, int, int, TImg&) override { return false; }
};

TNoMetafileRenderer gNoRenderer;
TMetafileRenderer* gRenderer = nullptr;

}  // namespace

TMetafileRenderer& CurrentMetafileRenderer() { return gRenderer ? *gRenderer : gNoRenderer; }

void InstallMetafileRenderer(TMetafileRenderer* renderer) { gRenderer = renderer; }
