/*
 * Runs a job's pieces on a fixed set of threads plus the caller: RunPieces publishes the job under
 * Lock and wakes the workers, and each thread takes indexes from the atomic Next counter until
 * they run out. Workers join a job only while Open is set, and each job once, tracked by the Job
 * number. RunPieces then closes the job, waits until Joined falls to zero, and rethrows the first
 * stored exception.
 */
#include "core/WorkerPool.h"

#include <algorithm>

namespace {

// Four threads cover the drawing work split this way; more would mostly wait
// on memory.
constexpr int kMostThreads = 4;

// Set while the thread runs pieces of a job.
thread_local bool InPiece = false;

struct TInPiece {
  TInPiece() { InPiece = true; }
  ~TInPiece() { InPiece = false; }
};

}  // namespace

TWorkerPool& TWorkerPool::Shared() {
  // hardware_concurrency may report 0; the clamp keeps at least the caller's thread.
  static TWorkerPool pool(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostThreads));
  return pool;
}

TWorkerPool::TWorkerPool(int threads) {
  // Starting at 1 counts the caller as one of the threads.
  for (int i = 1; i < threads; ++i) Workers.emplace_back([this] { WorkerLoop(); });
}

TWorkerPool::~TWorkerPool() {
  {
    const std::lock_guard<std::mutex> hold(Lock);
    Stopping = true;
  }
  WorkReady.notify_all();
  for (std::thread& worker : Workers) worker.join();
}

void TWorkerPool::TakePieces(TPieceFn fn, void* context, int count) {
  const TInPiece within;
  // fetch_add hands each index to exactly one thread; once past count, every thread stops.
  for (int i = Next.fetch_add(1); i < count; i = Next.fetch_add(1)) {
    try {
      fn(context, i);
    } catch (...) {
      // The pieces left are given up.
      Next.store(count);
      const std::lock_guard<std::mutex> hold(Lock);
      if (!Failure) Failure = std::current_exception();
    }
  }
}

void TWorkerPool::RunPieces(int count, TPieceFn fn, void* context) {
  if (count <= 0) return;
  if (count == 1 || Workers.empty() || InPiece || !Running.try_lock()) {
    const TInPiece within;
    for (int i = 0; i < count; ++i) fn(context, i);
    return;
  }
  // try_lock above already took Running; adopting it releases it on return or on a throw.
  const std::lock_guard<std::mutex> running(Running, std::adopt_lock);
  {
    const std::lock_guard<std::mutex> hold(Lock);
    Fn = fn, Context = context, Count = count;
    Next.store(0);
    Failure = nullptr;
    Open = true;
    ++Job;
  }
  WorkReady.notify_all();
  TakePieces(fn, context, count);
  std::exception_ptr failure;
  {
    // Every piece is taken: no worker joins any more, and those that did
    // finish theirs.
    std::unique_lock<std::mutex> hold(Lock);
    // Closing under Lock means no worker can raise Joined after this point.
    Open = false;
    WorkersLeft.wait(hold, [this] { return Joined == 0; });
    failure = Failure;
    Failure = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}

void TWorkerPool::WorkerLoop() {
  std::uint64_t seen = 0;
  for (;;) {
    TPieceFn fn = nullptr;
    void* context = nullptr;
    int count = 0;
    {
      std::unique_lock<std::mutex> hold(Lock);
      WorkReady.wait(hold, [&] { return Stopping || (Open && Job != seen); });
      if (Stopping) return;
      seen = Job;
      fn = Fn, context = Context, count = Count;
      // Joined rises under the same lock that saw Open set, so the wait in RunPieces always counts
      // this worker.
      ++Joined;
    }
    TakePieces(fn, context, count);
    {
      const std::lock_guard<std::mutex> hold(Lock);
      --Joined;
    }
    WorkersLeft.notify_one();
  }
}
