#include "storage/PageCache.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/PosixFile.h"

namespace {

off_t PageOffset(std::uint32_t pageNo) {
  return static_cast<off_t>(pageNo) * TFilePage::kSize;
}

}  // namespace

TPageCache::TPageCache(int pageLimit) : Limit(pageLimit < 1 ? 1 : pageLimit) {
  Pool.reserve(static_cast<std::size_t>(Limit));
  Index.reserve(static_cast<std::size_t>(Limit));
}

TPageCache::~TPageCache() = default;

TFilePage* TPageCache::Find(int handle, std::uint32_t pageNo) const {
  auto it = Index.find(Key(handle, pageNo));
  return it == Index.end() ? nullptr : it->second;
}

void TPageCache::Bind(TFilePage* page, int handle, std::uint32_t pageNo) {
  page->Handle = handle;
  page->PageNo = pageNo;
  Index.emplace(Key(handle, pageNo), page);
}

std::unique_ptr<TFilePage> TPageCache::Detach(TFilePage* page) {
  if (page->OnRead) ReadPages.Unlink(page);
  if (page->OnDirty) DirtyPages.Unlink(page);
  Index.erase(Key(page->Handle, page->PageNo));
  std::size_t at = page->PoolIndex;
  std::unique_ptr<TFilePage> owned = std::move(Pool[at]);
  if (at + 1 != Pool.size()) {
    Pool[at] = std::move(Pool.back());
    Pool[at]->PoolIndex = at;
  }
  Pool.pop_back();
  return owned;
}

// A page to bind: a new one while the pool has room, else the page the lists
// say to give up. When more pages are on the read list than on the dirty
// list the least recently read page goes, otherwise the least recently
// written; a dirty page is written back first.
TFilePage* TPageCache::AllocPage() {
  if (Pool.size() < static_cast<std::size_t>(Limit)) {
    Pool.push_back(std::make_unique<TFilePage>());
    Pool.back()->PoolIndex = Pool.size() - 1;
    return Pool.back().get();
  }
  TCacheBusy busy(*this);
  // Every bound page is on at least one list, so a full pool has a victim.
  TFilePage* page = ReadPages.Length > DirtyPages.Length ? ReadPages.First : DirtyPages.First;
  bool dirty = page->OnDirty;
  if (page->OnRead) ReadPages.Unlink(page);
  if (page->OnDirty) DirtyPages.Unlink(page);
  Index.erase(Key(page->Handle, page->PageNo));
  if (dirty) StorePage(page);
  page->Handle = -1;
  page->PageNo = 0;
  return page;
}

void TPageCache::RecordError(int handle, int error) {
  Errors.emplace(handle, error != 0 ? error : EIO);
}

int TPageCache::TakeFileError(int handle) {
  auto it = Errors.find(handle);
  if (it == Errors.end()) return 0;
  int error = it->second;
  Errors.erase(it);
  return error;
}

// Bytes the file does not deliver (past its end, or after a failed read)
// are zero.
void TPageCache::LoadPage(TFilePage* page) {
  int error = 0;
  const auto done =
      static_cast<std::uint32_t>(ReadAt(page->Handle, page->Data.get(), TFilePage::kSize, PageOffset(page->PageNo), &error));
  if (error != 0) RecordError(page->Handle, error);
  std::memset(page->Data.get() + done, 0, TFilePage::kSize - done);
}

// Writes the whole page. A failure is kept against the handle for the save
// that depends on it and shown; the page counts as written so that eviction
// and the tick go on (retrying would bring the same box every tick).
void TPageCache::StorePage(TFilePage* page) {
  const int handle = page->Handle;
  int error = 0;
  if (!WriteAt(handle, page->Data.get(), TFilePage::kSize, PageOffset(page->PageNo), &error)) {
    RecordError(handle, error);
    if (OnWriteError) OnWriteError(handle);
  }
}

template <class TUse>
void TPageCache::ForEachPage(int handle, std::uint32_t offset, std::uint32_t count,
                             bool wholeSkipsLoad, TUse use) {
  std::uint64_t at = offset;
  std::uint32_t left = count;
  while (left > 0) {
    const auto pageNo = static_cast<std::uint32_t>(at / TFilePage::kSize);
    const auto inPage = static_cast<std::uint32_t>(at % TFilePage::kSize);
    const std::uint32_t n = std::min(left, TFilePage::kSize - inPage);
    TFilePage* page = Find(handle, pageNo);
    const bool found = page != nullptr;
    if (!found) {
      page = AllocPage();
      Bind(page, handle, pageNo);
      if (!(wholeSkipsLoad && n == TFilePage::kSize)) LoadPage(page);
    }
    use(page, found, inPage, n);
    at += n;
    left -= n;
  }
}

void TPageCache::ReadCached(int handle, void* destination, std::uint32_t offset,
                            std::uint32_t count) {
  auto* to = static_cast<std::uint8_t*>(destination);
  ForEachPage(handle, offset, count, false,
              [&](TFilePage* page, bool found, std::uint32_t inPage, std::uint32_t n) {
                if (found && page->OnRead) ReadPages.Unlink(page);
                ReadPages.Append(page);
                std::memcpy(to, page->Data.get() + inPage, n);
                to += n;
              });
}

void TPageCache::WriteCached(int handle, const void* source, std::uint32_t offset,
                             std::uint32_t count) {
  TCacheBusy busy(*this);
  const auto* from = static_cast<const std::uint8_t*>(source);
  ForEachPage(handle, offset, count, true,
              [&](TFilePage* page, bool found, std::uint32_t inPage, std::uint32_t n) {
                if (found && page->OnDirty) DirtyPages.Unlink(page);
                DirtyPages.Append(page);
                std::memcpy(page->Data.get() + inPage, from, n);
                from += n;
              });
}

void TPageCache::WriteBackFirstDirty() {
  TFilePage* page = DirtyPages.First;
  if (page->OnRead) {
    DirtyPages.Unlink(page);
    StorePage(page);
  } else {
    std::unique_ptr<TFilePage> owned = Detach(page);
    StorePage(owned.get());
  }
}

int TPageCache::FlushOnePage() {
  TCacheBusy busy(*this);
  if (DirtyPages.Length > 0) WriteBackFirstDirty();
  return DirtyPages.Length;
}

void TPageCache::FlushIfCrowded() {
  if (DirtyPages.Length >= 16) WriteBackFirstDirty();
}

// The handle's pages leave the cache before any is written back, so a nested
// operation during a write-error box never sees them half gone.
void TPageCache::DropPages(int handle, bool writeBack) {
  TCacheBusy busy(*this);
  std::vector<std::unique_ptr<TFilePage>> toStore;
  for (TFilePage* page = DirtyPages.First; page;) {
    TFilePage* next = page->DirtyNext;
    if (page->Handle == handle) toStore.push_back(Detach(page));
    page = next;
  }
  for (std::size_t i = Pool.size(); i-- > 0;) {
    if (Pool[i]->Handle == handle) Detach(Pool[i].get());
  }
  if (writeBack) {
    for (auto& page : toStore) StorePage(page.get());
  }
}
