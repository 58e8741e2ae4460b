#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>

#include "support/WaitUntil.h"

// For a test of code that must not wait on a pipe: should that code still
// be waiting after the deadline, a writer opens the pipe again and again
// until the code returns, so that its reader wakes and the test fails
// instead of hanging.
class TPipeRescue {
 public:
  explicit TPipeRescue(std::string path)
      : Path(std::move(path)), Writer([this] {
          if (WaitUntil([this] { return Returned.load(); })) return;
          Came = true;
          while (!Returned) {
            const int fd = open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) close(fd);
            std::this_thread::yield();
          }
        }) {}
  ~TPipeRescue() { CodeReturned(); }
  TPipeRescue(const TPipeRescue&) = delete;
  TPipeRescue& operator=(const TPipeRescue&) = delete;

  // The code under test has returned; answers whether the writer had to
  // come for it to.
  bool CodeReturned() {
    Returned = true;
    if (Writer.joinable()) Writer.join();
    return Came;
  }

 private:
  const std::string Path;
  std::atomic<bool> Returned{false};
  bool Came = false;
  std::thread Writer;
};
