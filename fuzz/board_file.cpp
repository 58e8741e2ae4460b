// A whole fuzzed file opened as the program opens the file named on its
// command line, through the same start-up: the first byte chooses the form
// the name gives it (a native board, a JPEG board or a self-running
// program, which is known by its content), the rest are the file's bytes.
// A board that opens is attached to the engine, which the start-up does,
// and its first page is drawn. The corpus holds boards of each form to
// mutate. Nothing stays behind: the file and whatever the start-up wrote
// into its home folder are removed after each run.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BoardFuzzing.h"
#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "platform/Desktop.h"

namespace {

namespace fs = std::filesystem;

// A home of its own, so that the settings the start-up reads and writes are
// its own; it goes when the fuzzer ends.
struct THome {
  std::string Path;
  THome() {
    char pattern[] = "/tmp/fuzz-board-file-XXXXXX";
    Path = mkdtemp(pattern) ? pattern : "/tmp";
    setenv("HOME", Path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Path + "/config").c_str(), 1);
  }
  ~THome() {
    std::error_code ignored;
    if (Path != "/tmp") fs::remove_all(Path, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static THome home;
  static TNullDesktop desktop;
  static const bool installed = (InstallDesktop(&desktop), true);
  (void)installed;
  if (size < 1 || size > (1u << 20)) return 0;
  static const char* const kNames[] = {"board.tmr", "board.jpg", "board"};
  const std::string path = home.Path + "/" + kNames[data[0] % 3];
  if (!WriteWholeFile(path, std::vector<std::uint8_t>(data + 1, data + size))) return 0;
  {
    TGlobalModules modules(home.Path + "/tarmola-run", path);
    for (int tick = 0; tick < 3; ++tick) MainForRunF->StartTimerTimer();
    if (TObj* board = MainForRunF->BoardRoot.get()) {
      // At most 256 pixels a side: the page, not the memory, is under test.
      const double longer = std::max<double>({1.0, static_cast<double>(board->Width), static_cast<double>(board->Height)});
      const double f = std::min(1.0, 256 / longer);
      TImg page(std::max(1, static_cast<int>(board->Width * f)), std::max(1, static_cast<int>(board->Height * f)));
      if (page.HasPixels()) board->Draw(board, page, 0, f, f);
    }
  }
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(home.Path, ignored)) fs::remove_all(entry.path(), ignored);
  return 0;
}
