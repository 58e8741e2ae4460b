#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <tuple>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "storage/PageCache.h"
#include "support/TempDir.h"

namespace {

constexpr std::uint32_t kPage = TFilePage::kSize;

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> out(size);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : out) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return out;
}

// The cache as lists searched one by one, as the design describes it, and
// the files as the cache is expected to leave them. The real cache must give
// the same reads and the same file bytes after every operation: that pins
// down which page is evicted and which dirty page is written when.
class TListModel {
 public:
  struct TPage {
    int Handle;
    std::uint32_t PageNo;
    std::vector<std::uint8_t> Data;
    std::uint32_t Fill = 0;  // bytes the file gave or that were written
  };

  TListModel(int limit, std::map<int, std::vector<std::uint8_t>> files)
      : Files(std::move(files)), Limit(limit) {}

  void Read(int h, std::uint8_t* to, std::uint64_t at, std::uint32_t count) {
    // A long read takes its cached pages from the cache (they move to the
    // end of the read list) and the rest from the file as it is, loading
    // no page.
    if (count >= TPageCache::kDirectRead) {
      const std::vector<std::uint8_t>& file = Files[h];
      while (count > 0) {
        auto [p, q, n] = Piece(at, count);
        if (TPage* page = FindIn(Pool, h, p)) {
          Erase(Reads, page);
          Reads.push_back(page);
          std::copy_n(page->Data.begin() + q, n, to);
        } else {
          for (std::uint32_t i = 0; i < n; ++i) to[i] = at + i < file.size() ? file[at + i] : 0;
        }
        to += n, at += n, count -= n;
      }
      return;
    }
    while (count > 0) {
      auto [p, q, n] = Piece(at, count);
      TPage* page = FindIn(Reads, h, p);
      if (page) {
        Erase(Reads, page);
      } else if (!(page = FindIn(Pool, h, p))) {
        page = Alloc(h, p);
        Load(page);
      }
      Reads.push_back(page);
      std::copy_n(page->Data.begin() + q, n, to);
      to += n, at += n, count -= n;
    }
  }

  void Write(int h, const std::uint8_t* from, std::uint64_t at, std::uint32_t count) {
    while (count > 0) {
      auto [p, q, n] = Piece(at, count);
      TPage* page = FindIn(Dirty, h, p);
      if (page) {
        Erase(Dirty, page);
      } else if (!(page = FindIn(Pool, h, p))) {
        page = Alloc(h, p);
        if (n != kPage) Load(page);
      }
      Dirty.push_back(page);
      std::copy_n(from, n, page->Data.begin() + q);
      page->Fill = std::max(page->Fill, q + n);
      from += n, at += n, count -= n;
    }
  }

  int FlushOne() {
    if (!Dirty.empty()) WriteBackFirst();
    return static_cast<int>(Dirty.size());
  }
  int DirtyCount() const { return static_cast<int>(Dirty.size()); }
  void Tick() {
    if (Dirty.size() >= 16) WriteBackFirst();
  }
  void Drop(int h, bool writeBack) {
    for (TPage* page : std::vector<TPage*>(Dirty)) {
      if (page->Handle != h) continue;
      Erase(Dirty, page);
      if (writeBack) Store(page);
    }
    std::vector<TPage*> pages;
    for (const auto& page : Pool) {
      if (page->Handle == h) pages.push_back(page.get());
    }
    for (TPage* page : pages) Free(page);
  }

  std::map<int, std::vector<std::uint8_t>> Files;

