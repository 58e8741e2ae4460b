#include "platform/CloseAside.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {

// The write end of the pipe the worker takes handles from, or -1 when no
// worker could be started. The worker lives as long as the process: a
// handle still queued at exit is closed by the exit itself.
int StartWorker() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  try {
    std::thread([in = ends[0]] {
      for (;;) {
        int handle = -1;
        const ssize_t n = ::read(in, &handle, sizeof handle);
        if (n == sizeof handle) {
          ::close(handle);
        } else if (n < 0 && errno == EINTR) {
          continue;
        } else {
          return;
        }
      }
    }).detach();
  } catch (...) {
    ::close(ends[0]);
    ::close(ends[1]);
    return -1;
  }
  return ends[1];
}

}  // namespace

void CloseAside(int handle) {
  if (handle < 0) return;
  static const int worker = StartWorker();
  // A pipe write of a few bytes is whole or not at all.
  if (worker < 0 || ::write(worker, &handle, sizeof handle) != static_cast<ssize_t>(sizeof handle)) ::close(handle);
}
