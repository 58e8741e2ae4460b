/*
 * Renders a text into an alpha mask by drawing it into a monochrome bitmap at twice the height,
 * then folding each 2 x 2 block of samples into one pixel's alpha.
 */
#include "core/TextMask.h"

#include <algorithm>
#include <cstdint>

#include "core/DecodedImage.h"
#include "platform/GlyphRenderer.h"
#include "platform/MonoBitmap.h"

namespace {

constexpr const char* kMaskFont = "ＭＳ ゴシック";

}  // namespace

std::unique_ptr<TImg> RenderTextAlphaMask(const std::string& text, int height) {
  // Of the block's 2500 pixels the first 1250, its upper 25 rows, are grey and the rest yellow.
  if (height < 0) {
    constexpr int kBlock = 50;
    auto block = std::make_unique<TImg>(kBlock, kBlock);
    if (block->HasPixels()) {
      std::fill_n(block->Pixels, kBlock * kBlock / 2, 0xFF808080u);
      std::fill_n(block->Pixels + kBlock * kBlock / 2, kBlock * kBlock / 2, 0xFFFFFF00u);
    }
    return block;
  }
  const std::string shown = text.empty() ? " " : text;
  // The text is measured at the plain height to size the mask; a zero height is measured as 1.
  const TGlyphRenderer measure(kMaskFont, std::max(height, 1));
  const int w = std::max(1, measure.TextWidth(shown));
  const int h = std::max(1, measure.CellHeight());
  // Both doubled sides and the doubled height are checked before any bitmap is sized or a font is
  // made at that height.
  if (!IsSanePictureSize(2LL * w, 2LL * h) || 2 * w > TMonoBitmap::kMaxSide || 2 * h > TMonoBitmap::kMaxSide ||
      2LL * height > TGlyphRenderer::kMaxHeight) {
    auto empty = std::make_unique<TImg>(1, 1);
    if (empty->HasPixels()) empty->Pixels[0] = 0;
    return empty;
  }
  TMonoBitmap bitmap;
  bitmap.SetWidth(2 * w);
  bitmap.SetHeight(2 * h);
  const TGlyphRenderer font(kMaskFont, 2 * std::max(height, 1));
  font.DrawText(bitmap, 0, 0, shown);
  auto mask = std::make_unique<TImg>(w, h);
  if (!mask->HasPixels()) return mask;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int top = bitmap.Pixel(2 * x, 2 * y) + bitmap.Pixel(2 * x + 1, 2 * y);
      const int bottom = bitmap.Pixel(2 * x, 2 * y + 1) + bitmap.Pixel(2 * x + 1, 2 * y + 1);
      // Each row pair's sum is scaled by 255 and divided by four on its own, so the result can
      // fall a little short of 255.
      const auto alpha = static_cast<std::uint32_t>(((top * 255) >> 2) + ((bottom * 255) >> 2));
      mask->Pixels[static_cast<std::int64_t>(y) * w + x] = alpha << 24;
    }
  return mask;
}
