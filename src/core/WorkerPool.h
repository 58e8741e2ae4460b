#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

// A few threads kept for the whole run of the program, for drawing work that
// splits into pieces independent of each other (bands of a picture's rows).
// Run hands out the pieces one at a time to whichever thread is free, the
// calling thread included, so a piece never waits for a thread that the
// system has not woken yet. A thread starts no pool work while it is already
// running some (a piece that asks for pieces of its own runs them itself),
// and a second caller while the pool is busy runs its pieces itself too.
class TWorkerPool {
 public:
  // The pool of the program: at most four threads, the caller's counted.
  static TWorkerPool& Shared();

  // threads: how many run the pieces, the caller's counted (at least 1).
  explicit TWorkerPool(int threads);
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  int Threads() const { return static_cast<int>(Workers.size()) + 1; }

  // Runs piece(i) once for each 0 <= i < count and returns when all have run.
  // The pieces run in any order and side by side. The first exception a
  // piece throws is thrown here once every piece has finished or been
  // given up.
  template <class TPiece>
  void Run(int count, TPiece&& piece) {
    RunPieces(count, [](void* context, int i) { (*static_cast<std::remove_reference_t<TPiece>*>(context))(i); },
              &piece);
  }

 private:
  using TPieceFn = void (*)(void*, int);
  void RunPieces(int count, TPieceFn fn, void* context);
  void WorkerLoop();
  // Takes pieces of the current job until none is left.
  void TakePieces(TPieceFn fn, void* context, int count);

  std::vector<std::thread> Workers;
  // Held by the thread whose job the pool runs.
  std::mutex Running;
  std::mutex Lock;
  std::condition_variable WorkReady;
  std::condition_variable WorkersLeft;
  // The current job, under Lock.
  TPieceFn Fn = nullptr;
  void* Context = nullptr;
  int Count = 0;
  std::uint64_t Job = 0;
  bool Open = false;  // workers may still join the job
  int Joined = 0;     // workers within the job
  bool Stopping = false;
  // The next piece to hand out.
  std::atomic<int> Next{0};
  // The first exception of the current job, under Lock.
  std::exception_ptr Failure;
};
