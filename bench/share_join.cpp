// Joining a board of 20 MB: a serving board in its own process and a board
// of this process that joins it, both woken by their sockets on a Qt event
// loop as the program runs them, until the joining board has the whole
// board and every section it asked for. Peer: the same 20 MB copied over one
// loopback socket from another process, written and read as fast as the
// socket takes them.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "ServingProcess.h"
#include "model/Obj.h"
#include "net/FreePort.h"
#include "net/Net.h"
#include "net/Sock.h"
#include "net/TestNetView.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

constexpr int kParts = 20;
constexpr std::size_t kStreamBytes = 1 << 20;

// Bytes that do not compress, the same in both processes.
std::vector<std::uint8_t> StreamContent(int part) {
  std::mt19937 random(static_cast<unsigned>(part));
  std::vector<std::uint8_t> bytes(kStreamBytes);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// The serving board: 20 parts of 1 MB each.
void FillBoard(TObj& board) {
  board.PFile = std::make_unique<TPFile>(std::string());
  for (int i = 0; i < kParts; ++i) {
    new TObj(&board, "p" + std::to_string(i), kKindControl, 0);
    const std::vector<std::uint8_t> bytes = StreamContent(i);
    TVFile stream(board.GetPFile(), "board/p" + std::to_string(i) + "!0");
    stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  }
}

// The serving board's process, made before this process's event loop so
// that it starts with none of its own; every join goes to it.
int HostPort = -1;
pid_t Host = -1;

void BM_JoinBoard20MB(benchmark::State& state) {
  if (Host <= 0) {
    state.SkipWithError("the serving board did not start");
    return;
  }
  {
    TFileM files{64};
    TProgF prog;
    TPrintF print;
    TTestNetView view;
    view.Share.Ports = {FreePort(), FreePort(), FreePort(), FreePort()};
    view.Share.AutoServe = false;
    TObj joined(nullptr, "board", kKindControl, 0);
    TNetF joiner;
    joiner.StartForBoard(&joined);
    THostRecord target;
    target.SetAddressText("127.0.0.1");
    target.SetPort(HostPort);
    TQtShareWakeups wakeups([&joiner] { bench_share::Pump(joiner); });
    TPacedTimer tick({10}, [&joiner] { return joiner.NeedsPump() ? TTickPace::Running : TTickPace::Stopped; },
                     [&joiner] { bench_share::Pump(joiner); });
    for (auto _ : state) {
      joiner.ConnectToHost(target);
      // Joined, the whole board read (it numbers this board) and the last
      // section asked for arrived.
      while (!(joiner.State == TShareState::Joined && joiner.Participant != 0 && joiner.ReceivingSection.empty()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      state.PauseTiming();
      if (!joined.GetPFile() || !joined.GetPFile()->Exists("board/p19!0")) state.SkipWithError("the board did not arrive");
      joiner.StopSharing();
      state.ResumeTiming();
    }
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(kParts * kStreamBytes) * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
  }
}

void BM_CopyContainer20MB(benchmark::State& state) {
  std::vector<std::uint8_t> all;
  for (int i = 0; i < kParts; ++i) {
    const std::vector<std::uint8_t> bytes = StreamContent(i);
    all.insert(all.end(), bytes.begin(), bytes.end());
  }
  for (auto _ : state) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    const pid_t writer = fork();
    if (writer == 0) {
      const int fd = accept(listener, nullptr, nullptr);
      std::size_t done = 0;
      while (done < all.size()) {
        const ssize_t n = write(fd, all.data() + done, all.size() - done);
        if (n <= 0) _exit(1);
        done += static_cast<std::size_t>(n);
      }
      _exit(0);
    }
    const int reader = socket(AF_INET, SOCK_STREAM, 0);
    connect(reader, reinterpret_cast<sockaddr*>(&a), sizeof a);
    std::vector<std::uint8_t> in(all.size());
    std::size_t done = 0;
    while (done < in.size()) {
      const ssize_t n = read(reader, in.data() + done, in.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    benchmark::DoNotOptimize(in.data());
    close(reader);
    close(listener);
    waitpid(writer, nullptr, 0);
  }
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(all.size()) * state.iterations() / 1e6,
                                              benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_JoinBoard20MB)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyContainer20MB)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  HostPort = FreePort();
  Host = bench_share::StartServingBoard(HostPort, FillBoard);
  QCoreApplication app(argc, argv);
  RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
    const auto ours = reporter.Time("BM_JoinBoard20MB/real_time");
    const auto peer = reporter.Time("BM_CopyContainer20MB/real_time");
    if (ours && peer && *peer > 0) {
      std::printf("\njoining over copying the container: %.2f\n", *ours / *peer);
      PrintGoal("sharing: joining a 20 MB board within 2 x copying its container over one loopback socket",
                Figure(*ours, 1, "ms") + ", load " + MachineLoad(), "socket copy " + Figure(*peer, 1, "ms"), *ours / *peer, *ours <= 2 * *peer);
    }
  });
  if (Host > 0) {
    kill(Host, SIGKILL);
    waitpid(Host, nullptr, 0);
  }
  return 0;
}
