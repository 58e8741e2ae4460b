#include "storage/FileM.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <thread>
#include <unistd.h>

#include "core/Messages.h"
#include "platform/PosixFile.h"
#include "platform/SafeFile.h"
#include "platform/Shell.h"
#include "storage/FileExecTh.h"
#include "storage/PFile.h"
#include "storage/WriterSupport.h"

TFileM* FileM = nullptr;

namespace {

// 40 % of the machine's memory, and a 128 MB pool (2048 pages) on every
// machine where that is more than 8 MB.
int PageLimitFromMemory() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  std::int64_t physical = pages > 0 && pageSize > 0 ? std::int64_t{pages} * pageSize : 0;
  std::int64_t pool = physical * 4 / 10;
  if (pool > 8388608 || physical == 0) pool = 134217728;
  return static_cast<int>(pool / TFilePage::kSize);
}

bool SameFileName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

TFileM::TFileM() : TFileM(PageLimitFromMemory()) {}

TFileM::TFileM(int pageLimit) : Cache(pageLimit) {
  FileM = this;
  // A file that would grow past the process's size limit fails its write
  // (EFBIG), which fails the save that wrote it; the signal would end the
  // program in the middle of the save instead.
  std::signal(SIGXFSZ, SIG_IGN);
  Cache.OnWriteError = [this](int handle, int error) { NoteWriteError(handle, error); };
  Scratch = OpenPFile("");
}

TFileM::~TFileM() {
  SweepBesideOpenedBoards();
  Scratch.reset();
  LaunchQueue.clear();
  if (LaunchWorker) {
    for (int i = 0; i < 100 && LaunchWorker->Running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    LaunchWorker.reset();
  }
  if (FileM == this) FileM = nullptr;
}

std::unique_ptr<TPFile> TFileM::OpenPFile(const std::string& name) {
  auto file = std::make_unique<TPFile>(name);
  Files.push_back(file.get());
  return file;
}

std::unique_ptr<TPFile> TFileM::OpenPFileFromStream(std::span<const std::uint8_t> image) {
  std::unique_ptr<TPFile> file = TPFile::CreateFromStream(image);
  Files.push_back(file.get());
  return file;
}

void TFileM::ClosePFile(TPFile* file) {
  TCacheBusy busy(Cache);
  Cache.DropPages(file->BackingHandle, true);
  // What the file refused is gone with it: its descriptor is about to close.
  Cache.DropPages(file->BackingHandle, false);
  Cache.DropPages(file->TempHandle, false);
  // The descriptors are about to be closed and their numbers reused.
  for (int handle : {file->BackingHandle, file->TempHandle}) {
    Cache.ForgetHandle(handle);
    std::erase(Told, handle);
  }
  std::erase(Files, file);
}

// Only a temp file's failure is the user's news here: its pages wait in
// memory, and the save that writes a board reports its own failures.
void TFileM::NoteWriteError(int handle, int error) {
  if (std::find(Told.begin(), Told.end(), handle) != Told.end()) return;
  for (TPFile* file : Files) {
    if (file->TempHandle != handle) continue;
    Told.push_back(handle);
    Notices.push_back({file->TempFileName, error});
    return;
  }
}

void TFileM::SweepBesideLater(const std::string& path) {
  if (std::find(Sweeps.begin(), Sweeps.end(), path) == Sweeps.end()) Sweeps.push_back(path);
}

void TFileM::SweepBesideOpenedBoards() {
  for (const std::string& path : Sweeps) RemoveStaleFilesBeside(path);
  Sweeps.clear();
}

void TFileM::FileTimerTimer() {
  SweepBesideOpenedBoards();
  if (Cache.CacheBusy() > 0) return;
  TCacheBusy busy(Cache);
  Cache.FlushIfCrowded();
  if (!Notices.empty()) {
    const TNotice notice = Notices.front();
    Notices.erase(Notices.begin());
    ShowErrorMessage("ファイルの書き込みエラーが発生しました。\r\r" + notice.Name + "\r" +
                     WriterSupport::WriteErrorCause(notice.Error));
  }
  if (LaunchQueue.empty()) return;
  // Starting a launch and collecting its result happen in different ticks.
  if (!LaunchWorker) {
    const TQueuedLaunch& next = LaunchQueue.front();
    // A board (perhaps one received over the network) must not start a
    // program behind the user's back: the user is asked as it leaves the
    // queue, unless the caller asked already. Our own program is never
    // asked for.
    if (next.Consent != TLaunchConsent::Given && StartsProgram(next.File) && next.File != ProgramFilePath() &&
        !AskYesNo("次のプログラムを起動しようとしています。起動しますか？\r\rﾌｧｲﾙ名 : " + next.File +
                  "\r引数   : " + next.Params)) {
      LaunchQueue.erase(LaunchQueue.begin());
      return;
    }
    LaunchWorker = std::make_unique<TFileExecTh>();
    LaunchWorker->FileName = next.File;
    LaunchWorker->Params = next.Params;
    LaunchWorker->Start();
  } else if (!LaunchWorker->Running()) {
    std::string text = LaunchWorker->TakeResultText();
    if (!text.empty()) ShowErrorMessage(text);
    LaunchQueue.erase(LaunchQueue.begin());
    LaunchWorker.reset();
  }
}

void TFileM::QueueFileLaunch(const std::string& file, const std::string& params, TLaunchConsent consent) {
  for (const TQueuedLaunch& queued : LaunchQueue)
    if (SameFileName(queued.File, file)) return;
  LaunchQueue.push_back({file, params, consent});
}

std::vector<std::string> TFileM::QueuedLaunches() const {
  std::vector<std::string> list;
  for (const TQueuedLaunch& queued : LaunchQueue) {
    list.push_back(queued.File);
    list.push_back(queued.Params);
  }
  return list;
}
