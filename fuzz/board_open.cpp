// A board file opened as the program opens the file named on its command
// line: the command line is read, the start-up opens the file (or refuses it,
// saying why, and starts a new board), attaches the engine and draws the
// board. The first byte chooses the file. Below 0x80 it is a native board
// built here whose data version the byte chooses (and with it the reader of
// the part-record tree and the conversions of older boards), the rest being
// the stream "/". From 0x80 on the rest is the whole file, named by the byte
// as a native board (".bhn"), a JPEG board (".jpeg") or a program without
// extension (a self-running program when it carries a board). Whatever the
// bytes, a board runs afterwards; a board that opened from the file writes as
// a current tree that reads back to its last byte; and the file is never
// written.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BoardFuzzing.h"
#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "app/StartUp.h"
#include "model/Obj.h"
#include "platform/PosixFile.h"
#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

namespace {

constexpr int kVersions[] = {150, 400, 501, 502, 540, 555, 600, 969, 970, 1000};
constexpr const char* kWholeFileNames[] = {"board.bhn", "board.jpeg", "lesson"};

std::vector<std::uint8_t> BoardImage(int version, const std::uint8_t* tree, std::size_t size) {
  using namespace ContainerFormat;
  std::vector<std::uint8_t> image(TPFile::kHeaderSize, 0);
  InitHeader(image.data());
  char tag[kTagSize + 1];
  std::snprintf(tag, sizeof tag, "Brisolune 02%04d", version);
  std::copy(tag, tag + kTagSize, image.begin() + kTagOffset);
  image.insert(image.end(), tree, tree + size);
  std::vector<std::uint8_t> directory;
  AppendI32(directory, 1);
  AppendI32(directory, 1);
  directory.push_back('/');
  AppendI32(directory, 8);
  AppendI32(directory, TPFile::kHeaderSize);
  AppendI32(directory, static_cast<std::int32_t>(size));
  PutI32(image.data() + kDirOffsetField, static_cast<std::int32_t>(image.size()));
  PutI32(image.data() + kDirSizeField, static_cast<std::int32_t>(directory.size()));
  image.insert(image.end(), directory.begin(), directory.end());
  return image;
}

// A home of its own for the program's folders and settings, gone at exit.
// The name outlives every static, so that the exit handler can still read it.
const std::string& FuzzHome() {
  static const std::string* const home = [] {
    auto* path = new std::string(ProgramTempFolder() + "/fuzz_board_open_" + std::to_string(getpid()));
    std::filesystem::create_directories(*path);
    setenv("HOME", path->c_str(), 1);
    setenv("XDG_CONFIG_HOME", (*path + "/config").c_str(), 1);
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(FuzzHome(), error);
    });
    return path;
  }();
  return *home;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const std::string& home = FuzzHome();
  const bool whole = data[0] & 0x80;
  const std::string path =
      home + "/" + (whole ? kWholeFileNames[data[0] % std::size(kWholeFileNames)] : "fuzzed.bhn");
  const std::vector<std::uint8_t> bytes = whole ? std::vector<std::uint8_t>(data + 1, data + size)
                                                : BoardImage(kVersions[data[0] % std::size(kVersions)], data + 1, size - 1);
  if (!WriteWholeFile(path, bytes)) return 0;
  {
    TGlobalModules modules(home + "/tarmola", "\"" + path + "\"");
    TMainForRunF& form = *MainForRunF;
    for (int tick = 0; tick < 3; ++tick) form.StartUp().StartTimerTimer();
    if (!form.BoardRoot() || form.PaintState() != 0) std::abort();
    form.ProcessPending();
    if (form.DocumentPath() == path) {
      TVFile out(FileM->ScratchFile(), "*out");
      out.Clear();
      out.WriteInt(form.BoardRoot()->NumberObjects(0));
      form.BoardRoot()->WriteTree(out);
      std::unique_ptr<TObj> again = TObj::CreateBlank();
      if (!again->ReadWholeTree(out) || out.Position != out.Size()) std::abort();
    }
  }
  if (ReadWholeFile(path) != bytes) std::abort();
  unlink(path.c_str());
  return 0;
}
