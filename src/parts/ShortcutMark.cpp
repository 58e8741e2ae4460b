/*
 * Marks a shortcut part's picture. AddShortcutMark takes the given picture, or else the stored
 * one, and frames it in black. It stamps a 22-pixel arrow, made from an 11 × 11 map with each cell
 * doubled, into the bottom-left corner. The picture is then centred on an opaque box filled with
 * the shown board's colour, written raw into the picture stream, and the part's cached images are
 * freed.
 */
#include <array>
#include <cstdint>
#include <memory>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/ExeObjData.h"
#include "storage/ContainerFormat.h"
#include "storage/ImgRawStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// The shortcut arrow, drawn at double size into the bottom-left corner:
// '*' black, '+' grey, ' ' white.
constexpr std::array<const char*, 11> kArrow = {
    "++++++++++*", "+         *", "+   ****  *", "+    ***  *", "+   ****  *", "+  *** *  *",
    "+  **     *", "+  *      *", "+   *     *", "+         *", "***********",
};
constexpr int kArrowSize = 22;

std::uint32_t ArrowColour(char c) {
  if (c == '*') return 0xFF000000u;
  if (c == '+') return 0xFF808080u;
  return 0xFFFFFFFFu;
}

void FrameAndStamp(TImg& image) {
  const std::int32_t w = image.Width;
  const std::int32_t h = image.Height;
  // The frame is one pixel wide. Callers pass only pictures that have pixels, so w and h are at
  // least 1.
  for (std::int32_t x = 0; x < w; ++x) {
    image.Pixels[x] = 0xFF000000u;
    image.Pixels[std::int64_t{h - 1} * w + x] = 0xFF000000u;
  }
  for (std::int32_t y = 0; y < h; ++y) {
    image.Pixels[std::int64_t{y} * w] = 0xFF000000u;
    image.Pixels[std::int64_t{y} * w + w - 1] = 0xFF000000u;
  }
  // Each map cell covers 2 × 2 pixels through row / 2 and col / 2. On a picture shorter or
  // narrower than 22 pixels, only the rows and columns inside it are stamped.
  const std::int32_t top = h - kArrowSize;
  for (std::int32_t row = 0; row < kArrowSize; ++row) {
    const std::int32_t y = top + row;
    if (y < 0 || y >= h) continue;
    for (std::int32_t col = 0; col < kArrowSize && col < w; ++col)
      image.Pixels[std::int64_t{y} * w + col] = ArrowColour(kArrow[row / 2][col / 2]);
  }
}

// The colour of the board the main window shows, opaque; white without one.
std::uint32_t ShownBoardColour() {
  TObj* board = BoardHost().ShownBoard();
  return ContainerFormat::BoardColour(board ? board->GetPFile() : nullptr) | 0xFF000000u;
}

}  // namespace

void TExeObjData::AddShortcutMark(const TImg* image) {
  const TRect box = Box();
  std::unique_ptr<TImg> marked = image ? std::make_unique<TImg>(*image) : LoadImage(box);
  // A picture with no pixels, or a part with no stream, is left unmarked.
  if (!marked->HasPixels() || !PictureStream) return;
  FrameAndStamp(*marked);
  TImg result(box);
  if (!result.HasPixels()) return;
  // Because the result is opaque, transparent parts of the picture show the board colour.
  result.Fill(ShownBoardColour());
  // A picture of another size than the box lies centred on it.
  marked->DrawTo(result, CentredBox(marked->Width, marked->Height), 255);
  PictureStream->Clear();
  WriteRawArea(result, PictureStream.get(), false);
  // The caches are freed after the new pixels are written, so they cannot hold the unmarked
  // picture.
  FreeDrawCache();
  FreeEditImage();
}
