// Fuzz target for the reader of JPEG boards of data version 5.71: the bytes
// are the container part of the file (from offset 65,536 on: header,
// directory and data at file offsets), behind a picture area of zeros and in
// front of a trailer. The board opened is read, changed and saved in place.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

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
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  bool written = write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size());
  close(fd);
  if (!written) return 0;
  {
    TPFile board(path);
    std::vector<std::string> names;
    for (const auto& [name, list] : board.Streams) names.push_back(name);
    std::vector<std::uint8_t> bytes;
    for (const std::string& name : names) {
      TVFile stream(&board, name);
      bytes.resize(static_cast<std::size_t>(stream.Size()));
      stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
      stream.Seek(static_cast<std::int32_t>(bytes.size() / 2));
      stream.Write("x", 1);
    }
    if (!board.FileName.empty()) board.SaveJpeg571InPlace(nullptr);
  }
  // What was saved must open again.
  TPFile again(path);
  unlink(path.c_str());
  return 0;
}
