// What peers of a serving board can make it hold: each message kind has its
// own size, and all connections together have one budget for what they are
// reading and what waits to go out. The peers are real loopback sockets.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "FreePort.h"
#include "TestNetView.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "net/Sock.h"
#include "platform/LittleEndian.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/WaitUntil.h"

namespace {

class PeerBounds : public testing::Test {
 protected:
  void SetUp() override {
    for (int& port : view.Share.Ports) port = FreePort();
    host.InsertPage(1, "", 21);
    host.EnsurePageIds();
    new TObj(&host, "a", kKindControl, 1);
    server.StartForBoard(&host);
    ASSERT_TRUE(WaitUntil([&] {
      Pump();
      return server.IsServing();
    }));
  }
  void TearDown() override {
    for (const int peer : peers) SockClose(peer);
  }
  void Pump() {
    server.PumpServer();
    server.PumpClient();
    EXPECT_LE(HeldBytes(server.Links), server.Links.Budget);
  }
  // A new peer, once the serving board has taken it.
  int Connect() {
    const std::size_t before = Kept();
    const int peer = SockConnect("127.0.0.1", server.SharePort);
    EXPECT_GE(peer, 0);
    peers.push_back(peer);
    EXPECT_TRUE(WaitUntil([&] {
      Pump();
      return Kept() > before;
    }));
    return peer;
  }
  // Sends while the serving board reads; false once the board has closed
  // the connection.
  bool SendAll(int peer, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    bool open = true;
    WaitUntil([&] {
      const int n = SockSend(peer, bytes.data() + done, static_cast<int>(bytes.size() - done));
      if (n < 0) open = false;
      if (n > 0) done += static_cast<std::size_t>(n);
      Pump();
      return !open || done == bytes.size();
    });
    return open && done == bytes.size();
  }
  std::size_t Kept() const {
    return static_cast<std::size_t>(
        std::count_if(server.Links.Slots.begin(), server.Links.Slots.end(), [](const auto& c) { return c != nullptr; }));
  }
  std::size_t Lines(const std::string& text) const {
    return static_cast<std::size_t>(std::count_if(print.Queue.begin(), print.Queue.end(), [&](const std::string& line) {
      return line.find(text + " 127.0.0.1") != std::string::npos;
    }));
  }

  TFileM fileM{64};
  TProgF prog;
  TPrintF print;
  TTestNetView view;
  TObj host{nullptr, "board", kKindControl, 0};
  TNetF server;
  std::vector<int> peers;
};

std::vector<std::uint8_t> Start(TNetKind kind, std::uint32_t length, std::vector<std::uint8_t> first = {}) {
  std::vector<std::uint8_t> bytes;
  AppendLe32(bytes, FrameHeader(kind, length));
  bytes.insert(bytes.end(), first.begin(), first.end());
  return bytes;
}

std::vector<std::uint8_t> Word(std::uint32_t value) {
  std::vector<std::uint8_t> bytes;
  AppendLe32(bytes, value);
  return bytes;
}

TEST_F(PeerBounds, AMessageLongerThanItsKindMayHoldIsRefusedFromItsFirstBytes) {
  struct TCase {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    bool Refused;
  };
  const TCase cases[] = {
      {"a text beyond the longest list of names", Start(TNetKind::Text, kTextMessageLimit + 1), true},
      {"a keep-alive of 5000 bytes", Start(TNetKind::Control, 5000, {'O', 0, 0, 0}), true},
      {"a journal line without datum of 2 MiB", Start(TNetKind::Journal, 2u << 20, Word(0x000FFFFF)), true},
      {"an unknown kind of 5000 bytes", Start(static_cast<TNetKind>(2), 5000), true},
      {"a journal line with a datum of 2 MiB", Start(TNetKind::Journal, 2u << 20, Word(0x800FFFFF)), false},
      {"a sent board of 200 MiB", Start(TNetKind::Control, 200u << 20, {'S', 'P', 0, 0}), false},
      {"a section of 200 MiB", Start(TNetKind::Section, 200u << 20, Word(0)), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::size_t linesBefore = Lines("ネットワーク通信エラー(不正な長さのデータ)のため切断しました。");
    const int peer = Connect();
    const std::shared_ptr<TNetClientData> connection = server.Links.Slots.back();
    ASSERT_TRUE(connection);
    SendAll(peer, c.Bytes);
    if (c.Refused) {
      EXPECT_TRUE(WaitUntil([&] {
        Pump();
        return std::find(server.Links.Slots.begin(), server.Links.Slots.end(), connection) == server.Links.Slots.end();
      }));
      EXPECT_EQ(Lines("ネットワーク通信エラー(不正な長さのデータ)のため切断しました。"), linesBefore + 1);
    } else {
      // Everything sent has been read, and the message goes on.
      EXPECT_TRUE(WaitUntil([&] {
        Pump();
        return connection->Reader.BytesRead() == c.Bytes.size();
      }));
      EXPECT_TRUE(connection->Active);
      SockClose(peer);
      peers.pop_back();
      EXPECT_TRUE(WaitUntil([&] {
        Pump();
        return Kept() == 0;
      }));
    }
  }
}

// Three peers each send most of a section that alone fits the budget: the
// board never holds more than the budget and drops the peer that would go
// beyond, with one line.
TEST_F(PeerBounds, PeersSendingMoreThanTheBudgetAtOnceAreDroppedWithOneLineEach) {
  server.Links.Budget = 1u << 20;
  std::vector<int> senders;
  for (int i = 0; i < 3; ++i) senders.push_back(Connect());
  std::vector<std::uint8_t> part = Start(TNetKind::Section, 900000, Word(0));
  part.resize(600000, 0x5A);
  int refused = 0;
  for (const int peer : senders)
    if (!SendAll(peer, part)) ++refused;
  ASSERT_TRUE(WaitUntil([&] {
    Pump();
    return Lines("受信中のデータが多すぎるため切断しました。") >= 1;
  }));
  EXPECT_LT(Lines("受信中のデータが多すぎるため切断しました。"), 3u);
  EXPECT_GE(Kept(), 1u);
  EXPECT_LE(HeldBytes(server.Links), server.Links.Budget);
}

// A peer that never reads asks again and again for a large drawing: what
// waits for it stays within the budget, and it is dropped with one line.
TEST_F(PeerBounds, APeerThatNeverReadsIsDroppedBeforeItsQueueExceedsTheBudget) {
  server.Links.Budget = 1u << 20;
  {
    std::vector<std::uint8_t> noise(300000);
    std::uint32_t x = 7;
    for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    TVFile stream(host.GetPFile(), "DrawData.1");
    stream.Write(noise.data(), static_cast<std::int32_t>(noise.size()));
  }
  const int peer = Connect();
  // Each request goes out at once, not held back until the board's data,
  // which the peer never reads, are acknowledged.
  const int on = 1;
  setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  const std::string ask = "DrawData.1\r\n";
  std::vector<std::uint8_t> request = Start(TNetKind::Text, static_cast<std::uint32_t>(4 + ask.size()));
  request.insert(request.end(), ask.begin(), ask.end());
  for (int i = 0; i < 100 && Kept() > 0; ++i) {
    if (!SendAll(peer, request)) break;
    Pump();
  }
  ASSERT_TRUE(WaitUntil([&] {
    Pump();
    return Kept() == 0;
  }));
  EXPECT_EQ(Lines("送信待ちのデータが多すぎるため切断しました。"), 1u);
}

}  // namespace
