// A 20 MB board sent to three boards on 127.0.0.1 by a send to several: the
// sharing form builds the board image once per target and steps the transfer
// from its pumps, and the serving board (the same form, as one process holds
// one listening socket) reads and opens each board it receives. The pumps run
// back to back here, so the figure is what the work costs, set against the
// Part's own ceiling of one 64 KiB chunk per 10 ms tick (6.5 MB/s), and
// against the same bytes moved over a raw loopback socket pair in the same run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "BenchSupport.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "net/SendBoardHost.h"
#include "net/Sock.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

namespace {

constexpr std::size_t kBoardBytes = std::size_t{20} << 20;
constexpr int kTargets = 3;
constexpr double kCeilingBytesPerSecond = 65536.0 * 100;

class TCountingHost : public TSendBoardHost {
 public:
  void AppendBoardPages(TObj& received) override { Pages += received.PageCount(); }
  void ReplaceBoard(std::unique_ptr<TObj>) override {}
  // A benchmark has no window: no panel, reply button or progress to show.
  void OpenSendPanel() override {}
  void AddReplyButton(const std::string&) override {}
  void ShowReplyProgress() override {}
  int Pages = 0;
};

double SecondsSince(TBenchClock::time_point start) {
  return std::chrono::duration<double>(TBenchClock::now() - start).count();
}

// The same bytes over a plain socket pair, one 64 KiB chunk at a time.
double RawCopySeconds(std::size_t bytes) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0) std::abort();
  std::vector<std::uint8_t> chunk(65536, 0x5A), in(65536);
  std::size_t sent = 0, got = 0;
  const auto start = TBenchClock::now();
  while (got < bytes) {
    if (sent < bytes) {
      const ssize_t n = send(pair[0], chunk.data(), std::min(chunk.size(), bytes - sent), 0);
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    const ssize_t r = recv(pair[1], in.data(), in.size(), 0);
    if (r > 0) got += static_cast<std::size_t>(r);
  }
  const double took = SecondsSince(start);
  close(pair[0]);
  close(pair[1]);
  return took;
}

void BM_SendBoardToThree(benchmark::State& state) {
  TFileM fileM(64);
  TProgF prog;
  TPrintF print;
  TCountingHost host;
  SetSendBoardHost(&host);
  TObj board(nullptr, "board", kKindControl, 0);
  new TObj(&board, "a", kKindControl, 0);
  {
    std::vector<std::uint8_t> bytes(kBoardBytes);
    std::mt19937 random(3);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    TVFile s(board.GetPFile(), "board/a!0");
    s.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  }
  TNetF net;
  // Without a window the board serves on the default share ports.
  net.Board = &board;
  net.StartServing();
  for (int i = 0; i < 10000 && !net.IsServing(); ++i) {
    net.PumpServer();
    net.PumpClient();
    usleep(1000);
  }
  if (!net.IsServing()) {
    state.SkipWithError("the board does not serve");
    return;
  }
  const std::string own = "127.0.0.1:" + std::to_string(net.SharePort);
  double ours = 0, raw = 0;
  std::size_t moved = 0;
  for (auto _ : state) {
    auto t = std::make_unique<TSendMessageData>("", -1, TSendState::ManyNext);
    t->Targets.assign(kTargets, own);
    net.Transfers.push_back(std::move(t));
    const auto start = TBenchClock::now();
    while (!net.Transfers.empty()) {
      net.PumpServer();
      net.PumpClient();
    }
    const double took = SecondsSince(start);
    ours += took;
    state.SetIterationTime(took);
    moved = net.SendProgress.Label == "送信終了 正常 3台 エラー 0台" ? kTargets * kBoardBytes : 0;
    if (!moved) state.SkipWithError(net.SendProgress.Label.c_str());
    raw += RawCopySeconds(kTargets * kBoardBytes);
  }
  SetSendBoardHost(nullptr);
  const double n = static_cast<double>(state.iterations());
  const double rate = static_cast<double>(moved) / (ours / n);
  state.counters["MB_per_s"] = rate / 1e6;
  state.counters["ratio_to_ceiling"] = rate / kCeilingBytesPerSecond;
  state.counters["ratio_to_raw"] = ours / raw;
  std::printf("send to three: %.1f MB/s, %.2f x the ceiling of 6.5 MB/s, %.1f x a raw socket copy\n", rate / 1e6,
              rate / kCeilingBytesPerSecond, ours / raw);
}
BENCHMARK(BM_SendBoardToThree)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter&) {});
}
