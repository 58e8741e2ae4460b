#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Shell.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace {

constexpr std::uint32_t kPage = TFilePage::kSize;

std::uint8_t ByteAt(int handle, off_t at) {
  std::uint8_t b = 0;
  EXPECT_EQ(pread(handle, &b, 1, at), 1);
  return b;
}

TEST(FileM, IsTheProcessServiceWhileItLivesAndOwnsTheScratchContainer) {
  {
    TFileM fileM;
    EXPECT_EQ(FileM, &fileM);
    EXPECT_EQ(fileM.PageLimit(), 2048);  // every machine with more than 20 MB
    ASSERT_NE(fileM.ScratchFile(), nullptr);
    EXPECT_EQ(fileM.OpenFiles(), std::vector<TPFile*>{fileM.ScratchFile()});
    EXPECT_GE(fileM.ScratchFile()->TempHandle, 0);
    {
      std::unique_ptr<TPFile> board = fileM.OpenPFile("");
      EXPECT_EQ(fileM.OpenFiles().size(), 2u);
      EXPECT_EQ(fileM.OpenFiles().back(), board.get());
    }
    EXPECT_EQ(fileM.OpenFiles(), std::vector<TPFile*>{fileM.ScratchFile()});
  }
  EXPECT_EQ(FileM, nullptr);
}

// A write past the process's file-size limit must fail the save that made
// it, not end the program in the middle of it.
TEST(FileM, TheFileSizeSignalIsIgnoredWhileTheServiceLives) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);
    TFileM fileM(4);
    struct sigaction action {};
    sigaction(SIGXFSZ, nullptr, &action);
    _exit(action.sa_handler == SIG_IGN ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FileM, TickWritesOnePageOnlyFromSixteenDirtyPages) {
  TRecordingDesktop desktop;
  TFileM fileM(64);
  TTempFile file;
  const std::uint8_t marks[] = {1, 2};
  for (std::uint32_t p = 0; p < 15; ++p) fileM.WriteCached(file.Handle, &marks[0], p * kPage, 1);
  for (int i = 0; i < 3; ++i) fileM.FileTimerTimer();
  EXPECT_EQ(file.Size(), 0);

  fileM.WriteCached(file.Handle, &marks[0], 15 * kPage, 1);
  fileM.WriteCached(file.Handle, &marks[1], 0, 1);  // page 1 is now the oldest change
  fileM.FileTimerTimer();
  EXPECT_EQ(file.Size(), kPage + 1);
  EXPECT_EQ(ByteAt(file.Handle, kPage), 1);
  EXPECT_EQ(ByteAt(file.Handle, 0), 0);
  fileM.FileTimerTimer();  // 15 left: nothing
  EXPECT_EQ(file.Size(), kPage + 1);
  EXPECT_EQ(fileM.FlushOnePage(), 14);
  fileM.DropPages(file.Handle, false);
  EXPECT_TRUE(desktop.boxes().empty());
}

// A temp file that refuses its pages loses nothing (they wait in memory) and
// is told once, by a tick, naming the temp file and why; a board's own file
// or a save's new file is the save's to report, and tells nothing here.
TEST(FileM, RefusedTempFileIsToldOnceByTheTick) {
  TRecordingDesktop desktop;
  TFileM fileM(64);
  TPFile* scratch = fileM.ScratchFile();
  const std::string tempName = scratch->TempFileName;
  ASSERT_FALSE(tempName.empty());
  // The scratch container's temp file turns into a full disk.
  int full = open("/dev/full", O_RDWR);
  ASSERT_GE(full, 0);
  ASSERT_EQ(dup2(full, scratch->TempHandle), scratch->TempHandle);
  const std::uint8_t x = 7;
  for (std::uint32_t p = 0; p < 20; ++p) fileM.WriteCached(scratch->TempHandle, &x, p * kPage, 1);
  for (int tick = 0; tick < 5; ++tick) fileM.FileTimerTimer();
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text,
            "ファイルの書き込みエラーが発生しました。\r\r" + tempName + "\rディスクの空き容量が足りません。");
  EXPECT_EQ(fileM.WriteError(scratch->TempHandle), ENOSPC);
  std::uint8_t got = 0;
  fileM.ReadCached(scratch->TempHandle, &got, 19 * kPage, 1);
  EXPECT_EQ(got, 7);

  // A handle no container owns is its writer's business.
  int unowned = open("/dev/full", O_RDWR);
  fileM.WriteCached(unowned, &x, 0, 1);
  EXPECT_EQ(fileM.DropPages(unowned, true), ENOSPC);
  fileM.DropPages(unowned, false);
  fileM.FileTimerTimer();
  EXPECT_EQ(desktop.boxes().size(), 1u);
  close(unowned);
  // Nothing of the refused pages is left for the container to close with.
  fileM.DropPages(scratch->TempHandle, false);
  close(full);
}

