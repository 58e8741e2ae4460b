/*
 * Checks TWorkerPool::Run: every piece runs exactly once, pieces run on several threads at once,
 * nested Run calls stay on their thread, two callers can share the pool, an exception from a piece
 * reaches the caller, and a one-thread pool runs pieces in order on the caller.
 */
#include "core/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPool, RunsEveryPieceOnceJobAfterJob) {
  TWorkerPool pool(4);
  EXPECT_EQ(pool.Threads(), 4);
  // Many short jobs one after the other: a worker late for one job must not
  // take pieces of the next one as its own.
  for (int job = 0; job < 2000; ++job) {
    // Counts cycle through 1 to 13.
    const int count = 1 + job % 13;
    // Atomic counters, as pieces run on several threads at once.
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
    pool.Run(count, [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); });
    for (int i = 0; i < count; ++i) ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << job << ":" << i;
  }
  int none = 0;
  // A count of 0 calls the function no times.
  pool.Run(0, [&](int) { ++none; });
  EXPECT_EQ(none, 0);
}

TEST(WorkerPool, PiecesRunSideBySide) {
  TWorkerPool pool(3);
  // Each piece waits until all three have started: that happens only when
  // three threads take them at once.
  std::atomic<int> started{0};
  std::mutex lock;
  std::set<std::thread::id> threads;
  pool.Run(3, [&](int) {
    {
      const std::lock_guard<std::mutex> hold(lock);
      threads.insert(std::this_thread::get_id());
    }
    started.fetch_add(1);
    // The 30-second deadline ends a failing run instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (started.load() < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  });
  EXPECT_EQ(started.load(), 3);
  EXPECT_EQ(threads.size(), 3u);
}

TEST(WorkerPool, PoolWorkWithinAPieceRunsOnItsThread) {
  TWorkerPool pool(3);
  std::atomic<int> inner{0};
  pool.Run(6, [&](int) {
    const std::thread::id self = std::this_thread::get_id();
    pool.Run(5, [&](int) {
      // The inner 5 pieces run on the outer piece's thread, so 6 x 5 = 30.
      EXPECT_EQ(std::this_thread::get_id(), self);
      inner.fetch_add(1);
    });
  });
  EXPECT_EQ(inner.load(), 30);
}

TEST(WorkerPool, TwoCallersAtOnceBothFinish) {
  TWorkerPool pool(3);
  std::atomic<int> total{0};
  auto caller = [&] {
    for (int job = 0; job < 300; ++job) pool.Run(7, [&](int) { total.fetch_add(1); });
  };
  std::thread other(caller);
  caller();
  other.join();
  // 2 callers x 300 jobs x 7 pieces = 4200.
  EXPECT_EQ(total.load(), 2 * 300 * 7);
}

TEST(WorkerPool, AFailingPieceReachesTheCallerAndThePoolGoesOn) {
  TWorkerPool pool(3);
  std::atomic<int> ran{0};
  EXPECT_THROW(pool.Run(50,
                        [&](int i) {
                          ran.fetch_add(1);
                          if (i == 7) throw std::runtime_error("piece 7");
                        }),
               std::runtime_error);
  // At least eight pieces ran, the failing one among them.
  EXPECT_GE(ran.load(), 8);
  std::atomic<int> after{0};
  // The pool still runs every piece after a failure.
  pool.Run(20, [&](int) { after.fetch_add(1); });
  EXPECT_EQ(after.load(), 20);
}

TEST(WorkerPool, OneThreadRunsPiecesInOrderOnTheCaller) {
  TWorkerPool pool(1);
  std::vector<int> order;
  pool.Run(5, [&](int i) { order.push_back(i); });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
