#include "storage/PageBuffers.h"

#include <mutex>
#include <vector>

namespace {

struct TPool {
  std::mutex Lock;
  std::vector<std::uint8_t*> Kept;
  std::size_t Fresh = 0;
};

// Never destroyed: caches that outlive static destruction (a service held by
// a static) still give their buffers back safely.
TPool& Pool() {
  static TPool* pool = new TPool;
  return *pool;
}

}  // namespace

TPageBuffers::TBuffer TPageBuffers::Take() {
  TPool& pool = Pool();
  {
    std::lock_guard<std::mutex> hold(pool.Lock);
    if (!pool.Kept.empty()) {
      std::uint8_t* buffer = pool.Kept.back();
      pool.Kept.pop_back();
      return TBuffer(buffer);
    }
    ++pool.Fresh;
  }
  // Default-initialised: no byte is written until the cache fills it.
  return TBuffer(new std::uint8_t[kBufferSize]);
}

void TPageBuffers::Give(std::uint8_t* buffer) {
  if (!buffer) return;
  TPool& pool = Pool();
  {
    std::lock_guard<std::mutex> hold(pool.Lock);
    if (pool.Kept.size() < kKeepLimit) {
      pool.Kept.push_back(buffer);
      return;
    }
  }
  delete[] buffer;
}

std::size_t TPageBuffers::FreshCount() {
  TPool& pool = Pool();
  std::lock_guard<std::mutex> hold(pool.Lock);
  return pool.Fresh;
}

std::size_t TPageBuffers::KeptCount() {
  TPool& pool = Pool();
  std::lock_guard<std::mutex> hold(pool.Lock);
  return pool.Kept.size();
}
