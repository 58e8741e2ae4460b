// Compact image streams from a board: the in-memory decoder, and the stream
// loader with its fallbacks (older form, raw pixels) and rewrite.
#include <cstddef>
#include <cstdint>

#include "core/Img.h"
#include "storage/FileM.h"
#include "storage/ImgStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM* files = new TFileM;
  static TPFile* board = new TPFile("");
  (void)files;
  if (size > (1 << 20)) return 0;
  TImg decoded(13, 7);
  DecodeCompressed(decoded, data, size);

  TVFile stream(board, "P!0");
  stream.Clear();
  stream.Write(data, static_cast<int32_t>(size));
  TImg loaded(7, 13);
  LoadCompressed(loaded, &stream);
  TImg any(1, 2);
  LoadStreamAnyForm(any, &stream);
  return 0;
}
