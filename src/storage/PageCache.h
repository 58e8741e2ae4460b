#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// One 64 KB page of a file: bytes PageNo * 65536 up to 65536 further.
// A page sits on the read list, the dirty list, both or neither; the links
// live in the page so moving it costs nothing.
struct TFilePage {
  static constexpr std::uint32_t kSize = 65536;

  int Handle = -1;
  std::uint32_t PageNo = 0;
  std::unique_ptr<std::uint8_t[]> Data{new std::uint8_t[kSize]};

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
class TPageCache {
 public:
  explicit TPageCache(int pageLimit);
  ~TPageCache();
  TPageCache(const TPageCache&) = delete;
  TPageCache& operator=(const TPageCache&) = delete;

  void ReadCached(int handle, void* destination, std::uint32_t offset, std::uint32_t count);
  void WriteCached(int handle, const void* source, std::uint32_t offset, std::uint32_t count);
  void DropPages(int handle, bool writeBack);
  int FlushOnePage();
  // With 16 or more dirty pages, writes back the least recently written one.
  void FlushIfCrowded();
  int TakeFileError(int handle);
  void ForgetFileError(int handle) { Errors.erase(handle); }

  void RaiseBusy() { ++Busy; }
  void LowerBusy() { --Busy; }
  int CacheBusy() const { return Busy; }
  int PageLimit() const { return Limit; }
  int PagesInUse() const { return static_cast<int>(Pool.size()); }
  int DirtyCount() const { return DirtyPages.Length; }

  // Told about a page that could not be written back, after the failure has
  // been recorded against its handle.
  std::function<void(int handle)> OnWriteError;

 private:
  static std::uint64_t Key(int handle, std::uint32_t pageNo) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(handle)) << 32) | pageNo;
  }
  TFilePage* Find(int handle, std::uint32_t pageNo) const;
  TFilePage* AllocPage();
  void Bind(TFilePage* page, int handle, std::uint32_t pageNo);
  // Takes the page off both lists, the index and the pool.
  std::unique_ptr<TFilePage> Detach(TFilePage* page);
  void LoadPage(TFilePage* page);
  // Walks the pages that bytes offset .. offset + count touch, finding each or
  // binding a new one (loaded from the file unless the range covers it whole
  // and wholeSkipsLoad), and hands use(page, whether it was cached, offset in page, byte count).
  template <class TUse>
  void ForEachPage(int handle, std::uint32_t offset, std::uint32_t count, bool wholeSkipsLoad,
                   TUse use);
  void StorePage(TFilePage* page);
  void RecordError(int handle, int error);

  void WriteBackFirstDirty();

  int Limit;
  int Busy = 0;
  TPageList<&TFilePage::OnRead, &TFilePage::ReadPrev, &TFilePage::ReadNext> ReadPages;
  TPageList<&TFilePage::OnDirty, &TFilePage::DirtyPrev, &TFilePage::DirtyNext> DirtyPages;
  std::vector<std::unique_ptr<TFilePage>> Pool;
  std::unordered_map<std::uint64_t, TFilePage*> Index;
  std::unordered_map<int, int> Errors;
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
