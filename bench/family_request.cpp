// One request and its reply between two instances (MinimizeApp 0, the
// ping): this process asks the program itself, run as a process on the
// offscreen platform, which answers from its window's event loop. Peer: a
// bare Qt program answering the same 20 bytes with 4 from a socket notifier
// of its event loop, asked over a plain Unix socket.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "QuietProcess.h"
#include "platform/FamilyLink.h"

extern char** environ;

namespace {

// Child process ids, or -1 when a child never started or was stopped; each benchmark skips when
// its id is not positive.
std::string gFolder;
pid_t gProgram = -1;
pid_t gEcho = -1;
std::string gEchoPath;

// The address is zero-filled and strncpy copies at most sizeof(sun_path) - 1 bytes, so the last
// byte stays NUL even for a path that is too long.
sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  return address;
}

// waitpid reaps the killed child, and resetting pid to -1 makes a second Stop on the same id do
// nothing, so main can call it again at exit.
void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// Waits for the condition, up to 30 s (a sanitized program starts slowly).
bool Await(const std::function<bool()>& ready) {
  // Polls every 5 ms and returns at the first true answer, so a fast start costs at most about 5
  // ms of waiting.
  const auto end = TBenchClock::now() + std::chrono::seconds(30);
  while (TBenchClock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The peer program: accepts, reads a request's 20 bytes, answers 4.
int EchoPeer(int argc, char** argv, const std::string& path) {
  QCoreApplication app(argc, argv);
  // The listener is non-blocking, so an accept with no pending connection fails at once and the
  // handler returns instead of stalling the event loop.
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  const sockaddr_un address = AddressOf(path);
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 8) != 0)
    return 1;
  QSocketNotifier notifier(listener, QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [listener] {
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    std::uint8_t request[kFamilyHeaderSize];
    std::size_t got = 0;
    // A stream may deliver the request in pieces, so recv is repeated until kFamilyHeaderSize
    // bytes arrive; on close or error the loop stops and the reply is still sent.
    while (got < sizeof request) {
      const ssize_t n = recv(fd, request + got, sizeof request - got, 0);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    const std::uint8_t reply[4] = {1, 0, 0, 0};
    // MSG_NOSIGNAL turns a write to a client that already closed into an error instead of a
    // SIGPIPE that would end the peer.
    benchmark::DoNotOptimize(send(fd, reply, sizeof reply, MSG_NOSIGNAL));
    close(fd);
  });
  return app.exec();
}

void BM_FamilyPing(benchmark::State& state) {
  if (gProgram <= 0) {
    state.SkipWithError("the program did not start");
    return;
  }
  TFamilyRequest ping;
  ping.Kind = TFamilyMessage::MinimizeApp;
  // Each iteration is one whole request and reply; any answer other than 1 marks the run as
  // failed, but the loop goes on.
  for (auto _ : state)
    if (SendFamilyRequest(static_cast<std::uint32_t>(gProgram), ping) != 1) state.SkipWithError("no answer");
}

void BM_BareSocketPing(benchmark::State& state) {
  if (gEcho <= 0) {
    state.SkipWithError("the peer did not start");
    return;
  }
  const sockaddr_un address = AddressOf(gEchoPath);
  const std::uint8_t request[kFamilyHeaderSize] = {};
  for (auto _ : state) {
    // A new connection on every iteration puts connect and accept inside the timed work.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    std::uint8_t reply[4] = {};
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        send(fd, request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request) ||
        recv(fd, reply, sizeof reply, MSG_WAITALL) != 4)
      state.SkipWithError("no answer");
    close(fd);
  }
}

}  // namespace

BENCHMARK(BM_FamilyPing)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareSocketPing)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
  // The binary starts itself again with "--echo-peer <path>" (see the spawn below), and that copy
  // becomes the peer; argc > 2 is checked before argv[2] is read.
  if (argc > 2 && std::strcmp(argv[1], "--echo-peer") == 0) return EchoPeer(argc, argv, argv[2]);
  InitializeRepeated(&argc, argv);
  // mkdtemp replaces the Xs in place, so the pattern has to be a writable array.
  char pattern[] = "/tmp/tarmola-bench-family-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  gFolder = pattern;
  setenv("HOME", gFolder.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (gFolder + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", gFolder.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  gEchoPath = gFolder + "/echo.sock";
  gEcho = SpawnQuietly({"/proc/self/exe", "--echo-peer", gEchoPath}, OwnEnvironment());
  // bind creates the socket file, so the file's existence means the peer is listening; after 30 s
  // without it the peer is killed.
  if (gEcho > 0 && !Await([] { return std::filesystem::exists(gEchoPath); })) Stop(gEcho);
  gProgram = SpawnQuietly({TARMOLA_PROGRAM}, OwnEnvironment());
  if (gProgram > 0 && !Await([] {
        TFamilyRequest ping;
        ping.Kind = TFamilyMessage::MinimizeApp;
        return SendFamilyRequest(static_cast<std::uint32_t>(gProgram), ping, 200) == 1;
      }))
    Stop(gProgram);

  ReportRuns([](const TTimesReporter& reporter) {
    // Times are in microseconds, so dividing by 1000 gives ms, and the goal of 5 ms is the 5000.0
    // compared below.
    const auto ours = reporter.Time("BM_FamilyPing/real_time"), peer = reporter.Time("BM_BareSocketPing/real_time");
    if (ours && peer && *peer > 0 && *ours > 0)
      PrintGoal("A request and reply between two instances (MinimizeApp 0) under 5 ms",
                Figure(*ours / 1000.0, 3, "ms"), "bare Qt socket ping " + Figure(*peer / 1000.0, 3, "ms"),
                *ours / *peer, *ours < 5000.0);
  });
  Stop(gProgram);
  Stop(gEcho);
  // The error_code overload reports a failed removal instead of throwing while the process exits.
  std::error_code ec;
  std::filesystem::remove_all(gFolder, ec);
  return 0;
}
