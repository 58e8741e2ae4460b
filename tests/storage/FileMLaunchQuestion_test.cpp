// Launches that would start a program ask first; documents, folders,
// addresses and our own program do not.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/PosixFile.h"
#include "platform/Shell.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "support/RecordingShell.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace {

// Each test gets a fresh temporary folder, a desktop that records question boxes and gives the
// answers primed with Press, a recording shell and its own file service.
class LaunchQuestion : public testing::Test {
 protected:
  // Launches reach the recording shell, so a started program is only noted in Shell.Calls.
  void SetUp() override { InstallShell(&Shell); }
  // TearDown runs before the fixture's members, the shell among them, are destroyed, so the shell
  // is uninstalled while it still exists.
  void TearDown() override { InstallShell(nullptr); }
  // Ticks until the queue is worked off (a launch runs on its own thread).
  void Drain() {
    // The check comes before the tick, so an empty queue ends the wait at once; otherwise each
    // FileTimerTimer tick lets the queued launch move on.
    EXPECT_TRUE(WaitUntil([&] {
      if (!Files.TimerWorkPending()) return true;
      Files.FileTimerTimer();
      return false;
    }));
  }
  std::string Program(const std::string& name) {
    const std::string path = Dir.File(name);
    // The #! line and the owner-execute bit from chmod 0700 make the file a real program, the kind
    // that must ask.
    std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    chmod(path.c_str(), 0700);
    return path;
  }
  TTempDir Dir;
  TRecordingDesktop Desktop;
  TRecordingShell Shell;
  TFileM Files;
};

TEST_F(LaunchQuestion, AProgramStartsOnlyAfterYes) {
  const std::string program = Program("run.sh");
  // The answer is set before queueing because the question comes up while Drain ticks; this first
  // answer refuses.
  Desktop.Press("いいえ(&N)");
  Files.QueueFileLaunch(program, "-a b");
  Drain();
  EXPECT_TRUE(Shell.Calls.empty());
  ASSERT_EQ(Desktop.boxes().size(), 1u);
  EXPECT_NE(Desktop.boxes()[0].text.find(program), std::string::npos);
  EXPECT_NE(Desktop.boxes()[0].text.find("-a b"), std::string::npos);

  // With the accepting answer the same launch reaches the shell once, with its arguments
  // unchanged.
  Desktop.Press("はい(&Y)");
  Files.QueueFileLaunch(program, "-a b");
  Drain();
  ASSERT_EQ(Shell.Calls.size(), 1u);
  EXPECT_EQ(Shell.Calls[0], std::make_pair(program, std::string("-a b")));
}

TEST_F(LaunchQuestion, ADesktopLauncherAsksToo) {
  // The mixed-case .Desktop suffix still counts as a launcher; its content is a minimal entry that
  // would run a command.
  const std::string launcher = Dir.File("tool.Desktop");
  std::ofstream(launcher) << "[Desktop Entry]\nExec=true\n";
  Desktop.Press("いいえ(&N)");
  Files.QueueFileLaunch(launcher, "");
  Drain();
  EXPECT_TRUE(Shell.Calls.empty());
  EXPECT_EQ(Desktop.boxes().size(), 1u);
}

TEST_F(LaunchQuestion, DocumentsFoldersAddressesAndOurProgramDoNotAsk) {
  const std::string document = Dir.File("notes.txt");
  std::ofstream(document) << "text";
  chmod(document.c_str(), 0700);  // executable, but no program
  // Each launch is drained before the next is queued; ProgramFilePath() gives our own program's
  // path.
  for (const std::string& file : {document, Dir.Path, std::string("https://example.org/"), ProgramFilePath()}) {
    Files.QueueFileLaunch(file, "");
    Drain();
  }
  // All four went straight to the shell without a single box.
  EXPECT_EQ(Shell.Calls.size(), 4u);
  EXPECT_TRUE(Desktop.boxes().empty());
}

}  // namespace
