// Fuzz target for a page's drawing as the engine caches it: the first four
// bytes give a board size (two 16-bit words, taken modulo 300, plus 1), the
// rest is the page's stream "DrawData.0". The page is loaded for that board,
// resampled to the board size, to twice it and back, written and read again;
// every plane must keep its spare rows and changed plane clear, and the
// written plane must read back as it was.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ProgramStart.h"
#include "board/TmDrawDataCache.h"
#include "model/Obj.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

namespace {

void CheckClearBeyondPlane(TTmDrawDataCache& entry) {
  if (!entry.HasPlane()) return;
  const std::uint8_t* block = entry.ColourPlane();
  const std::int64_t end = 2 * entry.ChangedOffset() + 4;
  for (std::int64_t i = entry.PixelCount(); i < end; ++i)
    if (block[i] != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFileM* service = new TFileM(64);
  static TObj* board = new TObj(nullptr, "Board", kKindImage, -1);
  (void)service;
  if (size < 4) return 0;
  board->Width = 1 + (data[0] | data[1] << 8) % 300;
  board->Height = 1 + (data[2] | data[3] << 8) % 300;
  // Planes of valid size above 4 megapixels only cost time here.
  if (size >= 12) {
    const std::int64_t w = static_cast<std::int32_t>(data[4] | data[5] << 8 | data[6] << 16 | std::uint32_t(data[7]) << 24);
    const std::int64_t h = static_cast<std::int32_t>(data[8] | data[9] << 8 | data[10] << 16 | std::uint32_t(data[11]) << 24);
    if (IsDrawPlaneSize(w, h) && w * h > (1 << 22)) return 0;
  }
  {
    TVFile stream(board->GetPFile(), "DrawData.0");
    stream.Clear();
    stream.Write(data + 4, static_cast<std::int32_t>(size - 4));
  }
  TTmDrawDataCache entry(board, 0);
  entry.Load(board->Width, board->Height);
  if (!entry.HasPlane() || !IsDrawPlaneSize(entry.Width, entry.Height)) std::abort();
  CheckClearBeyondPlane(entry);
  for (auto [w, h] : {std::pair{board->Width, board->Height}, {2 * board->Width, 2 * board->Height},
                      {board->Width, board->Height}}) {
    entry.Resize(w, h);
    if (entry.Width != w || entry.Height != h) std::abort();
    CheckClearBeyondPlane(entry);
  }

  std::vector<std::uint8_t> plane(entry.ColourPlane(), entry.ColourPlane() + entry.PixelCount());
  bool anyDrawn = false;
  for (std::uint8_t& p : plane) {
    if (p < 64) p = 0;
    anyDrawn |= p != 0;
  }
  entry.Save();
  TTmDrawDataCache again(board, 0);
  again.Load(3, 2);
  const std::vector<std::uint8_t> read(again.ColourPlane(), again.ColourPlane() + again.PixelCount());
  if (anyDrawn ? read != plane : (again.Width != 3 || again.Height != 2)) std::abort();
  return 0;
}
