// What executable parts do with their script's variables: device modes,
// relative targets, the question before a launch and the page actions.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "parts/ExeLauncher.h"
#include "parts/ExeObjData.h"
#include "parts/LaunchHost.h"
#include "platform/Shell.h"
#include "script/ExecDM.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

// The stream is a temporary, so the file is closed and exists once this statement ends.
void Touch(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << "x";
}

// A target starting exactly with "*CaptureImage.sys", in any case, gives the camera mode over any
// device settings. Otherwise a non-blank USB device gives serial, then a non-blank TCP server
// gives the server mode. Blank or whitespace-only values count as absent.
TEST(ExeDeviceMode, ChosenInOrder) {
  struct TCase {
    const char* command;
    const char* usb;
    const char* tcp;
    TExeDeviceMode mode;
  };
  // A leading space before the star defeats the camera match.
  const TCase cases[] = {
      {"", "", "", TExeDeviceMode::Launcher},
      {"a.txt", "", "", TExeDeviceMode::Launcher},
      {"*CaptureImage.sys", "", "", TExeDeviceMode::Camera},
      {"*captureIMAGE.SYS", "COM3:9600", "x", TExeDeviceMode::Camera},
      {" *CaptureImage.sys", "", "", TExeDeviceMode::Launcher},
      {"a.txt", "  COM3  ", "srv", TExeDeviceMode::Serial},
      {"a.txt", "   ", "srv", TExeDeviceMode::TcpServer},
      {"", "", " \t", TExeDeviceMode::Launcher},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DeviceModeOf(c.command, c.usb, c.tcp), c.mode) << c.command << "|" << c.usb << "|" << c.tcp;
}

class RelativeTarget : public ::testing::Test {
 protected:
  // The search runs against the temp folder.
  std::string Resolve(const std::string& target) const { return ResolveRelativeTarget(target, dir.Path); }
  TTempDir dir;
};

TEST_F(RelativeTarget, ShortestExistingTailWins) {
  // Nothing exists yet, so the target comes back as given.
  EXPECT_EQ(Resolve("docs\\pic.png"), "docs\\pic.png");
  Touch(dir.File("docs/pic.png"));
  // a\docs\pic.png tries pic.png, then docs/pic.png.
  EXPECT_EQ(Resolve("a\\docs\\pic.png"), dir.File("docs/pic.png"));
  // The whole target is not one of the tails tried; only "pic.png" is, and it does not exist yet.
  EXPECT_EQ(Resolve("docs\\pic.png"), "docs\\pic.png");
  Touch(dir.File("pic.png"));
  EXPECT_EQ(Resolve("docs\\pic.png"), dir.File("pic.png"));
  // Forward slashes split the tails too, and the shortest existing tail wins.
  EXPECT_EQ(Resolve("a/docs/pic.png"), dir.File("pic.png"));
}

TEST_F(RelativeTarget, WhatIsNeverSearched) {
  Touch(dir.File("pic.png"));
  Touch(dir.File("y.txt"));
  // Absolute Unix paths, drive paths, URLs and single names, with or without a leading backslash,
  // are returned unchanged.
  for (const std::string& target : {std::string("/elsewhere/pic.png"), std::string("C:\\x\\y.txt"),
                                   std::string("http://host/pic.png"), std::string("pic.png"), std::string("\\pic.png")})
    EXPECT_EQ(Resolve(target), target) << target;
}

TEST_F(RelativeTarget, FoldersAndQuestionMarks) {
  std::filesystem::create_directories(dir.File("docs"));
  // An existing folder counts like a file.
  EXPECT_EQ(Resolve("x\\docs"), dir.File("docs"));
  Touch(dir.File("q.png"));
  // A "?" before the first ":" makes the target relative after all; the
  // search walks back from the end and stops at a ":".
  EXPECT_EQ(Resolve("?id=1:a/q.png"), dir.File("q.png"));
  // The ":" at the end stops the backward walk at once.
  EXPECT_EQ(Resolve("a?b/q.png:"), "a?b/q.png:");
  // With no "?" before the first ":", the target stays absolute.
  EXPECT_EQ(Resolve("http://h/x:a/q.png"), "http://h/x:a/q.png");
  EXPECT_EQ(Resolve("s?x/q.png"), dir.File("q.png"));
}

TEST(LaunchQuestionText, LinesHoldSeventyOneCharacters) {
  const std::string path(150, 'p');
  const std::string question = LaunchQuestion(path, "t.txt", "-x");
  // The opening bracket takes the first line's seventy-first place, leaving 70 path characters.
  const std::string first = "【" + path.substr(0, 70) + "\n";
  EXPECT_EQ(question.substr(0, first.size()), first);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = question.find('\n'); at != std::string::npos; at = question.find('\n', start)) {
    lines.push_back(question.substr(start, at - start));
    start = at + 1;
  }
  // Each following line holds 71 path characters.
  EXPECT_EQ(lines[1], path.substr(70, 71));
  // The question ends with the target and argument joined by a space.
  EXPECT_TRUE(question.ends_with("\"t.txt -x\"を開いてよろしいですか？\n")) << question;
  EXPECT_NE(question.find("】(実行部品) からの実行要求です。\n\n\""), std::string::npos);
}

class ExeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The part's board is made the shown one, since a part of any other board opens nothing.
    host.Shown = &board;
    part = new TObj(&board, "Launch", kKindExe, 0);
    data = part->GetTypeData<TExeObjData>();
  }
  // The flag is cleared so no test leaves a run marked in progress.
  void TearDown() override { sim.RunInProgress = false; }

  void Script(const std::string& source, int pages) {
    while (part->PageCount() < pages) part->InsertPage(part->PageCount(), "", -1);
    part->Source = source;
    // Compiling is what takes the device mode from the script's variables.
    compiler.CompilePart(part, true);
  }
  void OnPage(int page) {
    // Both the current page and the page position are set before Run reads them.
    part->CurPage = page;
    part->PagePos = page;
    data->Run();
  }
  // The queue holds two entries per launch: the target, then its argument, which may be empty.
  std::vector<std::string> Queue() const { return fileM.QueuedLaunches(); }

  TFileM fileM{64};
  TProgF compiler;
  TExecDM machine;
  TSimMainF sim;
  TRecordingDesktop desktop;
  TRecordingBoardHost host;
  TObj board{nullptr, "r", kKindControl, 0};
  TObj* part = nullptr;
  TExeObjData* data = nullptr;
  TTempDir dir;
};

TEST_F(ExeRun, ScriptSetsTheDeviceMode) {
  Script("_TCPServer$ = \"srv\";", 1);
  EXPECT_EQ(data->Mode(), TExeDeviceMode::TcpServer);
  Script("_CommandLine$ = \"*capTureImage.sys\"; _USBDevice$ = \"COM3\";", 1);
  EXPECT_EQ(data->Mode(), TExeDeviceMode::Camera);
  // The camera wins over the USB device, and the display mode becomes 1.
  EXPECT_EQ(data->DisplayMode, 1);
}

TEST_F(ExeRun, PreparingTheRunTakesTheModeFromTheScript) {
  Script("_TCPServer$ = \"srv\";", 1);
  // A mode out of step with the script, as a board stored by another
  // version or a part changed behind the compiler's back would leave it.
  data->DeviceMode = static_cast<std::int32_t>(TExeDeviceMode::Launcher);
  // Resetting the part tree takes the mode from the script again.
  sim.ResetPartTree(&board);
  EXPECT_EQ(data->Mode(), TExeDeviceMode::TcpServer);
}

TEST_F(ExeRun, TwoPageLauncherOpensOnReturningToItsFirstPage) {
  Script("_CommandLine$ = \"/nowhere/t.txt\"; _CommandArg$ = \"-a\";", 2);
  sim.RunInProgress = true;
  OnPage(1);
  EXPECT_TRUE(desktop.boxes().empty());
  // The answer is pressed ahead of the question it is to answer.
  desktop.Press("はい(&Y)");
  // Reaching page 1 asks nothing; coming back to page 0 asks once and queues the launch.
  OnPage(0);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text,
            "【Launch】(実行部品) からの実行要求です。\n\n\"/nowhere/t.txt -a\"を開いてよろしいですか？\n");
  EXPECT_EQ(Queue(), (std::vector<std::string>{"/nowhere/t.txt", "-a"}));
}

TEST_F(ExeRun, TcpServerPartStillOpensItsTarget) {
  Script("_CommandLine$ = \"/nowhere/t.txt\"; _TCPServer$ = \"srv\";", 1);
  sim.RunInProgress = true;
  desktop.Press("はい(&Y)");
  OnPage(0);
  // One launch, as a target and argument pair.
  EXPECT_EQ(Queue().size(), 2u);
}

TEST_F(ExeRun, OnePageLauncherOpensOnlyWhileRunning) {
  Script("_CommandLine$ = \"/nowhere/t.txt\";", 1);
  part->ChangeFlags = 0;
  OnPage(0);
  EXPECT_TRUE(desktop.boxes().empty());
  // Outside a run, the part is not even marked as changed.
  EXPECT_EQ(part->ChangeFlags, 0);
  sim.RunInProgress = true;
  desktop.Press("いいえ(&N)");
  OnPage(0);
  EXPECT_EQ(desktop.boxes().size(), 1u);
  EXPECT_TRUE(Queue().empty());
  // Answering no queues nothing but still marks the whole part as changed.
  EXPECT_EQ(part->ChangeFlags & kChangedAll, kChangedAll);
}

TEST_F(ExeRun, StarAndBlankTargetsOpenNothing) {
  sim.RunInProgress = true;
  for (const char* source : {"_CommandLine$ = \"*x\";", "_CommandLine$ = \"   \";", ""}) {
    Script(source, 1);
    OnPage(0);
  }
  EXPECT_TRUE(desktop.boxes().empty());
  EXPECT_TRUE(Queue().empty());
}

