// Fuzz target for the reader of JPEG boards of data version 5.71: the bytes
// are the container part of the file (from offset 65,536 on: header,
// directory and data at file offsets), behind a picture area of zeros and in
// front of a trailer. The board opened is read, changed and saved in place.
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
  static const std::string path = ProgramTempFolder() + "/fuzz571-" + std::to_string(getpid()) + ".jpg";
  std::vector<std::uint8_t> file(65536, 0);
  file.insert(file.end(), data, data + size);
  const std::vector<std::uint8_t> trailer = JpegLayout::MakeTrailer(JpegLayout::kText571, 1);
  file.insert(file.end(), trailer.begin(), trailer.end());
  if (!WriteWholeFile(path, file)) return 0;
  {
    TPFile board(path);
    ReadAndChangeEveryStream(board);
    if (!board.FileName.empty()) board.SaveJpeg571InPlace(nullptr);
  }
  // What was saved must open again.
  TPFile again(path);
  unlink(path.c_str());
  return 0;
}
