// The pictures of changed parts go to the other boards, paced per part, and
// the serving board passes on from one joined board to the others only part
// pictures and command sections.

#include <gtest/gtest.h>

#include "FreePort.h"
#include "SharingProgram.h"
#include "TestNetView.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "net/Sock.h"
#include "parts/PartKinds.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "support/FakeClock.h"
#include "support/WaitUntil.h"

namespace {

// One joined board as the test plays it: a socket to the serving board and
// the frames read from it.
struct TPeer {
  int Socket = -1;
  TFrameReader Reader;
  ~TPeer() { SockClose(Socket); }
};

class NetChangedParts : public testing::Test, protected TSharingProgram {
 protected:
  void SetUp() override {
    RegisterPartKinds();
    for (int& port : view.Share.Ports) port = FreePort();
    text = new TObj(&host, "t", kKindText, 0);
    exe = new TObj(&host, "x", kKindExe, 0);
    host.EnsurePageIds();
    server.StartForBoard(&host);
    ASSERT_TRUE(WaitUntil([&] {
      Pump();
      return server.IsServing();
    }));
    for (TPeer* p : {&a, &b}) {
      p->Socket = SockConnect("127.0.0.1", server.SharePort);
      ASSERT_GE(p->Socket, 0);
    }
    ASSERT_TRUE(WaitUntil([&] {
      Pump();
      return std::count_if(server.Links.Slots.begin(), server.Links.Slots.end(), [](auto& c) { return c != nullptr; }) == 2;
    }));
  }
  void Pump() {
    server.PumpServer();
    server.PumpClient();
  }
  // The next section the peer reads, skipping every other message.
  std::optional<TSectionView> NextSection(TPeer& peer, TNetBuffer& holder) {
    const TFrameReader::TSource source = [&](std::uint8_t* buffer, int n) { return SockRecv(peer.Socket, buffer, n); };
    const bool found = WaitUntil([&] {
      Pump();
      for (;;) {
        const TReadStep step = peer.Reader.Step(source);
        if (step == TReadStep::Message) {
          holder = peer.Reader.TakeMessage();
          if (FrameKind(HeaderOf(*holder)) == static_cast<int>(TNetKind::Section)) return true;
          continue;
        }
        if (step != TReadStep::Header) return false;
      }
    });
    if (!found) return std::nullopt;
    return ReadSection(*holder);
  }
  void Send(TPeer& peer, const TNetBuffer& message) {
    std::size_t done = 0;
    ASSERT_TRUE(WaitUntil([&] {
      const int n = SockSend(peer.Socket, message->data() + done, static_cast<int>(message->size() - done));
      if (n > 0) done += static_cast<std::size_t>(n);
      return done == message->size();
    }));
  }

  TObj host{nullptr, "board", kKindControl, 0};
  TObj* text = nullptr;
  TObj* exe = nullptr;
  // The peers outlive the serving board, which tells them to leave.
  TPeer a, b;
  TNetF server;
};

TEST_F(NetChangedParts, AChangedTextPartGoesToEveryPeerOnceAndAgainOnlyAfterItsPause) {
  server.AddChangedPart(text);
  Pump();
  for (TPeer* p : {&a, &b}) {
    TNetBuffer holder;
    const std::optional<TSectionView> s = NextSection(*p, holder);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Name, "board/t!j");
    EXPECT_TRUE(s->Relayed());
    EXPECT_TRUE(s->CompactRecord());
    EXPECT_EQ(s->Width(), text->Width);
    EXPECT_FALSE(s->Data.empty());
  }
  // Changed again at once: it waits in the list for its pause.
  server.AddChangedPart(text);
  Pump();
  ASSERT_EQ(server.ChangedParts.size(), 1u);
  clock.Advance(5000);
  Pump();
  EXPECT_TRUE(server.ChangedParts.empty());
  TNetBuffer holder;
  const std::optional<TSectionView> again = NextSection(a, holder);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Name, "board/t!j");
}

TEST_F(NetChangedParts, APartDeletedWhileListedIsDroppedAndNothingIsSent) {
  server.AddChangedPart(exe);
  delete exe;
  Pump();
  EXPECT_TRUE(server.ChangedParts.empty());
  // What the peer reads next is the text part's picture, nothing of the
  // deleted part before it.
  server.AddChangedPart(text);
  TNetBuffer holder;
  const std::optional<TSectionView> s = NextSection(a, holder);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Name, "board/t!j");
}

TEST_F(NetChangedParts, APeerPassesOnPartPicturesButNoStreamOfTheBoard) {
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  Send(a, MakeSection(0x80000000u | 32, 32, "TmExeConfig.dat", bytes));
  Send(a, MakeSection(0x80000000u | 32, 32, "DrawData.0", bytes));
  Send(a, MakeSection(0xC0000000u | 32, 32, "board/x!j", bytes));
  TNetBuffer holder;
  const std::optional<TSectionView> s = NextSection(b, holder);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Name, "board/x!j");
}

}  // namespace
