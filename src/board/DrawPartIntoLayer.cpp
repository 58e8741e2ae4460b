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
#include "storage/ContainerFormat.h"

namespace {

// The weight e x 255 / max(e, s) the old colour keeps, for the two partial
// alpha levels of the old pixel (e = 85 and 170) and every source alpha s:
// a table spares a division per pixel.
struct TKeptWeights {
  std::uint8_t Weight[2][256];
};

constexpr TKeptWeights MakeKeptWeights() {
  TKeptWeights t{};
  for (int level = 1; level <= 2; ++level)
    for (int s = 0; s < 256; ++s) {
      const int e = level * 85;
      t.Weight[level - 1][s] = static_cast<std::uint8_t>(e * 255 / std::max(e, s));
    }
  return t;
}

constexpr TKeptWeights kKeptWeights = MakeKeptWeights();

inline std::uint8_t Blend(std::uint8_t old, std::uint32_t colour) {
  const int s = static_cast<int>(colour >> 24);
  const int oldAlpha = LayerAlpha(old);
  if (s == 0) return old;
  // Onto a pixel without ink the colour is only reduced to the levels; under
  // fully opaque ink nothing changes. These are most of a picture's pixels.
  if (oldAlpha == 0) {
    const auto reduce = [](std::uint32_t byte) { return static_cast<int>(((byte & 0xFF) * 3 + 127) / 255); };
    return LayerByte(reduce(colour >> 24), reduce(colour >> 16), reduce(colour >> 8), reduce(colour));
  }
  if (oldAlpha == 3) return old;
  const int f = std::max(oldAlpha * 85, s);
  const int g = kKeptWeights.Weight[oldAlpha - 1][s];
  const auto level = [&](int oldLevel, int sourceByte) {
    return ((g * oldLevel * 85 + (255 - g) * sourceByte) * 3 / 255 + 127) / 255;
  };
  const int r = level(LayerLevel(old, 0), static_cast<int>((colour >> 16) & 0xFF));
  const int gr = level(LayerLevel(old, 1), static_cast<int>((colour >> 8) & 0xFF));
  const int b = level(LayerLevel(old, 2), static_cast<int>(colour & 0xFF));
  return LayerByte((f * 3 + 127) / 255, r, gr, b);
}

}  // namespace

std::uint8_t BlendIntoLayerPixel(std::uint8_t old, std::uint32_t colour) { return Blend(old, colour); }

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
  if (transparency != 0) MakeBackgroundTransparent(image, transparency, ContainerFormat::BoardColour(board->GetPFile()));

  std::uint8_t* colours = cache->ColourPlane();
  std::uint8_t* changed = cache->ChangedPlane();
  const std::int32_t ox = area.left + w / 2, oy = area.top + h / 2;
  TRect drawn{w, h, -1, -1};
  // Only the columns and rows that fall on the plane.
  const std::int32_t x0 = std::max(0, -ox), x1 = std::min(image.Width, w - ox);
  const std::int32_t y0 = std::max(0, -oy), y1 = std::min(image.Height, h - oy);
  for (std::int32_t y = y0; y < y1; ++y) {
    const std::uint32_t* row = image.Pixels + static_cast<std::int64_t>(y) * image.Width;
    const std::int64_t line = static_cast<std::int64_t>(y + oy) * w + ox;
    std::int32_t first = -1, last = -1;
    for (std::int32_t x = x0; x < x1; ++x) {
      const std::uint32_t c = row[x];
      if (c <= 0xFFFFFF) continue;
      const std::int64_t i = line + x;
      colours[i] = Blend(colours[i], c);
      changed[i] = 1;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    drawn = {std::min(drawn.left, first + ox), std::min(drawn.top, y + oy), std::max(drawn.right, last + ox),
             std::max(drawn.bottom, y + oy)};
  }
  cache->Dirty = true;
  if (drawn.right < 0) return;
  const auto toBoardX = [&](std::int32_t x) { return static_cast<std::int32_t>(std::int64_t{x} * BoardWidth / w); };
  const auto toBoardY = [&](std::int32_t y) { return static_cast<std::int32_t>(std::int64_t{y} * BoardHeight / h); };
  InvalidateBoardRect({toBoardX(drawn.left) - 1, toBoardY(drawn.top) - 1, toBoardX(drawn.right) + 2,
                       toBoardY(drawn.bottom) + 2});
  if (CommToBLinkF) CommToBLinkF->NotifyDrawingChange(page, nullptr, nullptr, false);
}