 private:
  static std::tuple<std::uint32_t, std::uint32_t, std::uint32_t> Piece(std::uint64_t at,
                                                                       std::uint32_t count) {
    auto p = static_cast<std::uint32_t>(at / kPage);
    auto q = static_cast<std::uint32_t>(at % kPage);
    return {p, q, std::min(count, kPage - q)};
  }
  static TPage* FindIn(const std::vector<TPage*>& list, int h, std::uint32_t p) {
    for (TPage* page : list) {
      if (page->Handle == h && page->PageNo == p) return page;
    }
    return nullptr;
  }
  static TPage* FindIn(const std::vector<std::unique_ptr<TPage>>& pool, int h, std::uint32_t p) {
    for (const auto& page : pool) {
      if (page->Handle == h && page->PageNo == p) return page.get();
    }
    return nullptr;
  }
  static bool Erase(std::vector<TPage*>& list, TPage* page) {
    auto it = std::find(list.begin(), list.end(), page);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
  }
  TPage* Alloc(int h, std::uint32_t p) {
    TPage* page;
    if (static_cast<int>(Pool.size()) < Limit) {
      Pool.push_back(std::make_unique<TPage>(TPage{h, p, std::vector<std::uint8_t>(kPage)}));
      page = Pool.back().get();
    } else if (Reads.size() > Dirty.size()) {
      page = Reads.front();
      Erase(Reads, page);
      if (Erase(Dirty, page)) Store(page);
    } else {
      page = Dirty.front();
      Erase(Dirty, page);
      Erase(Reads, page);
      Store(page);
    }
    page->Handle = h;
    page->PageNo = p;
    page->Fill = 0;
    return page;
  }
  void Free(TPage* page) {
    Erase(Reads, page);
    Erase(Dirty, page);
    std::erase_if(Pool, [page](const auto& owned) { return owned.get() == page; });
  }
  void WriteBackFirst() {
    TPage* page = Dirty.front();
    Dirty.erase(Dirty.begin());
    Store(page);
    if (!FindIn(Reads, page->Handle, page->PageNo)) Free(page);
  }
  void Load(TPage* page) {
    const auto& file = Files[page->Handle];
    std::fill(page->Data.begin(), page->Data.end(), 0);
    std::size_t from = std::size_t{page->PageNo} * kPage;
    page->Fill = 0;
    for (std::size_t i = 0; i < kPage && from + i < file.size(); ++i, ++page->Fill) page->Data[i] = file[from + i];
  }
  // A page writes what it holds of the file and no more: files grow by the
  // bytes written, never to a page border.
  void Store(TPage* page) {
    auto& file = Files[page->Handle];
    std::size_t from = std::size_t{page->PageNo} * kPage;
    if (file.size() < from + page->Fill) file.resize(from + page->Fill);
    std::copy_n(page->Data.begin(), page->Fill, file.begin() + static_cast<long>(from));
  }

  int Limit;
  std::vector<std::unique_ptr<TPage>> Pool;
  std::vector<TPage*> Reads;
  std::vector<TPage*> Dirty;
};

struct TWorkload {
  int Limit;
  std::uint32_t PagesPerFile;
  int Operations;
  std::uint32_t Seed;
};

class PageCacheWorkload : public testing::TestWithParam<TWorkload> {};

