#pragma once

#include <cstddef>
#include <deque>
#include <string>

// The message window's queue: producers (statement runs, the trace, the
// equation solver, run-time errors) add lines; the window moves them into
// its view in batches. One instance for the whole process (`PrintF`, null
// while none exists).
class TPrintF {
 public:
  TPrintF();
  ~TPrintF();
  TPrintF(const TPrintF&) = delete;
  TPrintF& operator=(const TPrintF&) = delete;

  // Queues one line; dropped while the window is disabled or kMaxQueued
  // lines wait.
  void AddLine(const std::string& text);
  // Makes room for an error report when the queue is nearly full.
  void ClearForErrorDisplay();

  static constexpr std::size_t kMaxQueued = 10000;

  bool Enabled = true;
  bool FlushPending = false;
  std::deque<std::string> Queue;
};

extern TPrintF* PrintF;