// Closing keeps what was written to the file the container was read from and
// throws away the changes in its temp file.
TEST(FileM, ClosingWritesBackTheFilesPagesAndDiscardsTheTempFiles) {
  TRecordingDesktop desktop;
  TFileM fileM(64);
  std::unique_ptr<TPFile> board = fileM.OpenPFile("");
  TTempFile backing;
  board->BackingHandle = backing.Handle;  // as if read from that file
  const std::uint8_t x = 0x3C;
  fileM.WriteCached(backing.Handle, &x, kPage + 5, 1);
  fileM.WriteCached(board->TempHandle, &x, 0, 1);
  fileM.WriteCached(board->TempHandle, &x, 3 * kPage, 1);
  fileM.ClosePFile(board.get());

  EXPECT_EQ(backing.Size(), kPage + 6);  // grown by what was written
  EXPECT_EQ(ByteAt(backing.Handle, kPage + 5), x);
  struct stat st {};
  ASSERT_EQ(fstat(board->TempHandle, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(fileM.FlushOnePage(), 0);  // nothing of either file left behind
  EXPECT_EQ(std::count(fileM.OpenFiles().begin(), fileM.OpenFiles().end(), board.get()), 0);
  board->BackingHandle = -1;  // the descriptor is the test's
}

// A shell that records launches and can hold one until the test lets it go.
class TRecordingShell final : public TShell {
 public:
  TRecordingShell() { Previous = InstallShell(this); }
  ~TRecordingShell() override { InstallShell(Previous); }

  TShellResult Open(const std::string& file, const std::string& arguments) override {
    std::unique_lock lock(Mutex);
    Calls.push_back({file, arguments});
    Changed.notify_all();
    Changed.wait(lock, [&] { return !Holding; });
    return file.find("missing") != std::string::npos ? TShellResult::FileNotFound
                                                     : TShellResult::Opened;
  }
  void Hold(bool hold) {
    std::lock_guard lock(Mutex);
    Holding = hold;
    Changed.notify_all();
  }
  std::size_t CallCount() {
    std::lock_guard lock(Mutex);
    return Calls.size();
  }
  std::vector<std::pair<std::string, std::string>> Snapshot() {
    std::lock_guard lock(Mutex);
    return Calls;
  }

 private:
  TShell* Previous = nullptr;
  std::mutex Mutex;
  std::condition_variable Changed;
  bool Holding = false;
  std::vector<std::pair<std::string, std::string>> Calls;
};

// Ticks until the condition holds (the worker runs on its own thread).
bool TickUntil(TFileM& fileM, const std::function<bool()>& done) {
  return WaitUntil([&] {
    if (done()) return true;
    fileM.FileTimerTimer();
    return false;
  });
}

TEST(FileM, LaunchesRunOneAfterAnotherInQueueOrder) {
  TRecordingDesktop desktop;
  TRecordingShell shell;
  TFileM fileM(8);
  shell.Hold(true);
  fileM.QueueFileLaunch("/tmp/Lesson.PDF", "first");
  fileM.QueueFileLaunch("/tmp/lesson.pdf", "second");  // same file, letters A-Z
  fileM.QueueFileLaunch("/tmp/Ä.txt", "");
  fileM.QueueFileLaunch("/tmp/ä.txt", "");  // not the same: only A-Z fold
  fileM.QueueFileLaunch("/tmp/missing.doc", "-x");
  ASSERT_TRUE(TickUntil(fileM, [&] { return shell.CallCount() == 1; }));
  for (int i = 0; i < 20; ++i) fileM.FileTimerTimer();  // held: nothing else starts
  EXPECT_EQ(shell.CallCount(), 1u);
  fileM.QueueFileLaunch("/TMP/LESSON.pdf", "third");  // still queued: ignored
  shell.Hold(false);
  ASSERT_TRUE(TickUntil(fileM, [&] { return !desktop.boxes().empty(); }));

  using TCall = std::pair<std::string, std::string>;
  EXPECT_EQ(shell.Snapshot(), (std::vector<TCall>{{"/tmp/Lesson.PDF", "first"},
                                                  {"/tmp/Ä.txt", ""},
                                                  {"/tmp/ä.txt", ""},
                                                  {"/tmp/missing.doc", "-x"}}));
  ASSERT_EQ(desktop.boxes().size(), 1u);  // the successful launches showed nothing
  EXPECT_EQ(desktop.boxes()[0].text,
            "子プロセスの起動に失敗しました。\r\n指定されたファイルが見つかりませんでした。\r\r"
            "ﾌｧｲﾙ名 : /tmp/missing.doc\r引数   : -x");

  // The queue is empty again: the same file can be launched anew.
  fileM.QueueFileLaunch("/tmp/lesson.pdf", "again");
  ASSERT_TRUE(TickUntil(fileM, [&] { return shell.CallCount() == 5; }));
  EXPECT_EQ(shell.Snapshot().back(), (TCall{"/tmp/lesson.pdf", "again"}));
}

TEST(FileM, DestructionWaitsForTheRunningLaunch) {
  TRecordingDesktop desktop;
  TRecordingShell shell;
  shell.Hold(true);
  std::atomic<bool> released{false};
  std::thread releaser;
  {
    TFileM fileM(8);
    fileM.QueueFileLaunch("/tmp/a.txt", "");
    ASSERT_TRUE(TickUntil(fileM, [&] { return shell.CallCount() == 1; }));
    releaser = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      released = true;
      shell.Hold(false);
    });
  }
  EXPECT_TRUE(released);  // the worker's thread had ended before destruction did
  releaser.join();
  EXPECT_TRUE(desktop.boxes().empty());
}

}  // namespace
