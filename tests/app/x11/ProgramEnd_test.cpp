// The program ends when its last board window is gone: the real program,
// run as a process on the X server the test program starts, closed as the
// window manager closes it.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/SessionTest.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"
#include "support/WaitUntil.h"
#include "support/x11/CloseRequest.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Ending runs the sanitizers' checks of a large process; a loaded machine
// may need a while.
constexpr std::chrono::seconds kEndDeadline{60};
// The status a sanitized program ends with when a sanitizer reports an
// error (a crash among them), told apart from the program's own.
constexpr int kSanitizerExit = 86;

// The program with its own home and runtime folder, so that it meets no
// other instance and no settings of the machine.
class TProgram {
 public:
  // On the test's X server, or on the display given.
  TProgram(const TTempDir& home, const std::vector<std::string>& arguments, const std::string& display = {}) {
    std::vector<std::string> env = {"HOME=" + home.Path, "XDG_CONFIG_HOME=" + home.Path + "/config",
                                    "XDG_RUNTIME_DIR=" + home.Path + "/run",
                                    "ASAN_OPTIONS=detect_leaks=0:exitcode=" + std::to_string(kSanitizerExit)};
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    fs::create_directories(home.Path + "/run");
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (name != "HOME" && name != "XDG_CONFIG_HOME" && name != "XDG_RUNTIME_DIR" && name != "ASAN_OPTIONS" &&
          (display.empty() || name != "DISPLAY"))
        env.push_back(entry);
    }
    std::vector<std::string> argv = {TARMOLA_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args, envp;
    for (std::string& a : argv) args.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    args.push_back(nullptr);
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, TARMOLA_PROGRAM, nullptr, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
  }
  ~TProgram() {
    if (pid_ <= 0 || ended_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  bool Running() const { return pid_ > 0; }

  // True once the process has ended, within the deadline.
  bool Ends() {
    ended_ = WaitUntil([&] { return waitpid(pid_, &status_, WNOHANG) == pid_; }, kEndDeadline);
    return ended_;
  }
  // How it ended, as waitpid tells it.
  int Status() const { return status_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// The shown window whose title matches the pattern, once it is there; 0
// when none came. On the test's X server, or on the display given.
std::uint32_t ShownWindow(const std::string& titlePattern, const std::string& display = {}) {
  const std::string on = display.empty() ? "" : "DISPLAY=" + display + " ";
  std::uint32_t window = 0;
  WaitUntil(
      [&] {
        const std::string found =
            Output(on + "xdotool search --onlyvisible --name '" + titlePattern + "' 2>/dev/null");
        window = found.empty() ? 0 : static_cast<std::uint32_t>(std::strtoul(found.c_str(), nullptr, 10));
        return window != 0;
      },
      std::chrono::seconds(60));
  return window;
}

class ProgramEnd : public SessionTest {};

// The file-list board lets its window go at once and ends its run after:
// the end of the run closes the window that is already gone.
TEST_F(ProgramEnd, TheFileListBoardEndsTheProgramByTheWindowManagerOrItsEndButton) {
  struct TWay {
    const char* Name;
    void (*End)(std::uint32_t window);
  };
  const TWay ways[] = {
      {"the window manager's close request", [](std::uint32_t window) { ASSERT_TRUE(SendCloseRequest(window)); }},
      // 【 終了 】 in the list's lower right corner (its window shows the
      // 800 x 600 list one to one).
      {"its end button",
       [](std::uint32_t window) { Xdotool("mousemove --window " + std::to_string(window) + " 785 546 click 1"); }},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    TTempDir own;
    TProgram program(own, {"?"});
    ASSERT_TRUE(program.Running());
    const std::uint32_t list = ShownWindow("^一覧");
    ASSERT_NE(list, 0u);
    way.End(list);
    EXPECT_TRUE(program.Ends()) << "the program ran on with no window";
  }
}

TEST_F(ProgramEnd, SaveAndQuitWritesTheBoardAndEndsTheProgram) {
  TProgram program(home, {});
  ASSERT_TRUE(program.Running());
  const std::uint32_t board = ShownWindow("ﾌｧｲﾙ名なし");
  ASSERT_NE(board, 0u);
  const std::string at = "mousemove --window " + std::to_string(board) + " ";
  Xdotool(at + "100 100 mousedown 1 " + at + "150 120 " + at + "200 140 " + at + "250 160 mouseup 1");
  ASSERT_TRUE(SendCloseRequest(board));
  // The board changed: the exit panel asks, its first button saving.
  const std::uint32_t panel = ShownWindow("^終了$");
  ASSERT_NE(panel, 0u);
  // The press answers; the panel's window is gone before a release could
  // reach it.
  Xdotool("keydown --window " + std::to_string(panel) + " Return");
  EXPECT_TRUE(program.Ends()) << "the program ran on with no window";
  std::vector<fs::path> saved;
  for (const auto& entry : fs::recursive_directory_iterator(home.Path + "/Documents"))
    if (entry.path().extension() == ".jpeg") saved.push_back(entry.path());
  EXPECT_EQ(saved.size(), 1u) << "the board was written once";
}

// The X server going away (the session ends, the display is unplugged)
// while the text editor is open: the program ends as a program whose
// display is gone, not by a crash while its windows are taken down.
TEST_F(ProgramEnd, TheXServerGoingAwayWithTheTextEditorOpenEndsTheProgramWithoutACrash) {
  auto server = std::make_unique<TXvfbServer>(1280, 800);
  ASSERT_TRUE(server->Running()) << server->Failure();
  const std::string display = server->Display();
  TProgram program(home, {}, display);
  ASSERT_TRUE(program.Running());
  const std::uint32_t board = ShownWindow("ﾌｧｲﾙ名なし", display);
  ASSERT_NE(board, 0u);
  const auto on = [&](std::uint32_t window, const std::string& actions) {
    const std::string command = "DISPLAY=" + display + " xdotool mousemove --window " + std::to_string(window) +
                                " " + actions;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  };
  // The arrow, a text typed onto the board, the text part's settings from
  // its quick buttons, and there its text editor.
  on(board, "615 775 click 1");
  on(board, "400 300 click 1");
  const std::string type = "DISPLAY=" + display + " xdotool type --window " + std::to_string(board) + " Hello";
  ASSERT_EQ(std::system(type.c_str()), 0);
  ASSERT_NE(ShownWindow("Text \\(0/1\\)", display), 0u);
  on(board, "400 300");
  on(board, "400 300 click 1");
  on(board, "399 224 click 1");
  const std::uint32_t settings = ShownWindow("^Tm/Text$", display);
  ASSERT_NE(settings, 0u);
  on(settings, "196 28 click 1");
  ASSERT_NE(ShownWindow("ﾃｷｽﾄ - Text", display), 0u);

  server.reset();
  ASSERT_TRUE(program.Ends()) << "the program ran on without its display";
  ASSERT_TRUE(WIFEXITED(program.Status())) << "ended by signal " << WTERMSIG(program.Status());
  EXPECT_NE(WEXITSTATUS(program.Status()), kSanitizerExit) << "a sanitizer reported an error";
}

}  // namespace
