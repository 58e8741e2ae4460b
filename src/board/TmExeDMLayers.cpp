// The engine's drawing layers as renderings see them. The engine keeps no
// page cache of its own yet: a page's layer is what its drawing stream holds.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "storage/DrawData.h"
#include "storage/PFile.h"

void TTmExeDM::ComposeDrawData(TImg& image, int page) {
  if (!BoardPart || !BoardPart->GetPFile()) return;
  if (page < 0) page = BoardPart->CurPage;
  DecodeDrawDataToImage(*BoardPart->GetPFile(), image, page);
}

void TTmExeDM::ComposeDrawDataIntoRegion(TImg& image) {
  if (!BoardPart || !BoardPart->GetPFile() || !image.HasPixels()) return;
  const std::int64_t bw = BoardPart->Width, bh = BoardPart->Height;
  if (bw <= 0 || bh <= 0) return;
  std::int32_t lw = 0, lh = 0;
  const std::vector<std::uint8_t> layer = DecodeDrawData(*BoardPart->GetPFile(), BoardPart->CurPage, lw, lh);
  if (layer.empty() || lw <= 0 || lh <= 0) return;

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
