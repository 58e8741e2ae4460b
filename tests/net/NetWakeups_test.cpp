// What wakes live sharing: the sockets it names and its alarm, served by a
// loop that waits on them as the desktop's event loop does. The peers are
// real loopback sockets.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ReadinessLoop.h"
#include "ServingBoard.h"
#include "SharingProgram.h"
#include "journal/RecObjData.h"
#include "journal/ShareJournalWaker.h"
#include "net/NetFrame.h"
#include "net/Sock.h"

namespace {

class NetWakeups : public testing::Test {
 protected:
  void SetUp() override {
    server.board.EnsurePageIds();
    ASSERT_TRUE(server.Serves());
  }
  void TearDown() override {
    if (peer >= 0) SockClose(peer);
  }
  // A joined peer whose board has arrived, with the traffic of its joining
  // read and done.
  void Join() {
    peer = SockConnect("127.0.0.1", server.net.SharePort);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(loop.RunUntil([&] {
      ReadPeer();
      const auto c = Connection();
      return c && c->OutputState == 0 && server.net.Links.Received.empty() && PeerBytes > 0;
    }));
    ReadPeer();
    PeerBytes = 0;
    PeerMessages.clear();
  }
  std::shared_ptr<TNetClientData> Connection() const {
    for (const auto& c : server.net.Links.Slots)
      if (c) return c;
    return nullptr;
  }
  // Everything that waits for the peer, as whole messages.
  void ReadPeer() {
    const TFrameReader::TSource source = [this](std::uint8_t* buffer, int size) {
      const int n = SockRecv(peer, buffer, size);
      if (n > 0) PeerBytes += static_cast<std::size_t>(n);
      return n;
    };
    for (;;) {
      const TReadStep step = PeerReader.Step(source);
      if (step == TReadStep::Message) PeerMessages.push_back(PeerReader.TakeMessage());
      if (step == TReadStep::Waiting || step == TReadStep::Failed || step == TReadStep::Refused) return;
    }
  }

  TServingBoard server;
  TReadinessLoop loop{server.net};
  int peer = -1;
  TFrameReader PeerReader{1u << 30};
  std::size_t PeerBytes = 0;
  std::vector<TNetBuffer> PeerMessages;
};

TEST_F(NetWakeups, AnIdleServingBoardWatchesItsTwoSocketsAndSetsNoAlarm) {
  EXPECT_EQ(loop.AlarmMs, -1) << "no peer and nothing queued: nothing ticks";
  EXPECT_FALSE(server.net.NeedsPump()) << "the main loop's pace asks for no tick either";
  const std::map<int, int> reading{{SockServerSocket(), 1}, {server.net.ServingDatagramSocket, 1}};
  EXPECT_EQ(loop.Sockets, reading);
}

TEST_F(NetWakeups, AMessageFromAPeerIsHandledWhenItsSocketIsReady) {
  Join();
  const int alarms = loop.AlarmsRung, ticks = loop.PacedTicks;
  const TNetBuffer ask = MakeControl('O');
  ASSERT_EQ(SockSend(peer, ask->data(), static_cast<int>(ask->size())), static_cast<int>(ask->size()));
  // The link check's answer comes back within the wait of one pass.
  ASSERT_TRUE(loop.RunUntil([&] {
    ReadPeer();
    return std::any_of(PeerMessages.begin(), PeerMessages.end(), [](const TNetBuffer& m) { return ControlLetter(*m) == 'K'; });
  }));
  EXPECT_EQ(loop.AlarmsRung, alarms) << "no timer took the message";
  EXPECT_EQ(loop.PacedTicks, ticks);
}

TEST_F(NetWakeups, ALargeQueuedWriteDrainsAsThePeerMakesRoomAndThenOnlyReadingIsWatched) {
  Join();
  const auto c = Connection();
  ASSERT_TRUE(c);
  const TNetBuffer big = MakeText(std::string(3u << 20, 'x'));
  c->Enqueue(big);
  bool writeWatched = false;
  ASSERT_TRUE(loop.RunUntil([&] {
    const auto it = loop.Sockets.find(c->Socket);
    if (it != loop.Sockets.end() && (it->second & 2) != 0) writeWatched = true;
    ReadPeer();
    return PeerBytes == big->size();
  }));
  EXPECT_TRUE(writeWatched) << "the socket buffers take less than the message: the rest waits for writability";
  ASSERT_EQ(PeerMessages.size(), 1u);
  EXPECT_EQ(*PeerMessages[0], *big);
  ASSERT_TRUE(loop.RunUntil([&] { return c->Queue.empty(); }));
  EXPECT_EQ(loop.Sockets[c->Socket], 1) << "an empty queue is not watched for writing";
  EXPECT_EQ(loop.PacedTicks, 0);
}

// A change on the serving board (a stroke's segment, a part moved) leaves
// for the joined boards in the pump that forwards it, not a tick later.
TEST_F(NetWakeups, ALineOfTheServingBoardLeavesInThePumpThatForwardsIt) {
  TObj* part = new TObj(&server.board, "a", kKindControl, 1);
  Join();
  part->X = 42;
  TRecObjData::Of(server.net.SendJournalPart.get())->CaptureForShare(part, TChangeCode::X, -1);
  server.net.PumpClient();
  // Only the peer reads from here on: nothing pumps the serving board again.
  EXPECT_TRUE(WaitUntil([&] {
    ReadPeer();
    return std::any_of(PeerMessages.begin(), PeerMessages.end(), [](const TNetBuffer& m) {
      return FrameKind(HeaderOf(*m)) == static_cast<int>(TNetKind::Journal);
    });
  })) << "the line waited in the connection's queue";
}

// A change kept for the peers wakes sharing on the loop's next pass: the
// pen's stroke leaves as it is drawn, not at the next tick.
TEST_F(NetWakeups, AChangeKeptForThePeersWakesSharingAtOnce) {
  TObj* part = new TObj(&server.board, "a", kKindControl, 1);
  Join();
  ASSERT_NE(loop.AlarmMs, 0);
  part->X = 42;
  TRecObjData::Of(server.net.SendJournalPart.get())->CaptureForShare(part, TChangeCode::X, -1);
  EXPECT_EQ(ShareJournalWaker(), &server.net) << "sharing listens while it keeps a journal";
  server.net.ShareChangeWaiting();
  EXPECT_EQ(loop.AlarmMs, 0);
  ASSERT_TRUE(loop.RunUntil([&] {
    ReadPeer();
    return std::any_of(PeerMessages.begin(), PeerMessages.end(), [](const TNetBuffer& m) {
      return FrameKind(HeaderOf(*m)) == static_cast<int>(TNetKind::Journal);
    });
  }));
}

// A board that joins rather than serves, driven only by the readiness loop.
class NetWakeupsJoining : public testing::Test, protected TSharingProgram {
 protected:
  NetWakeupsJoining() {
    view.Share.AutoServe = false;
    net.StartForBoard(&board);
  }

