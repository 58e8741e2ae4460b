// What a serving board holds while 20 joined boards each send frames at the
// limit of their kind and read nothing: sections and board-carrying journal
// lines of the largest size, texts, journal lines and small control frames,
// as fast as the loopback takes them, for a few seconds. The serving board is
// its own process woken by its sockets on a Qt event loop, as the program
// runs it. Figure: its peak resident memory over what it held serving idle,
// against the budget that all connections together may hold.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ServingProcess.h"
#include "net/NetClientData.h"
#include "net/NetFrame.h"
#include "net/Sock.h"
#include "platform/LittleEndian.h"

namespace {

constexpr int kPeers = 20;
constexpr double kSendSeconds = 8;

// A field of /proc/PID/status in kB; -1 when the process is gone.
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = -1;
  while (status >> key) {
    if (key == field + ":") {
      status >> value;
      return value;
    }
    status.ignore(1 << 10, '\n');
  }
  return -1;
}

// The header and first bytes of a frame of the size its kind allows.
std::vector<std::uint8_t> FrameStart(int peer) {
  std::vector<std::uint8_t> start(16, 0);
  switch (peer % 5) {
    case 0:
      PutLe32(start.data(), FrameHeader(TNetKind::Section, kLargeMessageLimit));
      break;
    case 1:
      PutLe32(start.data(), FrameHeader(TNetKind::Journal, kLargeMessageLimit));
      PutLe32(start.data() + 4, 0x80000000u);
      break;
    case 2: PutLe32(start.data(), FrameHeader(TNetKind::Text, kTextMessageLimit)); break;
    case 3: PutLe32(start.data(), FrameHeader(TNetKind::Journal, kJournalLineLimit)); break;
    default:
      PutLe32(start.data(), FrameHeader(TNetKind::Control, kSmallMessageLimit));
      start[4] = 'X';
      break;
  }
  return start;
}

struct TPeer {
  int Socket = -1;
  std::vector<std::uint8_t> Start;
  std::uint32_t Length = 0;
  std::uint32_t Sent = 0;
  bool Open = true;
};

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  const int port = FreePort();
  const pid_t host = bench_share::StartServingBoard(port, [](TObj&) {}, [](TShareSettings& share) {
    share.CheckSeconds = 100000;
  });
  if (host <= 0) {
    std::printf("the serving board did not start\n");
    return 1;
  }
  const long idleKb = StatusKb(host, "VmRSS");
  std::vector<TPeer> peers(kPeers);
  for (int i = 0; i < kPeers; ++i) {
    peers[i].Socket = SockConnect("127.0.0.1", port);
    peers[i].Start = FrameStart(i);
    peers[i].Length = FrameLength(GetLe32(peers[i].Start.data()));
  }
  const std::vector<std::uint8_t> filler(kSockChunk, 0);
  std::uint64_t total = 0;
  const auto start = TBenchClock::now();
  while (SecondsSince(start) < kSendSeconds) {
    std::vector<pollfd> fds;
    for (const TPeer& p : peers) fds.push_back({p.Socket, POLLOUT, 0});
    if (poll(fds.data(), fds.size(), 100) <= 0) continue;
    for (std::size_t i = 0; i < peers.size(); ++i) {
      TPeer& p = peers[i];
      if (!p.Open || !(fds[i].revents & POLLOUT)) continue;
      const std::uint8_t* data = p.Sent < p.Start.size() ? p.Start.data() + p.Sent : filler.data();
      const std::uint32_t left = p.Length - p.Sent;
      const int want = static_cast<int>(std::min<std::uint32_t>(
          left, p.Sent < p.Start.size() ? static_cast<std::uint32_t>(p.Start.size() - p.Sent) : kSockChunk));
      const ssize_t n = send(p.Socket, data, static_cast<std::size_t>(want), MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN) p.Open = false;
      if (n <= 0) continue;
      total += static_cast<std::uint64_t>(n);
      p.Sent += static_cast<std::uint32_t>(n);
      if (p.Sent == p.Length) p.Sent = 0;
    }
  }
  const long peakKb = StatusKb(host, "VmHWM");
  int dropped = 0;
  for (const TPeer& p : peers) dropped += p.Open ? 0 : 1;
  for (const TPeer& p : peers) SockClose(p.Socket);
  kill(host, SIGKILL);
  waitpid(host, nullptr, 0);
  const double overMb = static_cast<double>(peakKb - idleKb) / 1024;
  const double budgetMb = static_cast<double>(TNetLinks::kBudget) / (1 << 20);
  std::printf("\n%d peers sent %.0f MB in %.0f s (%d found their connection closed); the serving board's peak "
              "resident memory %.0f MB over its idle %.0f MB; budget %.0f MB (machine load %s)\n",
              kPeers, static_cast<double>(total) / (1 << 20), kSendSeconds, dropped, overMb,
              static_cast<double>(idleKb) / 1024, budgetMb, MachineLoad().c_str());
  PrintGoal("sharing: a serving board with 20 peers sending at their kinds' limits holds within the budget",
            Figure(overMb, 0, "MB") + " over idle", "budget " + Figure(budgetMb, 0, "MB"), overMb / budgetMb,
            peakKb > 0 && overMb <= budgetMb);
  return 0;
}
