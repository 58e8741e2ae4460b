// The saver of the kill harness (kill_saver runs it; the driver runs it in a
// process it forks, which spares a program start per kill): opens a board, makes the edits of a seed,
// says "ready" and saves the board as its kind is saved, then says how the
// save went ("saved RESULT BOXES MICROSECONDS REFUSED": the boxes counted
// since it started, how long the save took, and 1 when the temp file
// refuses its pages). It
// then follows the driver's orders, one a line, until its input ends:
//   retry          save again (after the driver made room)
//   edit SEED      make the edits of another seed and save
//   tick           one tick of the file service (which tells of a temp
//                  file that refused its pages), then "ticked BOXES"
// Usage: kill_saver KIND BOARD SEED SIZE_MB PAGE_LIMIT [FILE_SIZE_LIMIT]
// A file-size limit (bytes) stands in for a full disk where no small file
// system can be made; "retry" lifts it.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "killsave/KillBoard.h"
#include "platform/Desktop.h"
#include "storage/FileM.h"
#include "storage/PFile.h"

namespace {

// Counts the boxes and writes their texts to the error output.
class TCountingDesktop : public TNullDesktop {
 public:
  int RunMessageBox(const TMessageBoxRequest& box) override {
    ++Boxes;
    std::string text = box.text;
    for (char& c : text)
      if (c == '\r') c = '|';
    std::fprintf(stderr, "box: %s\n", text.c_str());
    return TNullDesktop::RunMessageBox(box);
  }
  int Boxes = 0;
};

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int KillBoard::SaverMain(int argc, char** argv) {
  using namespace KillBoard;
  if (argc < 6) {
    std::fprintf(stderr, "usage: kill_saver KIND BOARD SEED SIZE_MB PAGE_LIMIT [FILE_SIZE_LIMIT]\n");
    return 2;
  }
  TKind kind;
  if (!KindFromName(argv[1], kind)) return 2;
  const std::string path = argv[2];
  const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
  const int sizeMb = std::atoi(argv[4]);
  const int pages = std::atoi(argv[5]);
  TCountingDesktop desktop;
  InstallDesktop(&desktop);
  TFileM fileM(pages);
  if (argc > 6) {
    const rlimit limit{static_cast<rlim_t>(std::strtoull(argv[6], nullptr, 10)), RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
  }

  int result = 0;
  {
    // Opened as the program opens boards: the file service knows it.
    std::unique_ptr<TPFile> opened = fileM.OpenPFile(path);
    TPFile& board = *opened;
    if (board.FileName.empty()) {
      Say("unopened");
      InstallDesktop(nullptr);
      return 3;
    }
    auto editAndSave = [&](std::uint32_t editSeed) {
      ApplyEdits(board, PlanEdits(SizesOf(board), editSeed, sizeMb));
      Say("ready");
      const auto started = std::chrono::steady_clock::now();
      result = Save(kind, board, path);
      const auto took = std::chrono::steady_clock::now() - started;
      const bool refused = fileM.WriteError(board.TempHandle) != 0;
      Say("saved " + std::to_string(result) + " " + std::to_string(desktop.Boxes) + " " +
          std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(took).count()) + " " +
          (refused ? "1" : "0"));
    };
    editAndSave(seed);
    for (std::string order; std::getline(std::cin, order);) {
      if (order == "retry") {
        const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &none);
        result = Save(kind, board, path);
        Say("saved " + std::to_string(result) + " " + std::to_string(desktop.Boxes));
      } else if (order.rfind("edit ", 0) == 0) {
        editAndSave(static_cast<std::uint32_t>(std::strtoul(order.c_str() + 5, nullptr, 10)));
      } else if (order == "tick") {
        fileM.FileTimerTimer();
        Say("ticked " + std::to_string(desktop.Boxes));
      }
    }
  }
  InstallDesktop(nullptr);
  return result == 0 ? 0 : 1;
}
