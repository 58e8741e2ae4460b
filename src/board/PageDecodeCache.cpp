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
  if (!board || page != Decoded.Page || Decoded.Board.Get() != board) {
    Decoded.Plane.clear();
    Decoded.Board = TObjRef();
    Decoded.Page = -1;
    Decoded.Width = Decoded.Height = 0;
  }
  if (!board) return;
  if (Decoded.Plane.empty()) {
    TPFile* file = board->GetPFile();
    if (!file) return;
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> plane = DecodeDrawData(*file, page, width, height);
    if (plane.empty() || width <= 0 || height <= 0) return;
    Decoded.Plane = std::move(plane);
    Decoded.Board = board;
    Decoded.Page = page;
    Decoded.Width = width;
    Decoded.Height = height;
  }
  if (image) ComposeDrawLayer(*image, Decoded.Plane.data(), Decoded.Width, Decoded.Height);
}

std::uint8_t* TTmExeDM::GetScaledPageDrawData(TObj* board, std::int32_t width, std::int32_t height, int page) {
  if (!board || !IsDrawPlaneSize(width, height)) return nullptr;
  DrawPageDrawData(board, nullptr, page);
  if (Decoded.Width == width && Decoded.Height == height && !Decoded.Plane.empty())
    return Decoded.Plane.data();
  std::vector<std::uint8_t> scaled;
  try {
    // Two spare rows, as every plane has, for samplers reading one row past.
    scaled.assign(static_cast<std::size_t>(height + 2) * width, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!Decoded.Plane.empty())
    ScaleDrawLayer(Decoded.Plane.data(), Decoded.Width, Decoded.Height, scaled.data(), width, height);
  Decoded.Plane = std::move(scaled);
  Decoded.Board = board;
  Decoded.Page = page;
  Decoded.Width = width;
  Decoded.Height = height;
  return Decoded.Plane.data();
}
