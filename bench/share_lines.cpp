// Journal lines through a serving board: one joined board sends a line (a
// stroke's point) and 1, 10 or 30 others must have it. The serving board is
// its own process woken by its sockets on a Qt event loop, as the program
// runs it, and the joined boards are sockets of this process. Peer: a
// process that relays the same bytes between the same sockets as soon as
// they arrive (poll and write, nothing else). Latency is one line until the
// last board has it; throughput a burst of lines.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "LoopbackSockets.h"
#include "ServingProcess.h"
#include "model/Obj.h"
#include "net/FreePort.h"
#include "net/Net.h"
#include "net/NetFrame.h"
#include "net/Sock.h"

namespace {

// What a line may take at most, as the median of its trips.
constexpr double kLineGoalMs = 1.0;
constexpr int kBurst = 200;

// A line as a pointer moving: small, relayed, and cheap to apply.
TNetBuffer PointerLine() {
  const std::string text = "@m=120,-45;";
  return MakeJournal(0x000FFFFF | 1u << 20, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The peer: accepts count connections and passes every byte one sends to
// all the others at once.
pid_t StartRawRelay(int port, int count) {
  const int listener = ListenOnLoopback(port, 64);
  if (listener < 0) return -1;
  const pid_t pid = fork();
  if (pid != 0) {
    close(listener);
    return pid;
  }
  std::vector<pollfd> fds;
  while (static_cast<int>(fds.size()) < count) fds.push_back({accept(listener, nullptr, nullptr), POLLIN, 0});
  std::vector<std::uint8_t> buffer(65536);
  for (;;) {
    poll(fds.data(), fds.size(), -1);
    for (const pollfd& from : fds) {
      if (!(from.revents & POLLIN)) continue;
      const ssize_t n = read(from.fd, buffer.data(), buffer.size());
      if (n <= 0) _exit(0);
      for (const pollfd& to : fds)
        if (to.fd != from.fd) (void)!write(to.fd, buffer.data(), static_cast<std::size_t>(n));
    }
  }
}

// The joined boards: the first sends, the others count the lines they read.
class TBoards {
 public:
  TBoards(int port, int receivers, bool serving) : Readers(static_cast<std::size_t>(receivers)) {
    for (int i = 0; i <= receivers; ++i) Sockets.push_back(SockConnect("127.0.0.1", port));
    for (int fd : Sockets)
      while (!SockIsWritable(fd)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A serving board first sends each its whole board.
    if (serving) WaitAll(7, 1);
  }
  ~TBoards() {
    for (int fd : Sockets) SockClose(fd);
  }
  void Send(const TNetBuffer& message, int times) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < times; ++i) bytes.insert(bytes.end(), message->begin(), message->end());
    std::size_t done = 0;
    while (done < bytes.size()) {
      const int n = SockSend(Sockets[0], bytes.data() + done, static_cast<int>(bytes.size() - done));
      if (n > 0) done += static_cast<std::size_t>(n);
    }
  }
  // Until every receiving board has read count more messages of the kind.
  void WaitAll(int kind, int count) {
    std::vector<int> got(Readers.size(), 0);
    std::vector<pollfd> fds;
    for (std::size_t i = 0; i < Readers.size(); ++i) fds.push_back({Sockets[i + 1], POLLIN, 0});
    std::size_t done = 0;
    while (done < Readers.size()) {
      poll(fds.data(), fds.size(), 1000);
      for (std::size_t i = 0; i < Readers.size(); ++i) {
        if (got[i] >= count) continue;
        const TFrameReader::TSource source = [&](std::uint8_t* b, int n) { return SockRecv(fds[i].fd, b, n); };
        for (;;) {
          const TReadStep step = Readers[i].Step(source);
          if (step == TReadStep::Waiting || step == TReadStep::Failed || step == TReadStep::Refused) break;
          if (step != TReadStep::Message) continue;
          if (FrameKind(HeaderOf(*Readers[i].TakeMessage())) == kind && ++got[i] == count) ++done;
        }
      }
    }
  }

 private:
  std::vector<int> Sockets;
  std::vector<TFrameReader> Readers;
};

void Run(benchmark::State& state, bool serving, int lines) {
  const int receivers = static_cast<int>(state.range(0));
  const int port = FreePort();
  // The boards of the benchmark never speak on their own; they stay.
  const auto quiet = [](TShareSettings& share) { share.CheckSeconds = 100000; };
  const pid_t host = serving ? bench_share::StartServingBoard(port, [](TObj&) {}, quiet)
                             : StartRawRelay(port, receivers + 1);
  if (host <= 0) {
    state.SkipWithError("the serving process did not start");
    return;
  }
  {
    TBoards boards(port, receivers, serving);
    const TNetBuffer line = PointerLine();
    for (auto _ : state) {
      boards.Send(line, lines);
      boards.WaitAll(8, lines);
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
  }
  kill(host, SIGKILL);
  waitpid(host, nullptr, 0);
}

void BM_ShareLineLatency(benchmark::State& state) { Run(state, true, 1); }
void BM_RawLineLatency(benchmark::State& state) { Run(state, false, 1); }
void BM_ShareLineBurst(benchmark::State& state) { Run(state, true, kBurst); }
void BM_RawLineBurst(benchmark::State& state) { Run(state, false, kBurst); }

}  // namespace

BENCHMARK(BM_ShareLineLatency)->Arg(1)->Arg(10)->Arg(30)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLineLatency)->Arg(1)->Arg(10)->Arg(30)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareLineBurst)->Arg(1)->Arg(10)->Arg(30)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLineBurst)->Arg(1)->Arg(10)->Arg(30)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  return RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
    reporter.PrintSpeedups("Raw relay's time over the serving board's (below 1: sharing is slower)",
                           "BM_ShareLineLatency", "BM_RawLineLatency");
    reporter.PrintSpeedups("The same for bursts of 200 lines", "BM_ShareLineBurst", "BM_RawLineBurst");
    for (const char* peers : {"1", "10", "30"}) {
      const auto line = reporter.Against(std::string("BM_ShareLineLatency/") + peers + "/real_time",
                                         std::string("BM_RawLineLatency/") + peers + "/real_time");
      if (!line) continue;
      const std::string load = MachineLoad();
      PrintGoal(std::string("sharing: a journal line reaches ") + peers + " boards in under 1 ms (median)",
                Figure(line->Ours, 3, "ms") + ", load " + load, "raw relay " + Figure(line->Peer, 3, "ms"),
                line->Ratio(), line->Ours < kLineGoalMs);
    }
  });
}
