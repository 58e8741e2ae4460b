/*
 * Runs a function in a forked child and collects the string it returns through a pipe.
 * OutputOfChild makes the pipe and forks; the child runs RunChild, which calls work, writes the
 * text with WriteAll and leaves with status 0 only when the whole text fit maxBytes and was
 * written. The parent drains the read end with ReadUntilClosed until end of file, the deadline or
 * the size limit. It kills the child on failure, reaps it in every case, and gives the text only
 * for a complete read and an exit status of 0.
 */
#include "platform/ChildOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The status for every outcome but a fully written text, an exception from work included.
constexpr int kChildFailed = 1;
constexpr std::size_t kReadChunk = 64 * 1024;

// Writes all of text; false when the reader went away.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  // write may take only part of the text, so the loop resumes at done; with SIGPIPE ignored, a
  // closed reader shows up as an error here.
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

[[noreturn]] void RunChild(int fd, const std::function<std::string()>& work, std::size_t maxBytes) {
  // A parent that stopped reading must not leave the child blocked or
  // killed by a signal it would report as a crash.
  signal(SIGPIPE, SIG_IGN);
  int status = kChildFailed;
  try {
    const std::string text = work();
    // A text over maxBytes is not written at all: the parent reads end of file, but status 1 makes
    // the result empty.
    if (text.size() <= maxBytes && WriteAll(fd, text)) status = 0;
  } catch (...) {
  }
  // _exit skips the exit handlers and static destructors of this forked copy of the parent.
  _exit(status);
}

// Reads until the child closes its end; false past the deadline or the size.
bool ReadUntilClosed(int fd, std::string& text, std::chrono::steady_clock::time_point deadline,
                     std::size_t maxBytes) {
  char buffer[kReadChunk];
  for (;;) {
    // The time left is computed again each round so that all reads share one deadline: with a 1000
    // ms limit and 300 ms spent, poll waits at most 700 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // Checked before appending, so text never exceeds maxBytes; a child that sends maxBytes + 1
    // bytes fails here.
    if (text.size() + static_cast<std::size_t>(n) > maxBytes) return false;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::optional<std::string> OutputOfChild(const std::function<std::string()>& work,
                                         std::chrono::milliseconds timeLimit, std::size_t maxBytes) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    close(fds[0]);
    RunChild(fds[1], work, maxBytes);
  }
  // Without closing its own copy of the write end, the parent would never read end of file, even
  // after the child exits.
  close(fds[1]);
  std::string text;
  const bool complete = ReadUntilClosed(fds[0], text, std::chrono::steady_clock::now() + timeLimit, maxBytes);
  close(fds[0]);
  // Killed first so that the waitpid below cannot wait on a hung child.
  if (!complete) kill(child, SIGKILL);
  int status = 0;
  // The child is always reaped, so none is left as a zombie; EINTR retries the wait.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}