  TObj board{nullptr, "board", kKindControl, 0};
  TNetF net;
  TReadinessLoop loop{net};
};

TEST_F(NetWakeupsJoining, ARefusedConnectWaitsForItsRetryInsteadOfWakingAtOnce) {
  THostRecord target;
  target.SetAddressText("127.0.0.1");
  target.SetPort(FreePort());
  net.ConnectToHost(target);
  // Nothing listens there: the connect fails, and its socket stays writable.
  ASSERT_TRUE(WaitUntil([&] {
    net.PumpServer();
    net.PumpClient();
    return net.State == TShareState::Connecting && !SockConnectPending(SockClientSocket());
  }));
  net.PumpServer();
  net.PumpClient();
  ASSERT_EQ(net.State, TShareState::Connecting);
  EXPECT_FALSE(loop.Sockets.contains(SockClientSocket())) << "a socket that stays ready would wake the loop without end";
  EXPECT_FALSE(net.NeedsPump());
  EXPECT_GT(loop.AlarmMs, 0);
  EXPECT_LE(loop.AlarmMs, TNetF::kConnectRetryMs + 1);
}

TEST_F(NetWakeupsJoining, AConnectDoneBeforeItIsWatchedJoinsAtOnceNotAtTheRetry) {
  const int host = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(host, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ASSERT_EQ(bind(host, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(host, 1), 0);
  ASSERT_EQ(getsockname(host, reinterpret_cast<sockaddr*>(&a), &length), 0);
  THostRecord target;
  target.SetAddressText("127.0.0.1");
  target.SetPort(ntohs(a.sin_port));
  net.ConnectToHost(target);
  // Over loopback the connect is done before the pump that made it
  // names what is to wake it next.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(loop.RunUntil([&] { return net.State == TShareState::Joined; }, std::chrono::milliseconds(2000)))
      << "woken only by the retry's alarm, " << loop.AlarmMs << " ms on";
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(TNetF::kConnectRetryMs / 2));
  net.StopSharing();
  close(host);
}

}  // namespace
