/*
 * Finishes the 32 x 32 part icons: lays a share icon over the sample, marks a reduced sample and
 * draws the result through the part's transform.
 */
#include "parts/PartIcon.h"

#include <array>

#include "core/CursorDM.h"
#include "core/Img.h"

void LaySymbolIcon(TImg& icon, int n, TIntPoint transparentKey, TIntPoint colourKey, std::uint32_t colour) {
  if (!CursorDM || icon.Width != 32 || icon.Height != 32 || !icon.HasPixels()) return;
  TImg symbol(32, 32);
  if (!symbol.HasPixels()) return;
  CursorDM->CopyShareIcon(n, symbol);
  // Both key colours are read from the share icon itself. If they are equal, the pixel is skipped,
  // because the clear test comes first.
  const std::uint32_t clear = symbol.Pixels[transparentKey.y * 32 + transparentKey.x];
  const std::uint32_t key = symbol.Pixels[colourKey.y * 32 + colourKey.x];
  for (int i = 0; i < 32 * 32; ++i) {
    const std::uint32_t p = symbol.Pixels[i];
    if (p == clear) continue;
    // Key-coloured pixels take the given colour, the others keep theirs, and every pixel laid is
    // made opaque.
    icon.Pixels[i] = 0xFF000000u | (p == key ? colour : p);
  }
}

void MarkIconReduced(TImg& icon) {
  if (icon.Width != 32 || icon.Height != 32 || !icon.HasPixels()) return;
  static constexpr std::array<TIntPoint, 9> kMark{{{29, 26}, {28, 27}, {29, 27}, {30, 27}, {27, 28}, {28, 28},
                                                   {29, 28}, {30, 28}, {31, 28}}};
  for (const TIntPoint& p : kMark) icon.Pixels[p.y * 32 + p.x] = 0xFF000000u;
}

void DrawIconImage(const TImg& icon, TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  const std::array<double, 6> map{transform.ia, transform.ib, transform.ic, transform.id, transform.ie, transform.if_};
  icon.DrawTransformedTo(target, clip, map, opacity, 0, 0, transform.Sampling);
}
