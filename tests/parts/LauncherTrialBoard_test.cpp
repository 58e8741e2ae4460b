// A board with a launcher for a text file beside it keeps the launcher
// through saving and reopening: two pages, the second "OPEN", a click plays
// them, the script names the file. It is the board tried by hand in the
// program: with TARMOLA_LAUNCHER_TRIAL_BOARD set, it is also saved at that
// path, with its text file notes.txt in the same folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ExeLauncher.h"
#include "parts/ExeObjData.h"
#include "script/ExecDM.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

// The desktop's icon for a text file: a sheet with lines of text on a
// transparent ground.
std::unique_ptr<TImg> SheetIcon() {
  auto icon = std::make_unique<TImg>(32, 32);
  icon->Fill(0);
  for (int y = 2; y < 30; ++y)
    for (int x = 6; x < 26; ++x) {
      const bool edge = y == 2 || y == 29 || x == 6 || x == 25;
      const bool line = y >= 8 && y <= 24 && y % 4 == 0 && x >= 9 && x <= 22;
      icon->Pixels[y * 32 + x] = edge ? 0xFF404040u : line ? 0xFF3060C0u : 0xFFFFFFFFu;
    }
  return icon;
}

std::unique_ptr<TObj> TrialBoard(TRecordingDesktop& desktop, const std::string& target) {
  std::ofstream(target) << "notes of the lesson\n";
  desktop.fileIcon = SheetIcon();
  auto board = std::make_unique<TObj>(nullptr, "board", kKindImage, -1);
  board->Width = 800;
  board->Height = 600;
  TObj* part = new TObj(board.get(), "Launch", kKindExe, 0);
  CreateExePartForFile(*part->GetTypeData<TExeObjData>(), target, "");
  // Compiled and run once, as the program does with a new launcher: the
  // target is then the variable's stored value.
  TProgF().CompileTree(board.get(), true);
  return board;
}

TEST(LauncherTrialBoard, KeepsItsLauncherThroughSaving) {
  TRecordingDesktop desktop;
  TFileM fileM{64};
  TExecDM exec;
  TTempDir dir;
  const std::string target = dir.File("notes.txt");
  const std::string path = dir.File("trial.tmr");
  ASSERT_EQ(TrialBoard(desktop, target)->SaveBoard(path, false, -1), 0);

  std::unique_ptr<TObj> board = TObj::OpenBoard(path);
  ASSERT_TRUE(board);
  TObj* part = board->FindChild("Launch");
  ASSERT_TRUE(part);
  ASSERT_EQ(part->PageCount(), 2);
  EXPECT_EQ(part->GetPageName(1), "OPEN");
  EXPECT_EQ(part->MouseModes, 3);
  EXPECT_EQ(part->GetPageTime(0), -1);
  EXPECT_EQ(part->GetPageTime(1), 200);
  EXPECT_NE(part->Source.find("_CommandLine$ = \"" + target + "\";"), std::string::npos) << part->Source;
  EXPECT_NE(part->Source.find("@R=(@P<1)?255:128;"), std::string::npos) << part->Source;
  ASSERT_TRUE(part->FindChild("Label"));
  EXPECT_EQ(part->GetVariableText("_CommandLine$"), target);
  TProgF().CompileTree(board.get(), false);
  EXPECT_EQ(part->GetVariableText("_CommandLine$"), target) << "compiled again";
  // The icon, doubled, is the part's picture: a sheet's corner pixel.
  const std::unique_ptr<TImg> picture = part->GetTypeData<TExeObjData>()->LoadImage(TRect{0, 0, 64, 64});
  ASSERT_TRUE(picture && picture->HasPixels());
  EXPECT_EQ(picture->Pixels[4 * 64 + 12], 0xFF404040u);

  if (const char* trial = std::getenv("TARMOLA_LAUNCHER_TRIAL_BOARD")) {
    const std::string folder = std::filesystem::path(trial).parent_path().string();
    ASSERT_EQ(TrialBoard(desktop, (folder.empty() ? "." : folder) + "/notes.txt")->SaveBoard(trial, false, -1), 0);
  }
}

}  // namespace
