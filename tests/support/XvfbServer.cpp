/*
 * Starts Xvfb with -displayfd and reads its display number from a pipe, waiting up to
 * kStartTimeoutMs for each read. pid_ is set only when a number arrived, so the destructor stops
 * only a server that started; otherwise failure_ says why.
 */
#include "support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

constexpr int kStartTimeoutMs = 15000;

}  // namespace

TXvfbServer::TXvfbServer(int width, int height, int depth) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    failure_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  // The server writes its display number into the pipe once it accepts clients.
  fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
  const std::string fd = std::to_string(pipeFds[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                        "-nolisten", "tcp", "-noreset", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Its messages would only clutter the test output.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this process's write end closed, a server that exits without writing gives end-of-file,
  // and the loop ends at once.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    failure_ = std::string("Xvfb could not be run: ") + std::strerror(spawned);
    return;
  }
  std::string number;
  pollfd ready{pipeFds[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && poll(&ready, 1, kStartTimeoutMs) > 0) {
    char bytes[16];
    const ssize_t got = read(pipeFds[0], bytes, sizeof bytes);
    if (got <= 0) break;
    number.append(bytes, static_cast<size_t>(got));
  }
  close(pipeFds[0]);
  if (number.find('\n') == std::string::npos) {
    // Stopped and reaped, so no child outlives the failed start.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    failure_ = "Xvfb did not report a display within " + std::to_string(kStartTimeoutMs / 1000) + " s";
    return;
  }
  pid_ = pid;
  // "1\n" gives ":1".
  display_ = ":" + number.substr(0, number.find('\n'));
}

TXvfbServer::~TXvfbServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}
