#include "platform/FontMatchWarmer.h"

#include <utility>

#include "platform/GlyphRenderer.h"

namespace {

// Any height opens the face; the match does not depend on it.
constexpr int kWarmingHeight = 16;

}  // namespace

TFontMatchWarmer::TFontMatchWarmer(std::string fontName)
    : Worker([name = std::move(fontName)] { const TGlyphRenderer opened(name, kWarmingHeight); }) {}

TFontMatchWarmer::~TFontMatchWarmer() {
  if (Worker.joinable()) Worker.join();
}
