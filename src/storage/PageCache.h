#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "storage/PageBuffers.h"

// One 64 KB page of a file: bytes PageNo * 65536 up to 65536 further.
// A page sits on the read list, the dirty list, both or neither; the links
// live in the page so moving it costs nothing.
struct TFilePage {
  static constexpr std::uint32_t kSize = 65536;

  int Handle = -1;
  std::uint32_t PageNo = 0;
  // From the process's pool, never cleared: only the bytes below Fill mean
  // anything.
  TPageBuffers::TBuffer Data = TPageBuffers::Take();
  // Bytes from the page's start that hold the file's content or what was
  // written into the page. A write-back writes these and no more, so a file
  // grows only by the bytes written to it, never to a page border. Bytes
  // past it read as zeros, as the file past its end would.
  std::uint32_t Fill = 0;

  bool OnRead = false;
  TFilePage* ReadPrev = nullptr;
  TFilePage* ReadNext = nullptr;
  bool OnDirty = false;
  TFilePage* DirtyPrev = nullptr;
  TFilePage* DirtyNext = nullptr;
  std::size_t PoolIndex = 0;
};

// A list of pages over one set of links in the page (the read or the dirty
// links), so both lists share one piece of code and cost no indirection.
template <bool TFilePage::*On, TFilePage* TFilePage::*Prev, TFilePage* TFilePage::*Next>
struct TPageList {
  TFilePage* First = nullptr;
  TFilePage* Last = nullptr;
  int Length = 0;

  void Append(TFilePage* page) {
    page->*Prev = Last;
    page->*Next = nullptr;
    (Last ? Last->*Next : First) = page;
    Last = page;
    page->*On = true;
    ++Length;
  }

  void Unlink(TFilePage* page) {
    (page->*Prev ? (page->*Prev)->*Next : First) = page->*Next;
    (page->*Next ? (page->*Next)->*Prev : Last) = page->*Prev;
    page->*Prev = page->*Next = nullptr;
    page->*On = false;
    --Length;
  }
};

// Page cache over OS file handles, keyed by (handle, page number). The read
// list keeps pages in the order of their last read, the dirty list in the
// order of their last write; eviction and write-back follow those orders,
// and a hash index finds a page in constant time.
//
// A page whose write-back fails stays dirty in memory: nothing written is
// ever dropped because a disk was full. Eviction then gives up another page,
// and when no page can be given up the pool grows beyond its limit until the
// files take their bytes again. Failures are not shown here: the handle's
// error is kept for its owner (a save asks for it and reports once).
class TPageCache {
 public:
  // Dirty pages from which the tick writes one back.
  static constexpr int kCrowdedDirtyPages = 16;
  // Reads of this many bytes or more take the pages they find cached and
  // the rest straight from the file.
  static constexpr std::uint32_t kDirectRead = 16384;

  explicit TPageCache(int pageLimit);
  ~TPageCache();
  TPageCache(const TPageCache&) = delete;
  TPageCache& operator=(const TPageCache&) = delete;

  void ReadCached(int handle, void* destination, std::uint32_t offset, std::uint32_t count);
  void WriteCached(int handle, const void* source, std::uint32_t offset, std::uint32_t count);
  // A long write of fresh bytes (a picture into new blocks of a private
  // file): the bytes of pages the cache holds go into those pages, every run
  // between them straight to the file, so that bytes written once and
  // perhaps never read take no page and no copy. A run the file refuses is
  // kept in pages as WriteCached keeps it, its failure then known as theirs.
  void WriteThrough(int handle, const void* source, std::uint32_t offset, std::uint32_t count);  // null: zeros
  // Writes back the handle's dirty pages (when asked) and frees its pages.
  // Answers 0, or the errno of the first page that could not be written:
  // such pages stay in the cache, dirty, and only DropPages(handle, false)
  // throws them away.
  int DropPages(int handle, bool writeBack);
  // Writes back the least recently written dirty page (one that cannot be
  // written goes to the end of the list); answers how many are left.
  int FlushOnePage();
  // With 16 or more dirty pages, writes back the least recently written one.
  void FlushIfCrowded();
  bool Crowded() const { return DirtyPages.Length >= kCrowdedDirtyPages; }

