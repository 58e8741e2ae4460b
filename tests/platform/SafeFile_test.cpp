#include "platform/SafeFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/CloseAside.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The number of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// This process's handles on files that are gone from their folder.
int HandlesOnRemovedFiles() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (!error && target.ends_with(" (deleted)")) ++count;
  }
  return count;
}

TEST(SafeFile, FileBesideIsNamedAsOursLockedAndMovedOrDiscarded) {
  TTempDir dir;
  const std::string target = dir.File("board.tmr");
  Touch(target);
  chmod(target.c_str(), 0640);
  TFileBeside file = CreateFileBeside(target);
  ASSERT_GE(file.Handle, 0);
  const std::string prefix = target + ".~tarmola-" + std::to_string(getpid()) + "-";
  ASSERT_EQ(file.TempPath.compare(0, prefix.size(), prefix), 0) << file.TempPath;
  EXPECT_EQ(file.TempPath.size(), prefix.size() + 6);
  // Held while its owner writes it.
  const int other = open(file.TempPath.c_str(), O_RDONLY);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
  struct stat st {};
  ASSERT_EQ(fstat(file.Handle, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions
  ASSERT_EQ(write(file.Handle, "new", 3), 3);
  ASSERT_TRUE(MoveIntoPlace(file));
  close(file.Handle);
  EXPECT_EQ(FilesIn(dir.Path), std::vector<std::string>{"board.tmr"});

  TFileBeside failed = CreateFileBeside(target);
  ASSERT_GE(failed.Handle, 0);
  DiscardFileBeside(failed);
  EXPECT_EQ(failed.Handle, -1);
  EXPECT_EQ(FilesIn(dir.Path), std::vector<std::string>{"board.tmr"});
}

// Only what a save of this very board left when its process died goes:
// nothing of the user's, nothing of a live process, nothing held, nothing
// that merely looks alike.
TEST(SafeFile, StaleSweepRemovesOnlyFilesOfDeadSavesOfThisBoard) {
  TTempDir dir;
  const std::string board = dir.File("board.tmr");
  Touch(board);
  const std::string dead = std::to_string(EndedProcess());
  const pid_t sleeper = fork();
  if (sleeper == 0) {
    pause();
    _exit(0);
  }
  const std::string alive = std::to_string(sleeper);
  const std::string mine = std::to_string(getpid());
  struct TCase {
    std::string Name;
    bool Goes;
  };
  const std::vector<TCase> cases = {
      {"board.tmr.~tarmola-" + dead + "-aB3xYz", true},
      {"board.tmr.backup", false},                             // the user's
      {"board.tmr.~tarmola-" + alive + "-aB3xYz", false},      // its owner still saves
      {"board.tmr.~tarmola-" + mine + "-qwerty", false},       // this process's own
      {"board.tmr.~tarmola-" + dead + "-abcde", false},        // not six letters
      {"board.tmr.~tarmola-" + dead + "-abcdef.txt", false},   // more after them
      {"board.tmr.~tarmola--abcdef", false},                   // no process
      {"board.tmr.~tarmola-" + dead + "-ab_def", false},       // not letters
      {"other.tmr.~tarmola-" + dead + "-abcdef", false},       // another board's
      {"board.tmr.~tarmola-" + dead + "-HELD12", false},       // someone holds it
  };
  for (const TCase& c : cases) Touch(dir.File(c.Name));
  const int held = open(dir.File("board.tmr.~tarmola-" + dead + "-HELD12").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  fs::create_directory(dir.File("board.tmr.~tarmola-" + dead + "-folder"));
  fs::create_symlink(board, dir.File("board.tmr.~tarmola-" + dead + "-linked"));

  EXPECT_EQ(RemoveStaleFilesBeside(board), 1);
  for (const TCase& c : cases) EXPECT_EQ(fs::exists(dir.File(c.Name)), !c.Goes) << c.Name;
  EXPECT_TRUE(fs::is_directory(dir.File("board.tmr.~tarmola-" + dead + "-folder")));
  EXPECT_TRUE(fs::is_symlink(dir.File("board.tmr.~tarmola-" + dead + "-linked")));
  EXPECT_TRUE(fs::exists(board));
  // Released by its holder, whose process is gone, it goes at the next sweep.
  close(held);
  EXPECT_EQ(RemoveStaleFilesBeside(board), 1);
  kill(sleeper, SIGKILL);
  waitpid(sleeper, nullptr, 0);
  EXPECT_EQ(RemoveStaleFilesBeside(board), 1);
}

// Saving a board sweeps what earlier saves of it left, through a link too.
TEST(SafeFile, CreatingTheNextFileSweepsFirst) {
  TTempDir dir;
  const std::string board = dir.File("board.jpg");
  Touch(board);
  const std::string stale = dir.File("board.jpg.~tarmola-" + std::to_string(EndedProcess()) + "-Zz9Zz9");
  Touch(stale);
  fs::create_symlink(board, dir.File("link.jpg"));
  TFileBeside file = CreateFileBeside(dir.File("link.jpg"));
  ASSERT_GE(file.Handle, 0);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_EQ(file.FinalPath, fs::canonical(board).string());
  DiscardFileBeside(file);
}

TEST(SafeFile, WriteFileSafelyReplacesWholeOrLeavesNothing) {
  TTempDir dir;
  const std::string path = dir.File("settings.ini");
  std::vector<std::uint8_t> bytes = {'a', 'b'};
  ASSERT_TRUE(WriteFileSafely(path, bytes));
  chmod(path.c_str(), 0600);
  bytes.push_back('c');
  ASSERT_TRUE(WriteFileSafely(path, bytes));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::vector<std::uint8_t> read;
  ASSERT_TRUE(ReadWholeFile(path, read, 100));
  EXPECT_EQ(read, bytes);
  errno = 0;
  EXPECT_FALSE(WriteFileSafely(dir.File("missing/settings.ini"), bytes));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(FilesIn(dir.Path), std::vector<std::string>{"settings.ini"});
}

// A file its owner write-protected is kept, though the folder would let a
// new file be renamed over it. Run as an ordinary account: root may write
// any file.
TEST(SafeFile, AWriteProtectedFileIsNeverReplaced) {
  TTempDir dir;
  std::filesystem::permissions(dir.Path, std::filesystem::perms::all);
  const std::string path = dir.File("kept.png");
  { std::ofstream(path) << "old"; }
  chmod(path.c_str(), 0444);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
    errno = 0;
    const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
    if (WriteFileSafely(path, bytes)) _exit(4);
    _exit(errno == EACCES ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::vector<std::uint8_t> read;
  ASSERT_TRUE(ReadWholeFile(path, read, 100));
  EXPECT_EQ(read, (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(FilesIn(dir.Path), std::vector<std::string>{"kept.png"});
}

// The replaced file is held until the move is done and then let go: nothing
// of it stays open, and a pipe at the target is replaced without being
// opened (opening a pipe with no writer would wait for ever).
TEST(SafeFile, TheReplacedFileIsLetGoAndNeverOpened) {
  TTempDir dir;
  const std::string board = dir.File("board.tmr"), pipe = dir.File("pipe");
  Touch(board);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Files replaced by earlier tests may still be closing aside.
  SettleClosesAside();
  const int before = HandlesOnRemovedFiles();
  for (const std::string& target : {board, board, pipe}) {
    TFileBeside file = CreateFileBeside(target);
    ASSERT_GE(file.Handle, 0) << target;
    ASSERT_EQ(write(file.Handle, "new", 3), 3);
    ASSERT_TRUE(MoveIntoPlace(file)) << target;
    close(file.Handle);
    struct stat st {};
    ASSERT_EQ(lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << target;
    EXPECT_EQ(st.st_size, 3) << target;
  }
  SettleClosesAside();
  EXPECT_EQ(HandlesOnRemovedFiles(), before);
}

}  // namespace
