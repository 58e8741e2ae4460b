// The datagram socket discovery's answers come back to: the share ports in
// turn, then the ports after the fourth; and how often a serving board
// answers one address.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "model/Obj.h"
#include "net/FreePort.h"
#include "net/Net.h"
#include "net/NetNamespace.h"
#include "net/Sock.h"
#include "net/ServingBoard.h"
#include "net/TestNetView.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "support/FakeClock.h"
#include "support/WaitUntil.h"

namespace {

// A datagram socket of the test holding the port, -1 when it is taken.
int Hold(int port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

class DiscoverySocket : public testing::Test {
 protected:
  ~DiscoverySocket() override {
    for (int fd : held) close(fd);
  }
  TFakeClock clock;
  TPrintF print;
  TTestNetView view;
  TNetF net;
  std::vector<int> held;
};

TEST_F(DiscoverySocket, TakesTheFirstShareThatBindsThenThePortsAfterTheFourth) {
  for (int& port : view.Share.Ports) port = FreePort();
  for (int taken = 0; taken <= 4; ++taken) {
    SCOPED_TRACE(taken);
    // The next port wanted must be free for the case to say anything.
    const int wanted = taken < 4 ? view.Share.Ports[static_cast<std::size_t>(taken)] : view.Share.Ports[3] + 1;
    const int probe = Hold(wanted);
    if (probe < 0) GTEST_SKIP() << "port " << wanted << " is in use";
    close(probe);
    int port = 0;
    const int socket = net.OpenDiscoverySocket(port);
    ASSERT_GE(socket, 0);
    EXPECT_EQ(port, wanted);
    SockCloseIfOpen(socket);
    if (taken < 4) {
      const int fd = Hold(view.Share.Ports[static_cast<std::size_t>(taken)]);
      ASSERT_GE(fd, 0);
      held.push_back(fd);
    }
  }
}

// ---- A network without a default route, in a namespace of its own ----

class DiscoveryWithoutDefaultRoute : public DiscoverySocket {
 protected:
  void SetUp() override {
    if (!InsideNetNamespace()) GTEST_SKIP() << "run by DiscoveryNetwork.WithoutADefaultRoute";
  }
};

TEST_F(DiscoveryWithoutDefaultRoute, TheQueryReachesTheSubnetAndItsAnswerIsListed) {
  for (int& port : view.Share.Ports) port = FreePort();
  // A serving board of the subnet as discovery sees it: its datagram socket
  // on the first share port.
  const int served = Hold(view.Share.Ports[0]);
  ASSERT_GE(served, 0);
  net.BuildServerList();
  std::vector<std::uint8_t> query(4096);
  ssize_t n = -1;
  sockaddr_in asker{};
  ASSERT_TRUE(WaitUntil([&] {
    socklen_t length = sizeof asker;
    n = recvfrom(served, query.data(), query.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&asker), &length);
    return n > 0;
  })) << "no query arrived";
  query.resize(static_cast<std::size_t>(n));
  const std::optional<TServerQuery> parsed = ParseServerQuery(query);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->ReplyPort, net.ReplyPort);
  // It answers as a serving board does: its record, to the reply port.
  THostRecord answer;
  answer.Build("0.0.0.0", "pc-room", "room", true);
  answer.SetPort(view.Share.Ports[0]);
  answer.Seal();
  asker.sin_port = htons(static_cast<std::uint16_t>(parsed->ReplyPort));
  ASSERT_EQ(sendto(served, answer.Bytes.data(), answer.Bytes.size(), 0, reinterpret_cast<sockaddr*>(&asker), sizeof asker),
            static_cast<ssize_t>(kHostRecordSize));
  ASSERT_TRUE(WaitUntil([&] {
    net.PumpDiscovery();
    net.TakeDiscoveryNews();
    return net.ServerList.size() == 2;
  }));
  EXPECT_EQ(net.ServerList[1].Key, 'S');
  EXPECT_EQ(net.ServerList[1].Record.LinkName(), "room");
  EXPECT_EQ(net.ServerList[1].Record.AddressText().rfind("10.9.0.", 0), 0u) << net.ServerList[1].Record.AddressText();
  net.EndDiscovery();
  close(served);
}

// Two boards' interfaces, the ends of a veth pair, each with a /24 address
// and no default route: the limited broadcast address has no route there.
TEST(DiscoveryNetwork, WithoutADefaultRoute) {
  if (InsideNetNamespace()) GTEST_SKIP() << "already inside";
  RunInNetNamespace(
      "ip link add v0 type veth peer name v1 && ip addr add 10.9.0.1/24 dev v0 && ip addr add 10.9.0.2/24 dev v1 && "
      "ip link set v0 up && ip link set v1 up && ip link set lo up",
      "DiscoveryWithoutDefaultRoute.*", 1);
}

TEST_F(DiscoverySocket, AnswersNoneAndTheLastPortTriedWhenNothingBinds) {
  // Ports outside the range never bind: the search goes through all 104.
  view.Share.Ports = {70000, 70001, 70002, 70003};
  int port = 0;
  EXPECT_EQ(net.OpenDiscoverySocket(port), -1);
  EXPECT_EQ(port, 70003 + 100);
}

}  // namespace

namespace {

// A datagram socket of the test on the loopback address given, on a port the
// kernel picks.
int BoundTo(const char* address) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, address, &a.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Queries whose sender address may be forged: a serving board answers one
// address once a second however often it asks, and other addresses alike.
TEST(DiscoveryAnswers, OneAddressGetsOneAnswerASecond) {
  TServingBoard serving;
  ASSERT_TRUE(serving.Serves());
  TNetF& net = serving.net;
  const int asker = BoundTo("127.0.0.1");
  const int other = BoundTo("127.0.0.2");
  ASSERT_GE(asker, 0);
  ASSERT_GE(other, 0);
  const auto ask = [&](int fd) {
    const std::vector<std::uint8_t> query = BuildServerQuery(SockLocalPort(fd), -1, {});
    SockUdpSendTo(fd, SockAddressOf("127.0.0.1"), net.SharePort, query.data(), static_cast<int>(query.size()));
  };
  // The answers an asker has got, once the other asker's answer shows that
  // every query before it was read.
  const auto answersAfter = [&](int fd) {
    ask(other);
    std::vector<std::uint8_t> buffer(2048);
    TSockSender from;
    EXPECT_TRUE(WaitUntil([&] {
      net.PumpServer();
      return SockUdpRecvFrom(other, buffer.data(), 2048, &from) > 0;
    }));
    int answers = 0;
    while (SockUdpRecvFrom(fd, buffer.data(), 2048, &from) == static_cast<int>(kHostRecordSize)) ++answers;
    serving.clock.Advance(TAnswerPacer::kIntervalMs);
    return answers;
  };
  for (int i = 0; i < 5; ++i) ask(asker);
  EXPECT_EQ(answersAfter(asker), 1);
  // A second later the asker is answered again.
  ask(asker);
  EXPECT_EQ(answersAfter(asker), 1);
  close(asker);
  close(other);
}

}  // namespace
