// Fuzz target for the reader of JPEG boards of data version 5.70: the bytes
// are the segments behind a two-byte picture, in front of the trailer. The
// converted board is read and changed.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BoardFuzzing.h"
#include "platform/PosixFile.h"
#include "storage/FileM.h"
#include "storage/JpegLayout.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFileM* service = new TFileM(64);
  (void)service;
  static const std::string path = ProgramTempFolder() + "/fuzz570-" + std::to_string(getpid()) + ".jpeg";
  std::vector<std::uint8_t> file = {0xFF, 0xD8};
  file.insert(file.end(), data, data + size);
  const std::vector<std::uint8_t> trailer = JpegLayout::MakeTrailer(JpegLayout::kText570, 2);
  file.insert(file.end(), trailer.begin(), trailer.end());
  if (!WriteWholeFile(path, file)) return 0;
  TPFile board(path);
  unlink(path.c_str());
  ReadAndChangeEveryStream(board);
  return 0;
}
