/*
 * Asks done every millisecond until it holds or the deadline passes.
 */
#include "support/WaitUntil.h"

#include <thread>

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto giveUp = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    // One last ask, so a condition met during the final pause still counts.
    if (std::chrono::steady_clock::now() >= giveUp) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
