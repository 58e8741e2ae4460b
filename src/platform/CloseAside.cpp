#include "platform/CloseAside.h"

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct TCloser {
  std::mutex Lock;
  std::condition_variable Handed, Closed;
  std::deque<int> Waiting;
  bool Busy = false;
  bool Started = false;
};

// Made once and never destroyed: the worker may still be closing while the
// process ends, and a handle still waiting then is closed by the exit.
TCloser& Closer() {
  static TCloser& closer = *new TCloser;
  return closer;
}

void Work(TCloser& c) {
  std::unique_lock lock(c.Lock);
  for (;;) {
    c.Handed.wait(lock, [&] { return !c.Waiting.empty(); });
    const int handle = c.Waiting.front();
    c.Waiting.pop_front();
    c.Busy = true;
    lock.unlock();
    ::close(handle);
    lock.lock();
    c.Busy = false;
    if (c.Waiting.empty()) c.Closed.notify_all();
  }
}

}  // namespace

void CloseAside(int handle) {
  if (handle < 0) return;
  TCloser& c = Closer();
  std::lock_guard lock(c.Lock);
  if (!c.Started) {
    try {
      std::thread([&c] { Work(c); }).detach();
      c.Started = true;
    } catch (...) {
      ::close(handle);
      return;
    }
  }
  c.Waiting.push_back(handle);
  c.Handed.notify_one();
}

void SettleClosesAside() {
  TCloser& c = Closer();
  std::unique_lock lock(c.Lock);
  c.Closed.wait(lock, [&] { return c.Waiting.empty() && !c.Busy; });
}