// Random reads, writes, ticks, flushes and drops over two files. Reads must
// match the model, the files must match it after every operation, and after
// the final write-back each file must hold exactly what was written (the
// shadow), not a byte more.
TEST_P(PageCacheWorkload, MatchesListModelAndShadowFiles) {
  const TWorkload w = GetParam();
  std::mt19937 rng(w.Seed);
  const std::uint32_t span = w.PagesPerFile * kPage;
  TTempFile a(Pattern(3 * kPage + 1234, 1));
  TTempFile b;
  std::map<int, std::vector<std::uint8_t>> shadow{{a.Handle, a.Bytes()}, {b.Handle, {}}};
  TListModel model(w.Limit, shadow);
  TPageCache cache(w.Limit);

  auto pick = [&](std::uint32_t below) { return static_cast<std::uint32_t>(rng() % below); };
  std::vector<std::uint8_t> got, want;
  for (int op = 0; op < w.Operations; ++op) {
    const int h = pick(2) ? a.Handle : b.Handle;
    const std::uint32_t kind = pick(100);
    std::uint32_t at = pick(span);
    std::uint32_t count = pick(3) == 0 ? kPage * (1 + pick(2)) : 1 + pick(3 * kPage / 2);
    if (pick(4) == 0) at -= at % kPage;  // whole pages now and then
    count = std::min(count, span - at);
    SCOPED_TRACE("op " + std::to_string(op));
    if (kind < 45) {
      got.assign(count, 0xEE);
      want.assign(count, 0xDD);
      cache.ReadCached(h, got.data(), at, count);
      model.Read(h, want.data(), at, count);
      ASSERT_EQ(got, want);
    } else if (kind < 90) {
      std::vector<std::uint8_t> data = Pattern(count, rng());
      cache.WriteCached(h, data.data(), at, count);
      model.Write(h, data.data(), at, count);
      auto& s = shadow[h];
      if (s.size() < std::size_t{at} + count) s.resize(std::size_t{at} + count);
      std::copy(data.begin(), data.end(), s.begin() + at);
    } else if (kind < 96) {
      cache.FlushIfCrowded();
      model.Tick();
    } else if (kind < 98) {
      ASSERT_EQ(cache.FlushOnePage(), model.FlushOne());
    } else {
      const bool writeBack = pick(2);
      cache.DropPages(h, writeBack);
      model.Drop(h, writeBack);
      if (!writeBack) shadow[h] = model.Files[h];  // the dropped changes are gone
    }
    ASSERT_EQ(cache.DirtyCount(), model.DirtyCount());
    ASSERT_EQ(a.Size(), model.Files[a.Handle].size());
    ASSERT_EQ(b.Size(), model.Files[b.Handle].size());
    if (op % 16 == 0) {
      ASSERT_EQ(a.Bytes(), model.Files[a.Handle]);
      ASSERT_EQ(b.Bytes(), model.Files[b.Handle]);
    }
  }
  ASSERT_EQ(a.Bytes(), model.Files[a.Handle]);
  ASSERT_EQ(b.Bytes(), model.Files[b.Handle]);
  cache.DropPages(a.Handle, true);
  cache.DropPages(b.Handle, true);
  EXPECT_EQ(cache.PagesInUse(), 0);
  for (TTempFile* f : {&a, &b}) {
    EXPECT_EQ(f->Bytes(), shadow[f->Handle]);
    EXPECT_EQ(cache.TakeReadError(f->Handle), 0);
    EXPECT_EQ(cache.WriteError(f->Handle), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(, PageCacheWorkload,
                         testing::Values(TWorkload{5, 8, 1500, 11},    // constant eviction
                                         TWorkload{24, 16, 1500, 12},  // ticks find 16 dirty
                                         TWorkload{1, 4, 400, 13}),    // a single page
                         [](const testing::TestParamInfo<TWorkload>& info) {
                           return "Limit" + std::to_string(info.param.Limit);
                         });

TEST(PageCache, ReadsSplitAtPageBordersAndZeroPastTheEnd) {
  const std::vector<std::uint8_t> content = Pattern(3 * kPage + 100, 7);
  TTempFile file(content);
  TPageCache cache(8);
  struct TCase {
    std::uint32_t At, Count;
  };
  for (TCase c : {TCase{0, 1}, TCase{kPage - 3, 6}, TCase{kPage - 1, 2 * kPage + 2},
                  TCase{3 * kPage + 50, 50}, TCase{3 * kPage + 90, 5000}, TCase{9 * kPage, 10}}) {
    SCOPED_TRACE(c.At);
    std::vector<std::uint8_t> got(c.Count, 0xEE);
    cache.ReadCached(file.Handle, got.data(), c.At, c.Count);
    for (std::uint32_t i = 0; i < c.Count; ++i) {
      std::size_t at = std::size_t{c.At} + i;
      ASSERT_EQ(got[i], at < content.size() ? content[at] : 0) << at;
    }
  }
  EXPECT_EQ(cache.TakeReadError(file.Handle), 0);
  EXPECT_EQ(cache.DirtyCount(), 0);
  EXPECT_EQ(file.Bytes(), content);  // reading never writes
}

// On a descriptor opened for writing only, every load fails: a load shows up
// as an error against the handle.
TEST(PageCache, LargeReadsOfUncachedPagesPassTheCacheAndSeeWhatIsCached) {
  const std::vector<std::uint8_t> content = Pattern(4 * kPage + 100, 9);
  TTempFile file(content);
  TPageCache cache(8);
  std::vector<std::uint8_t> got(2 * kPage + 10);
  cache.ReadCached(file.Handle, got.data(), kPage / 2, static_cast<std::uint32_t>(got.size()));
  EXPECT_TRUE(std::equal(got.begin(), got.end(), content.begin() + kPage / 2));
  EXPECT_EQ(cache.PagesInUse(), 0) << "a large read leaves the cache as it was";
  // A byte written and not yet written back is read from its page.
  const std::uint8_t mark = static_cast<std::uint8_t>(content[2 * kPage + 5] ^ 0xFF);
  cache.WriteCached(file.Handle, &mark, 2 * kPage + 5, 1);
  cache.ReadCached(file.Handle, got.data(), kPage / 2, static_cast<std::uint32_t>(got.size()));
  EXPECT_EQ(got[2 * kPage + 5 - kPage / 2], mark);
  // Past the end: zeros.
  std::vector<std::uint8_t> tail(2 * kPage, 0xEE);
  cache.ReadCached(file.Handle, tail.data(), 4 * kPage, static_cast<std::uint32_t>(tail.size()));
  EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 100, content.begin() + 4 * kPage));
  EXPECT_EQ(std::count(tail.begin() + 100, tail.end(), 0), static_cast<long>(tail.size() - 100));
}

TEST(PageCache, OnlyPartialPageWritesLoadThePage) {
  struct TCase {
    std::uint32_t At, Count;
    bool Loads;
  };
  for (TCase c : {TCase{0, kPage, false}, TCase{kPage, 2 * kPage, false}, TCase{1, kPage - 1, true},
                  TCase{0, kPage - 1, true}, TCase{0, kPage + 1, true}}) {
    SCOPED_TRACE(std::to_string(c.At) + "+" + std::to_string(c.Count));
    TTempFile file(Pattern(4 * kPage, 3), O_WRONLY);
    TPageCache cache(8);
    std::vector<std::uint8_t> data(c.Count, 0x5A);
    cache.WriteCached(file.Handle, data.data(), c.At, c.Count);
    EXPECT_EQ(cache.TakeReadError(file.Handle), c.Loads ? EBADF : 0);
  }
}

TEST(PageCache, TickWritesNothingBelowSixteenDirtyPagesAndThenTheOldestOnly) {
  TTempFile file;
  TPageCache cache(64);
  const std::uint8_t marks[] = {1, 2};
  for (std::uint32_t p = 0; p < 15; ++p) cache.WriteCached(file.Handle, &marks[0], p * kPage, 1);
  cache.FlushIfCrowded();
  EXPECT_EQ(file.Size(), 0u);
  EXPECT_EQ(cache.DirtyCount(), 15);

  cache.WriteCached(file.Handle, &marks[0], 15 * kPage, 1);
  cache.WriteCached(file.Handle, &marks[1], 0, 1);  // page 0 is now the most recently written
  cache.FlushIfCrowded();
  EXPECT_EQ(cache.DirtyCount(), 15);
  std::vector<std::uint8_t> bytes = file.Bytes();
  ASSERT_EQ(bytes.size(), kPage + 1);  // page 1 alone, up to its one byte
  EXPECT_EQ(bytes[kPage], 1);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), static_cast<long>(kPage));
  EXPECT_EQ(cache.PagesInUse(), 15);  // written and never read: freed

  cache.FlushIfCrowded();
  EXPECT_EQ(file.Size(), kPage + 1);
}

