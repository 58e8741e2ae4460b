#pragma once

#include <sys/types.h>

#include <string>

// An X server of its own (Xvfb) for the tests and benchmarks that need X11:
// one screen of the size at the depth (24 bits unless told), on a display
// number the server picks. Stopped when destroyed.
class TXvfbServer {
 public:
  TXvfbServer(int width, int height, int depth = 24);
  ~TXvfbServer();
  TXvfbServer(const TXvfbServer&) = delete;
  TXvfbServer& operator=(const TXvfbServer&) = delete;

  bool Running() const { return pid_ > 0; }
  // The server's process while running.
  pid_t Pid() const { return pid_; }
  // ":N" while running.
  const std::string& Display() const { return display_; }
  // Why it is not running.
  const std::string& Failure() const { return failure_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string failure_;
};
