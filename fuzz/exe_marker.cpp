// Fuzz target for self-running programs: where the program's own bytes end
// by its ELF header, the search for the marker behind the program, the 24
// bytes after it, and the container that starts at an
// offset behind them. The first byte chooses whether the bytes are taken as
// they are, or put behind a stand-in program and a marker (so that the
// container reader is reached); the board opened is read whole. The file
// is removed after each run.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BoardFuzzing.h"
#include "platform/PosixFile.h"
#include "storage/ExeLayout.h"
#include "storage/FileM.h"
#include "storage/PFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFileM* service = new TFileM(64);
  (void)service;
  static const std::string path = ProgramTempFolder() + "/fuzz-exe-" + std::to_string(getpid());
  if (size < 1 || size > (1u << 20)) return 0;
  std::vector<std::uint8_t> file;
  if (data[0] & 1) {
    // A program, padded as the writer pads it, then the marker block: its
    // text, zeros to 40 bytes, and the fuzzed bytes from the state on.
    file.assign(4, 0);
    std::memcpy(file.data(), "\x7f" "ELF", 4);
    file.resize(16384 - 64 + (data[0] >> 1) % 128, 0x90);
    const std::string marker = ExeMarkerText();
    file.insert(file.end(), marker.begin(), marker.end());
    file.resize(file.size() + kExeMarkerTextField - marker.size(), 0);
  }
  file.insert(file.end(), data + 1, data + size);
  if (!WriteWholeFile(path, file)) return 0;

  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    const long long fileSize = FileSizeOf(fd);
    const long long end = ElfImageEnd(fd, fileSize);
    if (end < 0 || end > fileSize) std::abort();
    if (FindExeMarker(fd, fileSize, end) >= fileSize) std::abort();
    const long long marker = FindExeMarker(fd, fileSize);
    if (marker >= fileSize) std::abort();
    if (marker >= 0) {
      std::array<std::uint8_t, 24> state{};
      ReadExeState(fd, marker, state);
    }
    close(fd);
  }
  (void)CarriesAppendedBoard(path);
  {
    TPFile board(path);
    if (board.IsExe && !board.FileName.empty() && !board.OpenedReadOnly) std::abort();  // never written
    for (const auto& [name, list] : board.Streams) {
      TVFile stream(&board, name);
      WholeStream(stream);
    }
  }
  unlink(path.c_str());
  return 0;
}