TEST(PageCache, EvictionWritesBackTheLeastRecentlyWrittenPage) {
  TTempFile file;
  TPageCache cache(2);
  const std::uint8_t a = 0xA1, b = 0xB2;
  cache.WriteCached(file.Handle, &a, 0, 1);
  cache.WriteCached(file.Handle, &b, kPage, 1);
  std::uint8_t got = 0xFF;
  cache.ReadCached(file.Handle, &got, 5 * kPage, 1);  // needs a page: page 0 goes
  EXPECT_EQ(got, 0);
  std::vector<std::uint8_t> bytes = file.Bytes();
  ASSERT_EQ(bytes.size(), 1u);
  EXPECT_EQ(bytes[0], a);
  cache.ReadCached(file.Handle, &got, kPage, 1);  // still cached
  EXPECT_EQ(got, b);
  EXPECT_EQ(file.Size(), 1u);
}

TEST(PageCache, DropPagesWritesBackOnlyWhenAskedAndForgetsThePages) {
  for (bool writeBack : {true, false}) {
    SCOPED_TRACE(writeBack);
    const std::vector<std::uint8_t> content = Pattern(kPage + 10, 5);
    TTempFile file(content);
    TTempFile other;
    TPageCache cache(8);
    std::vector<std::uint8_t> data(100, 0x77);
    cache.WriteCached(file.Handle, data.data(), kPage - 50, 100);
    cache.WriteCached(other.Handle, data.data(), 0, 1);
    cache.DropPages(file.Handle, writeBack);
    EXPECT_EQ(cache.PagesInUse(), 1);
    EXPECT_EQ(cache.DirtyCount(), 1);  // the other file's page stays
    std::vector<std::uint8_t> expected = content;
    if (writeBack) {
      expected.resize(kPage + 50);  // the file grew by what was written
      std::fill_n(expected.begin() + kPage - 50, 100, 0x77);
    }
    EXPECT_EQ(file.Bytes(), expected);
    std::vector<std::uint8_t> got(100);
    cache.ReadCached(file.Handle, got.data(), kPage - 50, 100);  // from the file again
    expected.resize(2 * kPage);  // zeros past the end
    EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin() + kPage - 50));
    EXPECT_EQ(other.Size(), 0u);
  }
}