TEST_F(ExeRun, YesToAllHoldsForTheRun) {
  Script("_CommandLine$ = \"/nowhere/a.txt\";", 1);
  sim.StartRun(&board);
  ASSERT_TRUE(RunInProgress());
  desktop.Press("すべてはい(&A)");
  OnPage(0);
  Script("_CommandLine$ = \"/nowhere/b.txt\";", 1);
  OnPage(0);
  // Under yes to all, the second launch is not asked about.
  EXPECT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(Queue(), (std::vector<std::string>{"/nowhere/a.txt", "", "/nowhere/b.txt", ""}));
  sim.StopRun(true, true);
  // A new run forgets yes to all: c.txt asks again, no answer is pressed, and the queue stays at
  // four entries.
  sim.StartRun(&board);
  Script("_CommandLine$ = \"/nowhere/c.txt\";", 1);
  OnPage(0);
  EXPECT_EQ(desktop.boxes().size(), 2u);
  EXPECT_EQ(Queue().size(), 4u);
  sim.StopRun(true, true);
}

class TCountingShell final : public TShell {
 public:
  // Records each opened file and reports success without running it.
  TShellResult Open(const std::string& file, const std::string&) override {
    Opened.push_back(file);
    return TShellResult::Opened;
  }
  std::vector<std::string> Opened;
};

TEST_F(ExeRun, AProgramIsAskedAboutOncePerLaunch) {
  TCountingShell shell;
  InstallShell(&shell);
  const std::string program = dir.File("tool.sh");
  std::ofstream(program) << "#!/bin/sh\nexit 0\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  Script("_CommandLine$ = \"" + program + "\";", 1);
  sim.RunInProgress = true;
  // Yes, then yes to all: each launch gets the part's question and no other.
  for (const char* answer : {"はい(&Y)", "すべてはい(&A)"}) {
    desktop.Press(answer);
    OnPage(0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The launch is carried out on the file manager's timer, so the loop pumps it until no work is
    // pending, giving up after 20 seconds.
    while (fileM.TimerWorkPending() && std::chrono::steady_clock::now() < deadline) {
      fileM.FileTimerTimer();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(fileM.TimerWorkPending());
  }
  EXPECT_EQ(desktop.boxes().size(), 2u);
  EXPECT_EQ(shell.Opened, (std::vector<std::string>{program, program}));
  // Under yes to all the next launch is not asked about at all.
  OnPage(0);
  EXPECT_EQ(desktop.boxes().size(), 2u);
  // The test's own shell is removed before it goes out of scope.
  InstallShell(nullptr);
}

TEST_F(ExeRun, PartOfAnotherBoardOpensNothing) {
  Script("_CommandLine$ = \"/nowhere/a.txt\";", 1);
  // With no board shown, not even the question appears.
  host.Shown = nullptr;
  sim.RunInProgress = true;
  OnPage(0);
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(ExeRun, RelativeTargetResolvedAgainstTheBoardFolder) {
  Touch(dir.File("pic.png"));
  // Relative targets are searched from the board file's folder.
  board.GetPFile()->FileName = dir.File("board.jpeg");
  // The script string holds docs\pic.png, whose tail pic.png exists.
  Script("_CommandLine$ = \"docs\\\\pic.png\";", 1);
  sim.RunInProgress = true;
  desktop.Press("はい(&Y)");
  OnPage(0);
  EXPECT_EQ(Queue(), (std::vector<std::string>{dir.File("pic.png"), ""}));
}

class TListHost : public TLaunchHost {
 public:
  bool ListBoardMode() const override { return true; }
  // Records each list-board open as the part's name and the target.
  void OpenListTarget(TObj* part, const std::string& target) override { Opened.push_back(part->Name + " " + target); }
  std::vector<std::string> Opened;
};

TEST_F(ExeRun, ListBoardOpensBoardsItself) {
  TListHost list;
  SetLaunchHost(&list);
  sim.RunInProgress = true;
  // In list-board mode, "?" and a .JPEG target go to the host without a question.
  for (const char* source : {"_CommandLine$ = \"?\";", "_CommandLine$ = \"/b/x.JPEG\";"}) {
    Script(source, 1);
    OnPage(0);
  }
  // Anything else is launched as anywhere.
  Script("_CommandLine$ = \"/b/x.txt\";", 1);
  desktop.Press("はい(&Y)");
  OnPage(0);
  // The host is cleared before the checks, so a failing check cannot leave it installed.
  SetLaunchHost(nullptr);
  EXPECT_EQ(list.Opened, (std::vector<std::string>{"Launch ?", "Launch /b/x.JPEG"}));
  EXPECT_EQ(desktop.boxes().size(), 1u);
}

TEST_F(ExeRun, LauncherFromAFileOpensIt) {
  const std::string path = dir.File("notes.txt");
  Touch(path);
  CreateExePartForFile(*data, path, "");
  compiler.CompilePart(part, true);
  sim.RunInProgress = true;
  desktop.Press("はい(&Y)");
  // The generated launcher has two pages, so opening needs page 1 and then page 0.
  OnPage(1);
  OnPage(0);
  EXPECT_EQ(Queue(), (std::vector<std::string>{path, ""}));
}

}  // namespace
