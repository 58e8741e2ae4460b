#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "storage/PageCache.h"

class TPFile;
class TFileExecTh;

// Whether a queued launch still needs the user's yes before a program
// starts: a caller that asked the user itself passes Given, so that one
// launch is asked about once.
enum class TLaunchConsent : std::uint8_t { AskForPrograms, Given };

// The file service every board container goes through: the 64 KB page cache
// over the OS file handles (POSIX descriptors, -1 = none) of all open
// containers, the registry of containers, the scratch container and the
// queue of file launches. One instance for the whole process (`FileM`); all
// of it runs on the user-interface thread except the body of the launch
// worker.
//
// What it needs of TPFile:
//   TPFile(const std::string& path)            open or create (empty path: new, temp-only)
//   static std::unique_ptr<TPFile> TPFile::CreateFromStream(std::span<const std::uint8_t> image)
//   int BackingHandle, TempHandle              descriptors, -1 when absent
//   std::string FileName, TempFileName         named in the write-error message
// and of its destructor: FileM->ClosePFile(this) before closing its handles.
//
// Write errors: a page that cannot be written back (full disk, I/O error)
// stays dirty in the cache, so no written byte is lost. A save writes its
// pages back through DropPages, which answers the errno of the first page
// that failed, and then fails with one message. A container's temp file
// that refuses its pages is told to the user once, by the tick. Failed reads
// (a failed load, or bytes of a temp file that were never written) are kept
// against the handle until TakeReadError collects them; a save asks for both
// files of the container it copies from. A handle closed by its owner is
// first dropped and forgotten (ForgetHandle): the descriptor number can come
// back for another file. ClosePFile does both for the container's handles.
class TFileM {
 public:
  // Page limit from the machine's physical memory (2048 pages above 20 MB).
  TFileM();
  // Page limit given; for tests that want eviction with a few pages.
  explicit TFileM(int pageLimit);
  ~TFileM();
  TFileM(const TFileM&) = delete;
  TFileM& operator=(const TFileM&) = delete;

  // Containers. The caller owns what it gets; its destructor unregisters it.
  std::unique_ptr<TPFile> OpenPFile(const std::string& name);
  std::unique_ptr<TPFile> OpenPFileFromStream(std::span<const std::uint8_t> image);
  // Writes back the dirty pages of the backing file, discards those of the
  // temp file, frees the pages of both and unlists the container.
  void ClosePFile(TPFile* file);
  TPFile* ScratchFile() const { return Scratch.get(); }
  const std::vector<TPFile*>& OpenFiles() const { return Files; }

  // Byte copies between a buffer and the file at offset, through the cache.
  // Bytes past the end of the file read as zero; a file written through the
  // cache grows in whole pages when they are written back.
  void ReadCached(int handle, void* destination, std::uint32_t offset, std::uint32_t count) {
    Cache.ReadCached(handle, destination, offset, count);
  }
  void WriteCached(int handle, const void* source, std::uint32_t offset, std::uint32_t count) {
    Cache.WriteCached(handle, source, offset, count);
  }
  void WriteThrough(int handle, const void* source, std::uint32_t offset, std::uint32_t count) {
    Cache.WriteThrough(handle, source, offset, count);
  }
  // Writes back (when asked) and frees the handle's pages; answers 0 or the
  // errno of the first page that could not be written, which stays cached.
  int DropPages(int handle, bool writeBack) { return Cache.DropPages(handle, writeBack); }
  bool HoldsDirtyPage(int handle, std::uint32_t offset, std::uint32_t count) const {
    return Cache.HoldsDirtyPage(handle, offset, count);
  }
  // Writes back the least recently written dirty page; answers how many are left.
  int FlushOnePage() { return Cache.FlushOnePage(); }
  // errno of the first failed read on the handle since the last call, or 0;
  // clears it.
  int TakeReadError(int handle) { return Cache.TakeReadError(handle); }
  // errno of the handle's failed write-back while its page still waits, or 0.
  int WriteError(int handle) const { return Cache.WriteError(handle); }
  // A container's private temp file: reading bytes never written is an error.
  void MarkStrict(int handle) { Cache.MarkStrict(handle); }
  // A descriptor of a file the caller is closing: its errors and marks go
  // (its pages must have been dropped).
  void ForgetHandle(int handle) { Cache.ForgetHandle(handle); }

  // The main loop's tick (every 10 ms): the new files killed saves left
  // beside boards opened since the last tick removed, one page written back
  // while 16 or more are dirty, and the launch queue worked one step.
  void FileTimerTimer();
  // Whether the tick has anything to do here: files beside an opened board
  // to look for, crowded dirty pages, a notice to tell, a launch queued or
  // under way.
  bool TimerWorkPending() const {
    return !Sweeps.empty() || Cache.Crowded() || !Notices.empty() || !LaunchQueue.empty();
  }
  // A board was opened from path: what its killed saves left beside it
  // (RemoveStaleFilesBeside) goes at the next tick, once the board shows,
  // or when the service ends; a save of it sweeps first anyway.
  void SweepBesideLater(const std::string& path);
  // Above 0 while a cache operation that may write pages is under way; the
  // tick then does nothing.
  int CacheBusy() const { return Cache.CacheBusy(); }
  int PageLimit() const { return Cache.PageLimit(); }

  // Queues opening a file, folder, address or program; a file already queued
  // (letters A-Z compared without case) is not queued again. A program is
  // asked about as it leaves the queue unless the caller has asked the user
  // already (consent Given).
  void QueueFileLaunch(const std::string& file, const std::string& params,
                       TLaunchConsent consent = TLaunchConsent::AskForPrograms);
  // The launches waiting: file, params, file, params, ...
  std::vector<std::string> QueuedLaunches() const;

 private:
  void SweepBesideOpenedBoards();
  // A temp file's write-back failed: noted for the tick to tell once.
  void NoteWriteError(int handle, int error);

  struct TNotice {
    std::string Name;
    int Error;
  };

  TPageCache Cache;
  std::vector<TPFile*> Files;
  struct TQueuedLaunch {
    std::string File;
    std::string Params;
    TLaunchConsent Consent;
  };
  std::vector<TQueuedLaunch> LaunchQueue;
  std::unique_ptr<TFileExecTh> LaunchWorker;
  std::unique_ptr<TPFile> Scratch;
  std::vector<TNotice> Notices;
  // Temp files already told about (until their container closes).
  std::vector<int> Told;
  // Paths of boards opened since the last tick, to sweep beside.
  std::vector<std::string> Sweeps;
};

// The process's file service; set while a TFileM exists.
extern TFileM* FileM;