// Short reads in one page find it again without the index; once the page
// has left the pool (dropped, or given up for another file's page) the next
// read loads the file's bytes as they are now.
TEST(PageCache, ShortReadsSeeTheFileAgainOnceTheirPageIsGone) {
  const std::vector<std::uint8_t> first = Pattern(kPage, 3), second = Pattern(kPage, 5), third = Pattern(kPage, 6),
                                  others = Pattern(kPage, 4);
  TTempFile file(first), other(others);
  TPageCache cache(1);
  const auto read4 = [&](const TTempFile& from, std::uint32_t at) {
    std::vector<std::uint8_t> got(4);
    cache.ReadCached(from.Handle, got.data(), at, 4);
    return got;
  };
  const auto bytes4 = [](const std::vector<std::uint8_t>& from, std::size_t at) {
    return std::vector<std::uint8_t>(from.begin() + static_cast<std::ptrdiff_t>(at), from.begin() + static_cast<std::ptrdiff_t>(at + 4));
  };
  const auto rewrite = [&](const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(pwrite(file.Handle, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  };
  EXPECT_EQ(read4(file, 100), bytes4(first, 100));
  rewrite(second);
  EXPECT_EQ(read4(file, 200), bytes4(first, 200)) << "the cached page serves the read";
  cache.DropPages(file.Handle, false);
  EXPECT_EQ(read4(file, 200), bytes4(second, 200));
  EXPECT_EQ(read4(other, 8), bytes4(others, 8));  // takes the only page
  rewrite(third);
  EXPECT_EQ(read4(file, 300), bytes4(third, 300));
}

// A page its file refuses stays dirty and readable, whichever path tried to
// write it: nothing written is dropped because a disk is full. The owner is
// told once when the file starts refusing, and the error stays readable
// until a write-back of that file works again.
TEST(PageCache, RefusedPagesStayDirtyAndTheOwnerIsToldOnce) {
  enum TPath { Flush, Tick, Evict, Drop };
  for (TPath path : {Flush, Tick, Evict, Drop}) {
    SCOPED_TRACE(path);
    int full = open("/dev/full", O_RDWR);
    ASSERT_GE(full, 0);
    TTempFile good;
    TPageCache cache(path == Evict ? 2 : 32);
    std::vector<std::pair<int, int>> told;
    cache.OnWriteError = [&](int handle, int error) { told.emplace_back(handle, error); };
    const int pages = path == Tick ? 16 : 2;
    for (int p = 0; p < pages; ++p) {
      const std::uint8_t x = static_cast<std::uint8_t>(9 + p);
      cache.WriteCached(full, &x, static_cast<std::uint32_t>(p) * kPage, 1);
    }
    const std::uint8_t y = 0x44;
    cache.WriteCached(good.Handle, &y, 0, 1);
    switch (path) {
      case Flush:
        cache.FlushOnePage();
        cache.FlushOnePage();
        break;
      case Tick:
        cache.FlushIfCrowded();
        break;
      case Evict:
        // Both pages of /dev/full are refused: the pool grows for this one.
        cache.WriteCached(good.Handle, &y, kPage, 1);
        EXPECT_EQ(cache.PagesInUse(), 3);
        break;
      case Drop:
        EXPECT_EQ(cache.DropPages(full, true), ENOSPC);
        break;
    }
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{full, ENOSPC}}));
    EXPECT_EQ(cache.WriteError(full), ENOSPC);
    EXPECT_EQ(cache.WriteError(good.Handle), 0);
    // Every byte written is still there to read.
    for (int p = 0; p < pages; ++p) {
      std::uint8_t got = 0;
      cache.ReadCached(full, &got, static_cast<std::uint32_t>(p) * kPage, 1);
      EXPECT_EQ(got, 9 + p) << p;
    }
    EXPECT_GE(cache.DirtyCount(), pages);
    EXPECT_EQ(cache.DropPages(full, false), 0);
    EXPECT_EQ(cache.WriteError(full), 0);
    close(full);
  }
}

