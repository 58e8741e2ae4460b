#include "storage/PageCache.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/UntouchedPages.h"
#include "platform/PosixFile.h"

namespace {

off_t PageOffset(std::uint32_t pageNo) {
  return static_cast<off_t>(pageNo) * TFilePage::kSize;
}

// The bytes offset .. offset + count made zeros without writing them: what
// the file holds there is released (a hole reads as zeros) and the file grows
// to cover them. False when the file system cannot; the caller writes them.
bool ZeroRange(int handle, long long offset, long long count) {
  struct stat status;
  if (fstat(handle, &status) != 0) return false;
  const long long end = offset + count, size = status.st_size;
  if (offset < size &&
      fallocate(handle, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, std::min(end, size) - offset) != 0)
    return false;
  return end <= size || ftruncate(handle, end) == 0;
}

// WriteCached of source's bytes, or of zeros when source is null.
void WriteCachedOrZeros(TPageCache& cache, int handle, const std::uint8_t* source, std::uint32_t offset,
                        std::uint32_t count) {
  if (source) {
    cache.WriteCached(handle, source, offset, count);
    return;
  }
  static const std::uint8_t kZeros[TFilePage::kSize] = {};
  for (std::uint32_t done = 0; done < count;) {
    const std::uint32_t n = std::min(count - done, TFilePage::kSize);
    cache.WriteCached(handle, kZeros, offset + done, n);
    done += n;
  }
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
  page->Fill = 0;
  Index.emplace(Key(handle, pageNo), page);
}

void TPageCache::Unbind(TFilePage* page) {
  if (page->OnRead) ReadPages.Unlink(page);
  if (page->OnDirty) DirtyPages.Unlink(page);
  Index.erase(Key(page->Handle, page->PageNo));
  if (page == LastRead) LastRead = nullptr;
}

std::unique_ptr<TFilePage> TPageCache::Detach(TFilePage* page) {
  Unbind(page);
  std::size_t at = page->PoolIndex;
  std::unique_ptr<TFilePage> owned = std::move(Pool[at]);
  if (at + 1 != Pool.size()) {
    Pool[at] = std::move(Pool.back());
    Pool[at]->PoolIndex = at;
  }
  Pool.pop_back();
  return owned;
}

TFilePage* TPageCache::NewPage() {
  Pool.push_back(std::make_unique<TFilePage>());
  Pool.back()->PoolIndex = Pool.size() - 1;
  return Pool.back().get();
}

TFilePage* TPageCache::Release(TFilePage* page) {
  if (page->OnDirty && StorePage(page) != 0) return nullptr;
  Unbind(page);
  page->Handle = -1;
  page->PageNo = 0;
  page->Fill = 0;
  return page;
}

// A page to bind: a new one while the pool has room, else the page the lists
// say to give up. When more pages are on the read list than on the dirty
// list the least recently read page goes, otherwise the least recently
// written; a dirty page is written back first. A page whose file refuses its
// bytes is kept: then a clean page goes, or a dirty page of a file that takes
// it, and failing those the pool grows.
TFilePage* TPageCache::AllocPage() {
  if (Pool.size() < static_cast<std::size_t>(Limit)) return NewPage();
  TCacheBusy busy(*this);
  // Every bound page is on at least one list, so a full pool has a candidate.
  TFilePage* preferred = ReadPages.Length > DirtyPages.Length ? ReadPages.First : DirtyPages.First;
  if (TFilePage* page = Release(preferred)) return page;
  for (TFilePage* page = ReadPages.First; page; page = page->ReadNext)
    if (!page->OnDirty) return Release(page);
  std::unordered_set<int> refused{preferred->Handle};
  for (TFilePage* page = DirtyPages.First; page;) {
    TFilePage* next = page->DirtyNext;
    if (refused.insert(page->Handle).second) {
      if (TFilePage* released = Release(page)) return released;
    }
    page = next;
  }
  return NewPage();
}

void TPageCache::RecordReadError(int handle, int error) {
  ReadErrors.emplace(handle, error != 0 ? error : EIO);
}

int TPageCache::TakeReadError(int handle) {
  auto it = ReadErrors.find(handle);
  if (it == ReadErrors.end()) return 0;
  int error = it->second;
  ReadErrors.erase(it);
  return error;
}

int TPageCache::WriteError(int handle) const {
  auto it = WriteErrors.find(handle);
  return it == WriteErrors.end() ? 0 : it->second;
}

void TPageCache::ForgetHandle(int handle) {
  ReadErrors.erase(handle);
  WriteErrors.erase(handle);
  Strict.erase(handle);
}

// Bytes the file does not deliver (past its end, or after a failed read)
// lie beyond the page's fill and are left as they are: a page of a file
// being written is mostly past the file's end, and clearing it would cost
// more than the write.
void TPageCache::LoadPage(TFilePage* page) {
  int error = 0;
  const auto done =
      static_cast<std::uint32_t>(ReadAt(page->Handle, page->Data.get(), TFilePage::kSize, PageOffset(page->PageNo), &error));
  if (error != 0) RecordReadError(page->Handle, error);
  page->Fill = done;
}

// The page's bytes inPage .. inPage + n to the caller: those past its fill
// as zeros.
void TPageCache::CopyOut(const TFilePage* page, std::uint8_t* to, std::uint32_t inPage, std::uint32_t n) {
  const std::uint32_t held = page->Fill > inPage ? std::min(n, page->Fill - inPage) : 0;
  std::memcpy(to, page->Data.get() + inPage, held);
  std::memset(to + held, 0, n - held);
}

// Writes the page's filled bytes. A failure is kept against the handle (its
// owner is told when the handle starts failing); the caller keeps the page.
int TPageCache::StorePage(TFilePage* page) {
  const int handle = page->Handle;
  int error = 0;
  if (page->Fill == 0 || WriteAt(handle, page->Data.get(), page->Fill, PageOffset(page->PageNo), &error)) {
    WriteErrors.erase(handle);
    return 0;
  }
  if (error == 0) error = EIO;
  const bool first = WriteErrors.find(handle) == WriteErrors.end();
  WriteErrors[handle] = error;
  if (first && OnWriteError) OnWriteError(handle, error);
  return error;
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

bool TPageCache::HoldsDirtyPage(int handle, std::uint32_t offset, std::uint32_t count) const {
  if (count == 0) return false;
  const std::uint64_t last = (static_cast<std::uint64_t>(offset) + count - 1) / TFilePage::kSize;
  for (std::uint64_t pageNo = offset / TFilePage::kSize; pageNo <= last; ++pageNo)
    if (const TFilePage* page = Find(handle, static_cast<std::uint32_t>(pageNo)); page && page->OnDirty) return true;
  return false;
}

void TPageCache::ReadCached(int handle, void* destination, std::uint32_t offset,
                            std::uint32_t count) {
  auto* to = static_cast<std::uint8_t*>(destination);
  const bool strict = Strict.count(handle) != 0;
  // A long read takes the pages it finds cached from the cache and every
  // run of pages between them from the file straight to the caller, as a
  // plain read would: the file holds every byte but those of cached pages,
  // and loading pages for it would copy each byte twice and leave pages
  // that hold bytes read once. Bytes past the end read as zeros; on a
  // strict handle they are bytes never written, an error.
  if (count >= kDirectRead) {
    std::uint64_t at = offset;
    const std::uint64_t end = at + count;
    while (at < end) {
      const auto pageNo = static_cast<std::uint32_t>(at / TFilePage::kSize);
      const std::uint64_t pageEnd = std::min<std::uint64_t>(end, (std::uint64_t{pageNo} + 1) * TFilePage::kSize);
      if (TFilePage* page = Find(handle, pageNo)) {
        if (page->OnRead) ReadPages.Unlink(page);
        ReadPages.Append(page);
        const auto inPage = static_cast<std::uint32_t>(at % TFilePage::kSize);
        const auto n = static_cast<std::uint32_t>(pageEnd - at);
        CopyOut(page, to, inPage, n);
        if (strict && inPage + n > page->Fill) RecordReadError(handle, ENODATA);
        to += n;
        at = pageEnd;
        continue;
      }
      std::uint64_t runEnd = pageEnd;
      while (runEnd < end && !Find(handle, static_cast<std::uint32_t>(runEnd / TFilePage::kSize)))
        runEnd = std::min<std::uint64_t>(end, runEnd + TFilePage::kSize);
      const auto n = static_cast<long long>(runEnd - at);
      int error = 0;
      const long long done = ReadAt(handle, to, n, static_cast<long long>(at), &error);
      if (error != 0) RecordReadError(handle, error);
      else if (strict && done < n) RecordReadError(handle, ENODATA);
      std::memset(to + done, 0, static_cast<std::size_t>(n - done));
      to += n;
      at = runEnd;
    }
    return;
  }
  const auto use = [&](TFilePage* page, std::uint32_t inPage, std::uint32_t n) {
    if (ReadPages.Last != page) {
      if (page->OnRead) ReadPages.Unlink(page);
      ReadPages.Append(page);
    }
    CopyOut(page, to, inPage, n);
    // Bytes never written would read as zeros: lost data, not content.
    if (strict && inPage + n > page->Fill) RecordReadError(handle, ENODATA);
    to += n;
    LastRead = page;
  };
  const std::uint32_t inPage = offset % TFilePage::kSize;
  if (LastRead && LastRead->Handle == handle && LastRead->PageNo == offset / TFilePage::kSize &&
      count <= TFilePage::kSize - inPage) {
    use(LastRead, inPage, count);
    return;
  }
  ForEachPage(handle, offset, count, false,
              [&](TFilePage* page, bool, std::uint32_t inPage, std::uint32_t n) { use(page, inPage, n); });
}

void TPageCache::WriteCached(int handle, const void* source, std::uint32_t offset,
                             std::uint32_t count) {
  TCacheBusy busy(*this);
  const auto* from = static_cast<const std::uint8_t*>(source);
  ForEachPage(handle, offset, count, true,
              [&](TFilePage* page, bool found, std::uint32_t inPage, std::uint32_t n) {
                if (found && page->OnDirty) DirtyPages.Unlink(page);
                DirtyPages.Append(page);
                // Bytes skipped between the fill and the write are part of
                // the file once it is written back: zeros, as in a file
                // written past its end.
                if (inPage > page->Fill) std::memset(page->Data.get() + page->Fill, 0, inPage - page->Fill);
                std::memcpy(page->Data.get() + inPage, from, n);
                page->Fill = std::max(page->Fill, inPage + n);
                from += n;
              });
}

// A null source writes zeros without a buffer holding them: where the file
// takes no bytes for them they cost nothing.
void TPageCache::WriteThrough(int handle, const void* source, std::uint32_t offset, std::uint32_t count) {
  const auto* from = static_cast<const std::uint8_t*>(source);
  if (count < kDirectRead) {
    WriteCachedOrZeros(*this, handle, from, offset, count);
    return;
  }
  const std::uint64_t end = std::uint64_t{offset} + count;
  std::uint64_t at = offset;
  // The bytes for the file offset position of the current run.
  const auto bytesAt = [&](std::uint64_t position) { return from + (position - at); };
  while (at < end) {
    const auto pageNo = static_cast<std::uint32_t>(at / TFilePage::kSize);
    const std::uint64_t pageEnd = std::min<std::uint64_t>(end, (std::uint64_t{pageNo} + 1) * TFilePage::kSize);
    std::uint64_t runEnd = pageEnd;
    if (Find(handle, pageNo)) {
      WriteCachedOrZeros(*this, handle, from, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(pageEnd - at));
    } else {
      while (runEnd < end && !Find(handle, static_cast<std::uint32_t>(runEnd / TFilePage::kSize)))
        runEnd = std::min<std::uint64_t>(end, runEnd + TFilePage::kSize);
      // Pages of zeros (a cleared picture, the empty rows of a mostly empty
      // one, or zeros asked for without a buffer) take no bytes to write;
      // the pages between them go to the file in one call per stretch.
      const auto nextBorder = [&](std::uint64_t position) {
        return std::min<std::uint64_t>(runEnd, (position / TFilePage::kSize + 1) * TFilePage::kSize);
      };
      const auto zeroPage = [&](std::uint64_t position) {
        return !from || BytesAreZero(bytesAt(position), nextBorder(position) - position);
      };
      for (std::uint64_t part = at; part < runEnd;) {
        const bool zeros = zeroPage(part);
        std::uint64_t partEnd = nextBorder(part);
        while (partEnd < runEnd && zeroPage(partEnd) == zeros) partEnd = nextBorder(partEnd);
        const auto n = static_cast<long long>(partEnd - part);
        if (!(zeros && ZeroRange(handle, static_cast<long long>(part), n)) &&
            !(from && WriteAt(handle, bytesAt(part), n, static_cast<long long>(part))))
          WriteCachedOrZeros(*this, handle, from ? bytesAt(part) : nullptr, static_cast<std::uint32_t>(part),
                             static_cast<std::uint32_t>(n));
        part = partEnd;
      }
    }
    if (from) from += runEnd - at;
    at = runEnd;
  }
}

void TPageCache::WriteBackFirstDirty() {
  TFilePage* page = DirtyPages.First;
  if (StorePage(page) != 0) {
    DirtyPages.Unlink(page);
    DirtyPages.Append(page);
  } else if (page->OnRead) {
    DirtyPages.Unlink(page);
  } else {
    Detach(page);
  }
}

int TPageCache::FlushOnePage() {
  TCacheBusy busy(*this);
  if (DirtyPages.Length > 0) WriteBackFirstDirty();
  return DirtyPages.Length;
}

void TPageCache::FlushIfCrowded() {
  if (Crowded()) WriteBackFirstDirty();
}

// Pages are written in the order of their last write, as the tick would.
int TPageCache::DropPages(int handle, bool writeBack) {
  TCacheBusy busy(*this);
  int firstError = 0;
  std::unordered_set<const TFilePage*> kept;
  if (writeBack) {
    for (TFilePage* page = DirtyPages.First; page; page = page->DirtyNext) {
      if (page->Handle != handle) continue;
      if (const int error = StorePage(page); error != 0) {
        if (firstError == 0) firstError = error;
        kept.insert(page);
      }
    }
  } else {
    WriteErrors.erase(handle);
  }
  for (std::size_t i = Pool.size(); i-- > 0;) {
    TFilePage* page = Pool[i].get();
    if (page->Handle == handle && !kept.count(page)) Detach(page);
  }
  return firstError;
}
