// Fuzz target for telling a JPEG board from a picture: the trailer at the
// file's end and, when there is none, the picture path a file named on the
// command line then takes (it becomes a board's background). The bytes are
// the whole file; the corpus holds boards and pictures to mutate. A file
// without a valid trailer never opens as a board. The file is removed after
// each run.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "BoardFuzzing.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "platform/PosixFile.h"
#include "storage/FileM.h"
#include "storage/JpegLayout.h"
#include "storage/PFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFileM* service = new TFileM(64);
  (void)service;
  static const std::string path = ProgramTempFolder() + "/fuzz-recognise-" + std::to_string(getpid()) + ".jpg";
  if (size > (4u << 20)) return 0;
  const bool trailer = size >= JpegLayout::kRecognitionBytes &&
                       JpegLayout::ParseTrailer(data + size - JpegLayout::kRecognitionBytes).Valid;
  if (!WriteWholeFile(path, std::vector<std::uint8_t>(data, data + size))) return 0;
  if (JpegLayout::CarriesBoard(path) != trailer) std::abort();
  {
    TPFile board(path);
    if (!board.FileName.empty()) {
      if (!trailer) std::abort();
      for (const auto& [name, list] : board.Streams) {
        TVFile stream(&board, name);
        WholeStream(stream);
      }
    }
  }
  if (!trailer) {
    TImg picture(1, 1);
    LoadJpegFileWithMask(picture, path, false);
  }
  unlink(path.c_str());
  return 0;
}
