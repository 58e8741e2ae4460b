// Page cache with 2048 pages in use: the cost of a hit and of a miss, against
// the same cache kept as plain lists searched one page at a time, and a miss
// against reading the 64 KB with pread directly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "storage/PageCache.h"

namespace {

constexpr std::uint32_t kPage = TFilePage::kSize;
constexpr int kPages = 2048;

// A sparse file of twice the pool, so that the kernel serves every read from
// memory and the figures show the cache, not the disk.
class TBenchFile {
 public:
  TBenchFile() {
    const char* dir = getenv("TMPDIR");
    Path = std::string(dir && *dir ? dir : "/tmp") + "/tarmola_benchXXXXXX";
    Handle = mkstemp(Path.data());
    if (Handle < 0 || ftruncate(Handle, off_t{2 * kPages} * kPage) != 0) std::abort();
    unlink(Path.c_str());
  }
  ~TBenchFile() { close(Handle); }
  std::string Path;
  int Handle = -1;
};

// Reads only: lists searched linearly, as the cache was first described.
class TLinearCache {
 public:
  struct TPage {
    int Handle = -1;
    std::uint32_t PageNo = 0;
    std::unique_ptr<std::uint8_t[]> Data{new std::uint8_t[kPage]};
  };

  explicit TLinearCache(int limit) : Limit(limit) {}

  void ReadCached(int handle, void* to, std::uint32_t offset, std::uint32_t count) {
    const std::uint32_t p = offset / kPage;
    const std::uint32_t q = offset % kPage;
    TPage* page = nullptr;
    for (auto it = Reads.rbegin(); it != Reads.rend(); ++it) {
      if ((*it)->Handle == handle && (*it)->PageNo == p) {
        page = *it;
        Reads.splice(Reads.end(), Reads, std::next(it).base());
        break;
      }
    }
    if (!page) {
      for (auto& owned : Pool) {
        if (owned->Handle == handle && owned->PageNo == p) {
          page = owned.get();
          break;
        }
      }
      if (page) {
        Reads.push_back(page);
      } else {
        if (static_cast<int>(Pool.size()) < Limit) {
          Pool.push_back(std::make_unique<TPage>());
          page = Pool.back().get();
        } else {
          page = Reads.front();
          Reads.pop_front();
        }
        page->Handle = handle;
        page->PageNo = p;
        if (pread(handle, page->Data.get(), kPage, off_t{p} * kPage) < 0) std::abort();
        Reads.push_back(page);
      }
    }
    std::memcpy(to, page->Data.get() + q, count);
  }

 private:
  int Limit;
  std::list<TPage*> Reads;
  std::vector<std::unique_ptr<TPage>> Pool;
};

std::vector<std::uint32_t> RandomPages(std::size_t n) {
  std::mt19937 rng(42);
  std::vector<std::uint32_t> out(n);
  for (auto& p : out) p = rng() % kPages;
  return out;
}

// The file, and a cache that has read each of its first kPages pages.
template <class TCache>
struct TFilledCache {
  TBenchFile file;
  TCache cache{kPages};
  std::uint8_t buffer[64];

  TFilledCache() {
    for (std::uint32_t p = 0; p < kPages; ++p) cache.ReadCached(file.Handle, buffer, p * kPage, 1);
  }
  void Read(std::uint32_t page) {
    cache.ReadCached(file.Handle, buffer, page * kPage + 100, sizeof buffer);
    benchmark::DoNotOptimize(buffer);
  }
};

template <class TCache>
void Hit(benchmark::State& state) {
  TFilledCache<TCache> filled;
  const std::vector<std::uint32_t> pages = RandomPages(1 << 16);
  std::size_t i = 0;
  for (auto _ : state) {
    filled.Read(pages[i]);
    i = (i + 1) & 0xFFFF;
  }
}

// Every read wants the page that left the cache longest ago: a miss that
// evicts the least recently read page and loads 64 KB.
template <class TCache>
void Miss(benchmark::State& state) {
  TFilledCache<TCache> filled;
  std::uint32_t next = kPages;
  for (auto _ : state) {
    filled.Read(next);
    next = (next + 1) % (2 * kPages);
  }
}

void PageCacheHit(benchmark::State& state) { Hit<TPageCache>(state); }
void LinearListHit(benchmark::State& state) { Hit<TLinearCache>(state); }
void PageCacheMiss(benchmark::State& state) { Miss<TPageCache>(state); }
void LinearListMiss(benchmark::State& state) { Miss<TLinearCache>(state); }

void PageCacheWriteHit(benchmark::State& state) {
  TBenchFile file;
  TPageCache cache(kPages);
  std::uint8_t buffer[64] = {};
  for (std::uint32_t p = 0; p < kPages; ++p) cache.WriteCached(file.Handle, buffer, p * kPage, 1);
  const std::vector<std::uint32_t> pages = RandomPages(1 << 16);
  std::size_t i = 0;
  for (auto _ : state) {
    cache.WriteCached(file.Handle, buffer, pages[i] * kPage + 100, sizeof buffer);
    i = (i + 1) & 0xFFFF;
  }
  cache.DropPages(file.Handle, false);
}

// The reference for a miss: the same 64 KB read into one of 2048 buffers in
// turn, so that it touches as much memory as the cache does.
void Pread64K(benchmark::State& state) {
  TBenchFile file;
  std::vector<std::unique_ptr<std::uint8_t[]>> pages(kPages);
  for (auto& page : pages) page.reset(new std::uint8_t[kPage]);
  std::uint32_t next = 0;
  for (auto _ : state) {
    std::uint8_t* to = pages[next % kPages].get();
    if (pread(file.Handle, to, kPage, off_t{next} * kPage) < 0) std::abort();
    benchmark::DoNotOptimize(to);
    next = (next + 1) % (2 * kPages);
  }
}

BENCHMARK(PageCacheHit);
BENCHMARK(LinearListHit);
BENCHMARK(PageCacheWriteHit);
BENCHMARK(PageCacheMiss);
BENCHMARK(LinearListMiss);
BENCHMARK(Pread64K);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    auto ratio = [&](const char* what, const char* ours, const char* reference) {
      if (const auto pair = reporter.Against(ours, reference)) std::printf("%-44s %8.3f\n", what, pair->Ratio());
    };
    std::printf("\nratios (time of ours / time of reference):\n");
    ratio("hit: hashed / linear lists", "PageCacheHit", "LinearListHit");
    ratio("miss: hashed / linear lists", "PageCacheMiss", "LinearListMiss");
    ratio("miss: hashed / plain pread of 64 KB", "PageCacheMiss", "Pread64K");
  });
}
