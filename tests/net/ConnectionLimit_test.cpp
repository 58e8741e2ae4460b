// A serving board under a flood of idle connections: the table stays well
// below the descriptors the process may hold, and the newest connections are
// refused, so the rest of the program can still open what it needs.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "FreePort.h"
#include "TestNetView.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "script/PrintF.h"
#include "support/FakeClock.h"
#include "support/WaitUntil.h"

namespace {

TEST(ConnectionLimit, TheTableTakesHalfOfWhatTheProgramsReserveLeaves) {
  struct TCase {
    std::uint64_t openFiles;
    int capacity;
  };
  const TCase cases[] = {
      {0, 2047},         // no limit: the client numbers bound the table
      {1024, 384},       // (1024 - 256) / 2: most desktops
      {4096, 1920},      // (4096 - 256) / 2
      {8192, 2047},      // more than the client numbers could name
      {300, 22},         // (300 - 256) / 2
      {256, 0},          // nothing beyond the reserve: every connection is refused
      {64, 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(ConnectionCapacity(c.openFiles), c.capacity) << c.openFiles;
}

// What the board's process found, as its exit status.
enum TChildResult : int {
  kFine = 0,
  kNotServing = 10,
  kTableTooLarge = 11,
  kNoneKept = 12,
  kNoDescriptorLeft = 13,
  kNoSignal = 14,
};

constexpr rlim_t kChildFiles = 400;
constexpr int kConnections = 450;

// The board, in a process of its own whose descriptors are limited; it serves
// until the test has made every connection and takes each one that waits.
[[noreturn]] void RunBoard(int portOut, int goIn) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = kChildFiles;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(kNotServing);
  TFakeClock clock;
  TPrintF print;
  TTestNetView view;
  for (int& port : view.Share.Ports) port = FreePort();
  TObj board(nullptr, "board", kKindControl, 0);
  auto net = std::make_unique<TNetF>();
  net->StartForBoard(&board);
  for (int i = 0; i < 200 && !net->IsServing(); ++i) {
    clock.Advance(10);
    net->PumpServer();
    net->PumpClient();
  }
  if (!net->IsServing()) _exit(kNotServing);
  const int port = net->SharePort;
  if (write(portOut, &port, sizeof port) != sizeof port) _exit(kNotServing);
  // The clock stands still from here: no connection ages into the idle check.
  bool go = false;
  for (int spins = 0; !go; ++spins) {
    net->PumpServer();
    pollfd p{goIn, POLLIN, 0};
    go = poll(&p, 1, 0) == 1;
    if (spins > 10000000) _exit(kNoSignal);
  }
  // Every connection has been made: each tick accepts one that waits.
  for (int i = 0; i < kConnections + 100; ++i) net->PumpServer();
  const auto kept = std::count_if(net->Links.Slots.begin(), net->Links.Slots.end(),
                                  [](const auto& c) { return c != nullptr; });
  if (kept > static_cast<long>(kChildFiles) / 2) _exit(kTableTooLarge);
  if (kept == 0) _exit(kNoneKept);
  // What a save or the window system opens next still opens.
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) _exit(kNoDescriptorLeft);
  _exit(kFine);
}

TEST(ConnectionLimit, AFloodOfIdleConnectionsLeavesTheProgramItsDescriptors) {
  int portPipe[2], goPipe[2];
  ASSERT_EQ(pipe(portPipe), 0);
  ASSERT_EQ(pipe(goPipe), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(portPipe[0]);
    close(goPipe[1]);
    RunBoard(portPipe[1], goPipe[0]);
  }
  close(portPipe[1]);
  close(goPipe[0]);
  int port = 0;
  ASSERT_EQ(read(portPipe[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  close(portPipe[0]);

  // One peer opens more connections than the board's process may hold files.
  std::vector<int> peers;
  for (int i = 0; i < kConnections; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << i;
    peers.push_back(fd);
  }
  ASSERT_EQ(write(goPipe[1], "g", 1), 1);
  close(goPipe[1]);

  int status = 0;
  ASSERT_TRUE(WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kFine);
  // The board kept the first connections and refused the newest: theirs
  // were closed, while the kept ones got the board.
  int firstRefused = -1;
  for (std::size_t i = 0; i < peers.size(); ++i) {
    std::uint8_t byte = 0;
    pollfd p{peers[i], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1) << i;
    const ssize_t n = recv(peers[i], &byte, 1, 0);
    if (n <= 0 && firstRefused < 0) firstRefused = static_cast<int>(i);
    if (firstRefused >= 0) {
      EXPECT_LE(n, 0) << i;
    }
  }
  EXPECT_EQ(firstRefused, ConnectionCapacity(kChildFiles));
  EXPECT_GT(firstRefused, 0);
  for (int fd : peers) close(fd);
}

}  // namespace