// A file that takes its pages again ends the refusal: the pages are written
// and a later refusal is told again.
TEST(PageCache, RefusedPagesAreWrittenOnceTheFileTakesThem) {
  TTempFile file;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{kPage / 2, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    TPageCache cache(4);
    int told = 0;
    cache.OnWriteError = [&](int, int) { ++told; };
    std::vector<std::uint8_t> data(kPage, 0x42);
    cache.WriteCached(file.Handle, data.data(), 0, kPage);
    const int refused = cache.DropPages(file.Handle, true);
    const int dirty = cache.DirtyCount();
    rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &none);
    const int written = cache.DropPages(file.Handle, true);
    _exit(refused == EFBIG && dirty == 1 && written == 0 && cache.DirtyCount() == 0 && cache.PagesInUse() == 0 &&
                  cache.WriteError(file.Handle) == 0 && told == 1
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(file.Bytes(), std::vector<std::uint8_t>(kPage, 0x42));
}

// A temp file's bytes in use were all written through the cache: reading
// one that never was is lost data, not zeros to save.
TEST(PageCache, StrictHandleReadsOfUnwrittenBytesAreErrors) {
  TTempFile file;
  TPageCache cache(4);
  cache.MarkStrict(file.Handle);
  std::vector<std::uint8_t> data(5000, 0x31);
  cache.WriteCached(file.Handle, data.data(), 0, 5000);
  std::vector<std::uint8_t> got(5000);
  cache.ReadCached(file.Handle, got.data(), 0, 5000);
  EXPECT_EQ(cache.TakeReadError(file.Handle), 0);
  EXPECT_EQ(got, data);
  cache.DropPages(file.Handle, true);
  cache.ReadCached(file.Handle, got.data(), 100, 5000);  // 100 bytes past the end
  EXPECT_EQ(cache.TakeReadError(file.Handle), ENODATA);
  cache.ReadCached(file.Handle, got.data(), 0, 4096);
  EXPECT_EQ(cache.TakeReadError(file.Handle), 0);
  // A long read, which passes the cache, finds the same.
  std::vector<std::uint8_t> longRead(TPageCache::kDirectRead * 2);
  cache.ReadCached(file.Handle, longRead.data(), 0, static_cast<std::uint32_t>(longRead.size()));
  EXPECT_EQ(cache.TakeReadError(file.Handle), ENODATA);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), longRead.begin()));
  cache.ForgetHandle(file.Handle);
  cache.DropPages(file.Handle, false);
  cache.ReadCached(file.Handle, got.data(), 100, 5000);  // no longer strict
  EXPECT_EQ(cache.TakeReadError(file.Handle), 0);
}

