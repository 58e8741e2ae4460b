#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "storage/PageCache.h"

class TPFile;
class TFileExecTh;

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
// Write errors: a page that cannot be written back (full disk, I/O error) is
// shown to the user and remembered against its handle until TakeFileError
// collects it. A save flushes its pages and then asks TakeFileError for both
// handles it depends on; non-zero means bytes never reached the file and the
// save must fail. A handle's error also records a failed read (the page then
// holds zeros where the file's bytes were not delivered). Take the error of a
// handle before closing it yourself: the descriptor number can come back for
// another file. ClosePFile forgets the errors of both handles of the container.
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
  void DropPages(int handle, bool writeBack) { Cache.DropPages(handle, writeBack); }
  // Writes back the least recently written dirty page; answers how many are left.
  int FlushOnePage() { return Cache.FlushOnePage(); }
  // errno of the first failed write-back or read on the handle since the
  // last call, or 0; clears it.
  int TakeFileError(int handle) { return Cache.TakeFileError(handle); }

  // The main loop's tick (every 10 ms): one page written back while 16 or
  // more are dirty, and the launch queue worked one step.
  void FileTimerTimer();
  // Above 0 while a cache operation that may write pages is under way; the
  // tick then does nothing.
  int CacheBusy() const { return Cache.CacheBusy(); }
  int PageLimit() const { return Cache.PageLimit(); }

  // Queues opening a file, folder, address or program; a file already queued
  // (letters A-Z compared without case) is not queued again.
  void QueueFileLaunch(const std::string& file, const std::string& params);

 private:
  void ShowWriteError(int handle);

  TPageCache Cache;
  std::vector<TPFile*> Files;
  std::vector<std::string> LaunchQueue;  // file, params, file, params, ...
  std::unique_ptr<TFileExecTh> LaunchWorker;
  std::unique_ptr<TPFile> Scratch;
};

// The process's file service; set while a TFileM exists.
extern TFileM* FileM;