  // errno of the first failed read on the handle since the last call, or 0;
  // clears it. A failed read is a failed load, or, on a strict handle, a read
  // of bytes that were never written.
  int TakeReadError(int handle);
  // Whether a page of bytes offset .. offset + count waits to be written back.
  bool HoldsDirtyPage(int handle, std::uint32_t offset, std::uint32_t count) const;
  // errno of the handle's last failed write-back while that page is still
  // waiting to be written, else 0.
  int WriteError(int handle) const;
  // Reads of the handle must find bytes that were written: a private temp
  // file, whose every byte in use was written through the cache.
  void MarkStrict(int handle) { Strict.insert(handle); }
  // The descriptor is closed (its number can come back for another file):
  // its errors and marks go. Its pages must have been dropped.
  void ForgetHandle(int handle);

  void RaiseBusy() { ++Busy; }
  void LowerBusy() { --Busy; }
  int CacheBusy() const { return Busy; }
  int PageLimit() const { return Limit; }
  int PagesInUse() const { return static_cast<int>(Pool.size()); }
  int DirtyCount() const { return DirtyPages.Length; }

  // Told, with the errno, when a handle's write-back fails after the last
  // one that succeeded; it must not call back into the cache.
  std::function<void(int handle, int error)> OnWriteError;

 private:
  static std::uint64_t Key(int handle, std::uint32_t pageNo) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(handle)) << 32) | pageNo;
  }
  TFilePage* Find(int handle, std::uint32_t pageNo) const;
  TFilePage* NewPage();
  TFilePage* AllocPage();
  // Takes the page off both lists and the index.
  void Unbind(TFilePage* page);
  // The page off both lists and the index, ready to be bound again; null
  // when it is dirty and cannot be written back.
  TFilePage* Release(TFilePage* page);
  void Bind(TFilePage* page, int handle, std::uint32_t pageNo);
  // Takes the page off both lists, the index and the pool.
  std::unique_ptr<TFilePage> Detach(TFilePage* page);
  void LoadPage(TFilePage* page);
  static void CopyOut(const TFilePage* page, std::uint8_t* to, std::uint32_t inPage, std::uint32_t n);
  // Walks the pages that bytes offset .. offset + count touch, finding each or
  // binding a new one (loaded from the file unless the range covers it whole
  // and wholeSkipsLoad), and hands use(page, whether it was cached, offset in page, byte count).
  template <class TUse>
  void ForEachPage(int handle, std::uint32_t offset, std::uint32_t count, bool wholeSkipsLoad,
                   TUse use);
  // Writes the page's bytes; 0 or the errno of the failure.
  int StorePage(TFilePage* page);
  void RecordReadError(int handle, int error);
  // Writes back the first dirty page: it leaves the list (and the pool when
  // no read holds it), or on failure goes to the end of the list.
  void WriteBackFirstDirty();

  int Limit;
  int Busy = 0;
  TPageList<&TFilePage::OnRead, &TFilePage::ReadPrev, &TFilePage::ReadNext> ReadPages;
  TPageList<&TFilePage::OnDirty, &TFilePage::DirtyPrev, &TFilePage::DirtyNext> DirtyPages;
  std::vector<std::unique_ptr<TFilePage>> Pool;
  std::unordered_map<std::uint64_t, TFilePage*> Index;
  // The page the last short read took its bytes from: the next short read
  // in the same page (a board's tree is read a few bytes at a time) finds it
  // without the index. Null once the page leaves the pool.
  TFilePage* LastRead = nullptr;
  std::unordered_map<int, int> ReadErrors;
  std::unordered_map<int, int> WriteErrors;
  std::unordered_set<int> Strict;
};

// Raises the cache's busy count for a scope: the tick stays out while an
// operation that may write pages runs (a write error shows a modal box,
// which pumps messages).
class TCacheBusy {
 public:
  explicit TCacheBusy(TPageCache& cache) : Cache(cache) { Cache.RaiseBusy(); }
  ~TCacheBusy() { Cache.LowerBusy(); }
  TCacheBusy(const TCacheBusy&) = delete;
  TCacheBusy& operator=(const TCacheBusy&) = delete;

 private:
  TPageCache& Cache;
};
