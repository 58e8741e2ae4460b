// The engine's drawing layers as renderings see them: the planes of its page
// cache, which hold strokes not yet written into the board.

#include <cstdint>
#include <vector>

#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "storage/DrawData.h"

void TTmExeDM::ComposeDrawData(TImg& image, int page) {
  if (!BoardPart) return;
  if (page < 0) page = BoardPart->CurPage;
  TTmDrawDataCache* entry = GetPageDrawData(page);
  if (!entry || !entry->HasPlane()) return;
  ComposeDrawLayer(image, entry->ColourPlane(), entry->Width, entry->Height);
}

void TTmExeDM::ComposeDrawDataIntoRegion(TImg& image) {
  if (!BoardPart || !image.HasPixels()) return;
  const std::int64_t bw = BoardPart->Width, bh = BoardPart->Height;
  if (bw <= 0 || bh <= 0) return;
  TTmDrawDataCache* entry = GetPageDrawData(BoardPart->CurPage);
  if (!entry || !entry->HasPlane()) return;
  const std::uint8_t* layer = entry->ColourPlane();
  const std::int64_t lw = entry->Width, lh = entry->Height;

  // The layer spans the board; each pixel of the region takes the layer
  // pixel under it, and pixels off the board stay empty.
  std::vector<std::uint8_t> region(static_cast<std::size_t>(image.Width) * image.Height, 0);
  const TRect& b = image.Bounds;
  for (std::int64_t y = 0; y < image.Height; ++y) {
    const std::int64_t by = b.top + y + bh / 2;
    if (by < 0 || by >= bh) continue;
    const std::int64_t ly = by * lh / bh;
    for (std::int64_t x = 0; x < image.Width; ++x) {
      const std::int64_t bx = b.left + x + bw / 2;
      if (bx < 0 || bx >= bw) continue;
      region[y * image.Width + x] = layer[ly * lw + bx * lw / bw];
    }
  }
  ComposeDrawLayer(image, region.data(), image.Width, image.Height);
}
