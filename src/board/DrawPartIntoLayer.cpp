// A part drawn into a page's front drawing: reduced to the layer's 64
// colours and four alpha levels, drawing already there keeping its colour
// where it is more opaque than the part.

#include <algorithm>
#include <cstdint>

#include "board/LayerPixel.h"
#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "core/BackgroundRemoval.h"
#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"

namespace {
// The colour the background-removal pass takes as the board's paper.
constexpr std::uint32_t kBoardPaperColour = 0xFFFFFF;
}  // namespace

std::uint8_t BlendIntoLayerPixel(std::uint8_t old, std::uint32_t colour) {
  const int s = static_cast<int>(colour >> 24);
  const int e = LayerAlpha(old) * 85;
  const int f = std::max(e, s);
  if (f == 0) return old;
  const int g = e * 255 / f;
  const auto level = [&](int oldLevel, int sourceByte) {
    return ((g * oldLevel * 85 + (255 - g) * sourceByte) * 3 / 255 + 127) / 255;
  };
  const int r = level(LayerLevel(old, 0), static_cast<int>((colour >> 16) & 0xFF));
  const int gr = level(LayerLevel(old, 1), static_cast<int>((colour >> 8) & 0xFF));
  const int b = level(LayerLevel(old, 2), static_cast<int>(colour & 0xFF));
  return LayerByte((f * 3 + 127) / 255, r, gr, b);
}

void TTmExeDM::DrawPartIntoLayer(TObj* part, int transparency, int page) {
  TObj* board = BoardPart;
  if (!part || !board || board->Width <= 0 || board->Height <= 0) return;
  if (page == -1) page = board->CurPage;
  TTmDrawDataCache* cache = page == board->CurPage ? SelectPageDrawData() : GetPageDrawData(page);
  if (!cache || !cache->HasPlane()) return;
  const std::int32_t w = cache->Width, h = cache->Height;
  if (w <= 0 || h <= 0) return;
  const double px = static_cast<double>(w) / board->Width, py = static_cast<double>(h) / board->Height;
  DrawingChanged = 1;

  const TRect plane{-(w / 2), -(h / 2), -(w / 2) + w, -(h / 2) + h};
  TRect area = IntersectRects(plane, part->GetUnionBounds(board, px, py, false));
  if (area.right <= area.left || area.bottom <= area.top) return;
  TImg image(area);
  if (!image.HasPixels()) return;
  image.Fill(0);
  part->DrawExcept(board, image, part->PagePos, px, py);
  if (transparency != 0) MakeBackgroundTransparent(image, transparency, kBoardPaperColour);

  std::uint8_t* colours = cache->ColourPlane();
  std::uint8_t* changed = cache->ChangedPlane();
  const std::int32_t ox = area.left + w / 2, oy = area.top + h / 2;
  TRect drawn{w, h, -1, -1};
  for (std::int32_t y = 0; y < image.Height; ++y) {
    for (std::int32_t x = 0; x < image.Width; ++x) {
      const std::uint32_t c = image.Pixels[static_cast<std::int64_t>(y) * image.Width + x];
      if (c <= 0xFFFFFF) continue;
      const std::int32_t lx = x + ox, ly = y + oy;
      if (lx < 0 || ly < 0 || lx >= w || ly >= h) continue;
      const std::int64_t i = static_cast<std::int64_t>(ly) * w + lx;
      colours[i] = BlendIntoLayerPixel(colours[i], c);
      changed[i] = 1;
      drawn = {std::min(drawn.left, lx), std::min(drawn.top, ly), std::max(drawn.right, lx), std::max(drawn.bottom, ly)};
    }
  }
  cache->Dirty = true;
  if (drawn.right < 0) return;
  const auto toBoardX = [&](std::int32_t x) { return static_cast<std::int32_t>(std::int64_t{x} * BoardWidth / w); };
  const auto toBoardY = [&](std::int32_t y) { return static_cast<std::int32_t>(std::int64_t{y} * BoardHeight / h); };
  InvalidateBoardRect({toBoardX(drawn.left) - 1, toBoardY(drawn.top) - 1, toBoardX(drawn.right) + 2,
                       toBoardY(drawn.bottom) + 2});
  if (CommToBLinkF) CommToBLinkF->NotifyDrawingChange(page, nullptr, nullptr, false);
}
