/*
 * Pauses the calling thread through a replaceable function. With none installed it really sleeps,
 * and zero or negative times return at once.
 */
#include "platform/Sleep.h"

#include <chrono>
#include <thread>

namespace {
std::function<void(int)>& Source() {
  static std::function<void(int)> source;
  return source;
}
}  // namespace

void SleepMs(int ms) {
  if (Source())
    Source()(ms);
  else if (ms > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetSleepSource(std::function<void(int)> source) { Source() = std::move(source); }
