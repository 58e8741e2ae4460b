// The sockets of live sharing over real loopback connections.

#include "net/Sock.h"

#include <gtest/gtest.h>

#include <vector>

#include "FreePort.h"
#include "support/WaitUntil.h"

namespace {

// A listening socket of the process and one connection accepted on it.
class SockPair : public testing::Test {
 protected:
  // Opens the process's listening socket on a free port and connects the process's client socket
  // to it over loopback. It then polls until the server side hands back an accepted descriptor and
  // the client reports connected. Both waits are needed because neither accept nor the connect's
  // completion is awaited by these calls. The accepted descriptor is what the tests send on.
  void SetUp() override {
    port = FreePort();
    ASSERT_EQ(SockServerListen(port), 0);
    ASSERT_TRUE(SockServerIsOpen());
    SockClientConnect("127.0.0.1", port);
    ASSERT_TRUE(SockClientIsOpen());
    ASSERT_TRUE(WaitUntil([&] { return (accepted = SockServerAccept()) >= 0; }));
    ASSERT_TRUE(WaitUntil([] { return SockClientIsConnected(); }));
  }
  // Closes the client, then the accepted socket, then the listener. A test that closed the
  // accepted socket itself has set accepted to -1 before this runs.
  void TearDown() override {
    SockClientClose();
    SockClose(accepted);
    SockServerClose();
  }
  // Both stay -1 until SetUp fills them.
  int port = -1;
  int accepted = -1;
};

TEST_F(SockPair, ReadsOnlyWhatIsThereAndNeverWaits) {
  EXPECT_EQ(SockLastAcceptedAddress(), "127.0.0.1");
  EXPECT_EQ(SockClientPeerAddress(), "127.0.0.1");
  std::uint8_t buffer[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  // 0 means nothing is there yet rather than an error, and buffer[0] still being 7 shows the call
  // wrote nothing.
  EXPECT_EQ(SockClientRecv(buffer, 8), 0);
  EXPECT_EQ(buffer[0], 7);
  const std::uint8_t hello[3] = {'a', 'b', 'c'};
  ASSERT_EQ(SockSend(accepted, hello, 3), 3);
  // A read of zero bytes into nullptr acts as a probe: it answers 1 once bytes wait. The next read
  // still gets all 3 bytes, so the probe took none.
  ASSERT_TRUE(WaitUntil([] { return SockClientRecv(nullptr, 0) == 1; }));
  EXPECT_EQ(SockClientRecv(buffer, 8), 3);
  EXPECT_EQ(buffer[2], 'c');
}

TEST_F(SockPair, OneStreamCallMovesAtMostOneChunk) {
  const std::vector<std::uint8_t> big(200000, 1);
  // The socket is waited on until writable, so the send below is expected to move at least one
  // byte.
  ASSERT_TRUE(WaitUntil([&] { return SockIsWritable(accepted) == 1; }));
  // Asks for 200000 bytes in one call. The count returned is capped by kSockChunk, so a caller
  // must loop on it.
  const int sent = SockSend(accepted, big.data(), static_cast<int>(big.size()));
  EXPECT_GT(sent, 0);
  EXPECT_LE(sent, kSockChunk);
}

TEST_F(SockPair, AFailingSendClosesOnlyTheClientSocket) {
  // The peer goes away with unread data, so the kernel resets the connection
  // and the next sends fail.
  const std::uint8_t junk[4] = {1, 2, 3, 4};
  ASSERT_EQ(SockClientSend(junk, 4), 4);
  // A second, plain connection, accepted below, whose data is also left unread. Unlike the
  // process's client socket, it stays the caller's to close when a send fails.
  const int other = SockConnect("127.0.0.1", port);
  int otherAccepted = -1;
  ASSERT_TRUE(WaitUntil([&] { return (otherAccepted = SockServerAccept()) >= 0; }));
  ASSERT_EQ(SockSend(other, junk, 4), 4);
  SockClose(accepted);
  // Set to -1 so that TearDown does not close this descriptor a second time.
  accepted = -1;
  SockClose(otherAccepted);
  std::vector<std::uint8_t> block(1000, 0);
  // Sends go on until the client socket reports closed: the failing send closes the client socket
  // itself.
  EXPECT_TRUE(WaitUntil([&] {
    SockClientSend(block.data(), 1000);
    return !SockClientIsOpen();
  }));
  int result = 0;
  // The result is kept outside the lambda so the exact failure value can be checked once the wait
  // ends.
  EXPECT_TRUE(WaitUntil([&] { return (result = SockSend(other, block.data(), 1000)) < 0; }));
  EXPECT_EQ(result, -1);
  EXPECT_GE(SockIsWritable(other), 0);  // still the caller's to close
  SockClose(other);
}

// A plain socket binds and listens on the port first, so SockServerListen cannot take it. Its
// return value is not checked here. The server stays closed, yet SockServerPort still reports the
// port that was asked for.
TEST(Sock, APortHeldElsewhereIsNotListenedOnButRemembered) {
  const int port = FreePort();
  const int other = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(other, 1), 0);
  SockServerListen(port);
  EXPECT_FALSE(SockServerIsOpen());
  EXPECT_EQ(SockServerPort(), port);
  close(other);
}

TEST(Sock, ARefusedConnectNeverCountsAsConnected) {
  const int port = FreePort();  // nothing listens there
  SockClientConnect("127.0.0.1", port);
  // Linux reports a refused connect as writable; the pending error decides.
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(SockClientIsConnected());
  SockClientClose();
  EXPECT_FALSE(SockClientIsOpen());
}

// The listening port -1 means no port, and opening with it fails with -1. A read of zero bytes
// into nullptr probes the queue without taking a datagram: it gives -1 when nothing waits and 1
// when one does. A real read takes the datagram and fills in the sender's address and port, after
// which the probe gives -1 again.
TEST(Sock, DatagramsProbeWithoutBeingTaken) {
  EXPECT_EQ(SockUdpOpen(-1), -1);  // not listening
  const int port = FreePort();
  const int receiver = SockUdpOpen(port);
  ASSERT_GE(receiver, 0);
  EXPECT_EQ(SockUdpRecvFrom(receiver, nullptr, 0, nullptr), -1);
  const int sender = SockUdpOpenBroadcast();
  ASSERT_GE(sender, 0);
  const std::uint8_t text[5] = {'h', 'e', 'l', 'l', 'o'};
  // A socket opened for broadcast still sends a plain unicast datagram to 127.0.0.1.
  ASSERT_EQ(SockUdpSendTo(sender, SockAddressOf("127.0.0.1"), port, text, 5), 5);
  ASSERT_TRUE(WaitUntil([&] { return SockUdpRecvFrom(receiver, nullptr, 0, nullptr) == 1; }));
  EXPECT_EQ(SockUdpRecvFrom(receiver, nullptr, 0, nullptr), 1);  // still there
  std::uint8_t buffer[16] = {};
  TSockSender from;
  EXPECT_EQ(SockUdpRecvFrom(receiver, buffer, 16, &from), 5);
  EXPECT_EQ(SockAddressText(from.Address), "127.0.0.1");
  EXPECT_EQ(from.Port, SockLocalPort(sender));
  EXPECT_EQ(SockUdpRecvFrom(receiver, nullptr, 0, nullptr), -1);
  // The granted receive buffer is read back: Linux doubles and caps it.
  EXPECT_GT(SockUdpReceiveBuffer(receiver, 4000000), 0);
  SockClose(sender);
  SockClose(receiver);
}

TEST(Sock, BroadcastsGoToTheLimitedAddressAndEachInterfacesOwn) {
  const auto a = [](const char* text) { return SockAddressOf(text); };
  // Up, loopback, can broadcast, address, netmask, configured broadcast.
  const TSockInterface lan{true, false, true, a("192.168.1.7"), a("255.255.255.0"), a("192.168.1.255")};
  // `ip addr add 10.9.0.1/24` configures no broadcast address.
  const TSockInterface bare{true, false, true, a("10.9.0.1"), a("255.255.255.0"), 0};
  const TSockInterface wide{true, false, true, a("172.16.5.9"), a("255.255.0.0"), 0};
  struct Case {
    const char* what;
    std::vector<TSockInterface> interfaces;
    std::vector<const char*> destinations;
  } cases[] = {
      {"none", {}, {"255.255.255.255"}},
      {"configured", {lan}, {"255.255.255.255", "192.168.1.255"}},
      {"from the netmask", {bare, wide}, {"255.255.255.255", "10.9.0.255", "172.16.255.255"}},
      {"loopback", {{true, true, false, a("127.0.0.1"), a("255.0.0.0"), 0}}, {"255.255.255.255"}},
      {"down", {{false, false, true, a("10.1.0.1"), a("255.255.255.0"), a("10.1.0.255")}}, {"255.255.255.255"}},
      {"point-to-point", {{true, false, false, a("10.8.0.2"), a("255.255.255.255"), 0}}, {"255.255.255.255"}},
      {"/31 and /32 have no broadcast",
       {{true, false, true, a("10.2.0.0"), a("255.255.255.254"), 0},
        {true, false, true, a("10.3.0.1"), a("255.255.255.255"), 0}},
       {"255.255.255.255"}},
      {"two addresses of one subnet", {lan, {true, false, true, a("192.168.1.8"), a("255.255.255.0"), 0}},
       {"255.255.255.255", "192.168.1.255"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts;
    // Comparing as texts makes a failure show readable addresses, and c.what names the failing
    // case.
    for (const std::uint32_t d : SockBroadcastDestinations(c.interfaces)) texts.push_back(SockAddressText(d));
    EXPECT_EQ(texts, std::vector<std::string>(c.destinations.begin(), c.destinations.end())) << c.what;
  }
}

TEST(Sock, AddressTextsRoundTrip) {
  EXPECT_EQ(SockAddressText(SockAddressOf("192.168.1.20")), "192.168.1.20");
  // 0 is what SockAddressOf gives for any text that is not a dotted address.
  EXPECT_EQ(SockAddressOf("not an address"), 0u);
  EXPECT_EQ(SockAddressOf("host.example"), 0u);  // never a name look-up
}

}  // namespace