// A long write of fresh bytes takes no page: its runs go to the file, and
// only pages the cache already holds take their share. Runs of zeros read as
// zeros over whatever the file held there, and past its end too, also when
// they lie between bytes (a mostly empty picture) or no buffer holds them.
TEST(PageCache, LongWritesGoToTheFileButIntoPagesTheCacheHolds) {
  enum class TContent { Bytes, Zeros, ZeroPagesBetweenBytes };
  struct TCase {
    const char* What;
    TContent Content;
    bool Buffered;
  };
  for (const TCase& c : {TCase{"bytes", TContent::Bytes, true}, TCase{"zeros", TContent::Zeros, true},
                         TCase{"zero pages between bytes", TContent::ZeroPagesBetweenBytes, true},
                         TCase{"zeros without a buffer", TContent::Zeros, false}}) {
    SCOPED_TRACE(c.What);
    const std::vector<std::uint8_t> old = Pattern(3 * kPage, 5);
    TTempFile file(old);
    TPageCache cache(8);
    cache.MarkStrict(file.Handle);
    std::vector<std::uint8_t> got(100);
    cache.ReadCached(file.Handle, got.data(), kPage + 10, 100);  // page 1 is held
    ASSERT_EQ(cache.PagesInUse(), 1);
    // From the middle of page 0 to the middle of page 4, past the file's end.
    const std::uint32_t at = kPage / 2, count = 4 * kPage;
    std::vector<std::uint8_t> bytes = c.Content == TContent::Zeros ? std::vector<std::uint8_t>(count, 0) : Pattern(count, 9);
    if (c.Content == TContent::ZeroPagesBetweenBytes) {
      // File page 2 and the start of page 3 are zeros over the file's old
      // bytes, then bytes, then zeros from page 4 on, past the file's end.
      std::fill(bytes.begin() + (2 * kPage - at), bytes.begin() + (3 * kPage + 100 - at), 0);
      std::fill(bytes.begin() + (4 * kPage - at), bytes.end(), 0);
    }
    cache.WriteThrough(file.Handle, c.Buffered ? bytes.data() : nullptr, at, count);
    EXPECT_EQ(cache.PagesInUse(), 1);
    EXPECT_TRUE(cache.HoldsDirtyPage(file.Handle, kPage, 1));
    std::vector<std::uint8_t> expected = old;
    expected.resize(at + count);
    std::copy(bytes.begin(), bytes.end(), expected.begin() + at);
    std::vector<std::uint8_t> all(expected.size());
    cache.ReadCached(file.Handle, all.data(), 0, static_cast<std::uint32_t>(all.size()));
    EXPECT_EQ(cache.TakeReadError(file.Handle), 0);
    EXPECT_EQ(all, expected);
    ASSERT_EQ(cache.DropPages(file.Handle, true), 0);
    EXPECT_EQ(file.Bytes(), expected);
  }
}

// A file that refuses the run does not lose it: the bytes wait in pages, as
// those of a refused write-back do.
TEST(PageCache, LongWriteTheFileRefusesStaysInPages) {
  for (const bool zeros : {false, true}) {
    SCOPED_TRACE(zeros ? "zeros" : "bytes");
    const std::vector<std::uint8_t> old = Pattern(kPage, 2);
    TTempFile file(old, O_RDONLY);
    TPageCache cache(8);
    const std::vector<std::uint8_t> bytes = zeros ? std::vector<std::uint8_t>(2 * kPage, 0) : Pattern(2 * kPage, 4);
    if (zeros)
      cache.WriteThrough(file.Handle, nullptr, 0, 2 * kPage);
    else
      cache.WriteThrough(file.Handle, bytes.data(), 0, 2 * kPage);
    EXPECT_TRUE(cache.HoldsDirtyPage(file.Handle, 0, 1));
    EXPECT_TRUE(cache.HoldsDirtyPage(file.Handle, kPage, 1));
    std::vector<std::uint8_t> got(2 * kPage, 0xEE);
    cache.ReadCached(file.Handle, got.data(), 0, 2 * kPage);
    EXPECT_EQ(got, bytes);
    EXPECT_NE(cache.DropPages(file.Handle, true), 0);
    EXPECT_EQ(file.Bytes(), old);
    cache.DropPages(file.Handle, false);
  }
}

