/*
 * Draws table texts into a mono bitmap through glyph renderers kept in one map shared by every
 * painter, keyed by font name, height, bold and italic. Width, CellHeight, Draw and DrawTurned
 * each fetch their renderer through Renderer, which builds one on a miss; LayOver then lays the
 * finished bitmap over an image.
 */
#include "parts/table/TableTextPainter.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "core/Glyph.h"
#include "core/Img.h"

namespace {

// The desktop's pixels per inch, by which point sizes become pixels.
constexpr std::int64_t kPixelsPerInch = 96;

// Renderers kept for the tables; when too many sizes were asked for, they
// are all let go and the next ones kept.
constexpr std::size_t kKeptRenderers = 32;
using TFontKey = std::tuple<std::string, std::int32_t, bool, bool>;
// A function-local static, built on first use and shared by every painter of the process.
std::map<TFontKey, std::unique_ptr<TGlyphRenderer>>& KeptRenderers() {
  static std::map<TFontKey, std::unique_ptr<TGlyphRenderer>> renderers;
  return renderers;
}

}  // namespace

TTableTextPainter::TTableTextPainter(TMonoBitmap& bitmap, std::string fontName, bool bold, bool italic)
    : Bitmap(bitmap), FontName(std::move(fontName)), Style{bold, italic} {}

std::int32_t TTableTextPainter::PointsToHeight(std::int32_t points) {
  // Example: 12 points give -(96 x 12 / 72) = -16; 10 points give -13, as the division truncates.
  return static_cast<std::int32_t>(-(kPixelsPerInch * std::int64_t{points} / 72));
}

const TGlyphRenderer& TTableTextPainter::Renderer(std::int32_t height, bool styled) {
  const TGlyphStyle style = styled ? Style : TGlyphStyle{};
  auto& kept = KeptRenderers();
  const TFontKey key{FontName, height, style.Bold, style.Italic};
  if (const auto it = kept.find(key); it != kept.end()) return *it->second;
  // The whole map is emptied at 32 renderers, so a reference answered earlier stays good only
  // until a later call adds a new key.
  if (kept.size() >= kKeptRenderers) kept.clear();
  std::unique_ptr<TGlyphRenderer> renderer;
  if (height >= 0) {
    renderer = std::make_unique<TGlyphRenderer>(FontName, height, style);
  } else {
    TFontRequest request;
    request.Name = FontName;
    // A negative height asks for an em of -height pixels, held to at most one above kMaxHeight.
    request.Height = static_cast<int>(std::min<std::int64_t>(-std::int64_t{height}, TGlyphRenderer::kMaxHeight + 1));
    request.Bold = style.Bold;
    request.Italic = style.Italic;
    renderer = std::make_unique<TGlyphRenderer>(request);
  }
  return *kept.emplace(key, std::move(renderer)).first->second;
}

std::int32_t TTableTextPainter::Width(std::string_view text, std::int32_t height, bool styled) {
  return Renderer(height, styled).TextWidth(text);
}

void TTableTextPainter::Draw(std::int32_t x, std::int32_t y, std::string_view text, std::int32_t height,
                             bool styled) {
  Renderer(height, styled).DrawText(Bitmap, x, y, text);
}

void TTableTextPainter::DrawTurned(std::int32_t x, std::int32_t y, std::string_view text, std::int32_t height,
                                   bool styled, bool upwards) {
  Renderer(height, styled).DrawTurnedText(Bitmap, x, y, text, upwards);
}

void TTableTextPainter::LayOver(TImg& image, std::uint32_t colour) const {
  // Set bits are ink on a clear (white) bitmap: not inverted.
  DrawGray2Glyph(image, Bitmap, colour & 0x00FFFFFF, 0, 0, image.Width, image.Height, false);
}
