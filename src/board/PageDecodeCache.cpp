// Stored page drawings read straight from a board's container (exports and
// renderings of pages that are not the engine's current one), one decoded
// plane kept at a time.
#include <new>

#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "storage/DrawData.h"
#include "storage/PFile.h"

void TTmExeDM::DrawPageDrawData(TObj* board, TImg* image, int page) {
  // A plane is kept for one page of one board.
  if (!board || page != PageDecodePage || PageDecodeBoard.Get() != board) {
    PageDecodeCache.clear();
    PageDecodeBoard = TObjRef();
    PageDecodePage = -1;
    PageDecodeWidth = PageDecodeHeight = 0;
  }
  if (!board) return;
  if (PageDecodeCache.empty()) {
    TPFile* file = board->GetPFile();
    if (!file) return;
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> plane = DecodeDrawData(*file, page, width, height);
    if (plane.empty() || width <= 0 || height <= 0) return;
    PageDecodeCache = std::move(plane);
    PageDecodeBoard = board;
    PageDecodePage = page;
    PageDecodeWidth = width;
    PageDecodeHeight = height;
  }
  if (image) ComposeDrawLayer(*image, PageDecodeCache.data(), PageDecodeWidth, PageDecodeHeight);
}

std::uint8_t* TTmExeDM::GetScaledPageDrawData(TObj* board, std::int32_t width, std::int32_t height, int page) {
  if (!board || !IsDrawPlaneSize(width, height)) return nullptr;
  DrawPageDrawData(board, nullptr, page);
  if (PageDecodeWidth == width && PageDecodeHeight == height && !PageDecodeCache.empty())
    return PageDecodeCache.data();
  std::vector<std::uint8_t> scaled;
  try {
    // Two spare rows, as every plane has, for samplers reading one row past.
    scaled.assign(static_cast<std::size_t>(height + 2) * width, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!PageDecodeCache.empty())
    ScaleDrawLayer(PageDecodeCache.data(), PageDecodeWidth, PageDecodeHeight, scaled.data(), width, height);
  PageDecodeCache = std::move(scaled);
  PageDecodeBoard = board;
  PageDecodePage = page;
  PageDecodeWidth = width;
  PageDecodeHeight = height;
  return PageDecodeCache.data();
}