TEST(PageCache, FailedReadIsKeptAndGivesZeros) {
  int folder = open(TempFolder().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  TPageCache cache(4);
  std::vector<std::uint8_t> got(10, 0xEE);
  cache.ReadCached(folder, got.data(), 100, 10);
  EXPECT_EQ(got, std::vector<std::uint8_t>(10, 0));
  EXPECT_EQ(cache.TakeReadError(folder), EISDIR);
  cache.DropPages(folder, false);
  close(folder);
}

// A file-size limit stands in for a disk that fills up in the middle of a
// page: the first write is short, the next one fails, and the page waits.
TEST(PageCache, ShortWriteThenFullDiskIsReported) {
  TTempFile file;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{kPage + kPage / 2, kPage + kPage / 2};
    setrlimit(RLIMIT_FSIZE, &limit);
    TPageCache cache(4);
    std::vector<std::uint8_t> data(2 * kPage, 0x42);
    cache.WriteCached(file.Handle, data.data(), 0, 2 * kPage);
    cache.FlushOnePage();
    int first = cache.WriteError(file.Handle);
    cache.FlushOnePage();
    int second = cache.WriteError(file.Handle);
    _exit(first == 0 && second == EFBIG && cache.DirtyCount() == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::vector<std::uint8_t> bytes = file.Bytes();
  EXPECT_EQ(bytes.size(), kPage + kPage / 2);  // the short write's part landed
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0x42; }));
}

}  // namespace

namespace {

// Fills the process's page buffers with marks: a cache that took them
// without tracking their fill would show the marks as content.
void LeaveMarksInPooledBuffers(int pages) {
  TTempFile scratch;
  TPageCache cache(pages);
  const std::vector<std::uint8_t> marks(static_cast<std::size_t>(pages) * kPage, 0xAB);
  cache.WriteCached(scratch.Handle, marks.data(), 0, static_cast<std::uint32_t>(marks.size()));
  ASSERT_EQ(cache.DropPages(scratch.Handle, true), 0);
}

}  // namespace

TEST(PageCache, ReusedBuffersShowNoBytesOfTheirLastUse) {
  struct TCase {
    std::uint32_t At, Count;  // a write into an empty file
    std::uint32_t ReadCount;  // then a read from 0: short or past the direct-read size
  };
  for (TCase c : {TCase{100, 10, 300}, TCase{100, 10, 2 * kPage}, TCase{kPage + 5, 20, 2 * kPage},
                  TCase{0, 7, kPage}}) {
    SCOPED_TRACE(std::to_string(c.At) + "+" + std::to_string(c.Count) + " read " + std::to_string(c.ReadCount));
    LeaveMarksInPooledBuffers(4);
    TTempFile file;
    TPageCache cache(4);
    const std::vector<std::uint8_t> data = Pattern(c.Count, c.At);
    cache.WriteCached(file.Handle, data.data(), c.At, c.Count);
    std::vector<std::uint8_t> expected(std::max<std::size_t>(c.ReadCount, c.At + c.Count), 0);
    std::copy(data.begin(), data.end(), expected.begin() + c.At);
    std::vector<std::uint8_t> got(c.ReadCount, 0xEE);
    cache.ReadCached(file.Handle, got.data(), 0, c.ReadCount);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin())) << "read before write-back";
    ASSERT_EQ(cache.DropPages(file.Handle, true), 0);
    // The bytes skipped before the write are zeros in the file, and the file
    // ends with the last byte written.
    expected.resize(c.At + c.Count);
    EXPECT_EQ(file.Bytes(), expected);
  }
}

TEST(PageCache, PagesOfEverySaveComeFromBuffersKeptForTheProcess) {
  constexpr int kPages = 32;
  const std::vector<std::uint8_t> bytes = Pattern(kPages * kPage, 5);
  const auto save = [&] {
    TTempFile file;
    TPageCache cache(kPages);  // each save's cache is new, as each service is
    cache.WriteCached(file.Handle, bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    EXPECT_EQ(cache.DropPages(file.Handle, true), 0);
    EXPECT_EQ(file.Bytes(), bytes);
  };
  save();
  EXPECT_GE(TPageBuffers::KeptCount(), static_cast<std::size_t>(kPages));
  const std::size_t fresh = TPageBuffers::FreshCount();
  save();
  save();
  EXPECT_EQ(TPageBuffers::FreshCount(), fresh) << "later saves take no fresh memory";
}
