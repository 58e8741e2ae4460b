// The host hand-over: a serving board with one joined board receives a
// connect request from a third board and joins that board over the very
// connection that carried the request. The joined and the requesting board
// are played by the test over real loopback sockets.

#include <gtest/gtest.h>

#include "FreePort.h"
#include "SharingProgram.h"
#include "TestNetView.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "net/SendMessages.h"
#include "net/Sock.h"
#include "platform/Sleep.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "support/FakeClock.h"
#include "support/RecordingDesktop.h"
#include "support/WaitUntil.h"

namespace {

// The messages a socket of the test has received so far.
class TPeer {
 public:
  explicit TPeer(int port) : socket(SockConnect("127.0.0.1", port)) {}
  ~TPeer() { SockCloseIfOpen(socket); }
  void Read() {
    const TFrameReader::TSource source = [this](std::uint8_t* b, int n) { return SockRecv(socket, b, n); };
    for (;;) {
      const TReadStep step = reader.Step(source);
      if (step == TReadStep::Message) {
        messages.push_back(reader.TakeMessage());
        continue;
      }
      if (step != TReadStep::Header) return;
    }
  }
  void Send(const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(::send(socket, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  bool Got(TNetKind kind, char letter = 0) const {
    for (const TNetBuffer& m : messages)
      if (FrameKind(HeaderOf(*m)) == static_cast<int>(kind) && (!letter || (m->size() > 4 && (*m)[4] == letter)))
        return true;
    return false;
  }
  int socket;
  TFrameReader reader;
  std::vector<TNetBuffer> messages;
};

class HandOver : public testing::Test, protected TSharingProgram {
 protected:
  void SetUp() override {
    for (int& port : view.Share.Ports) port = FreePort();
    board.InsertPage(1, "", 21);
    board.EnsurePageIds();
    net.StartForBoard(&board);
    ASSERT_TRUE(WaitUntil([&] {
      Tick();
      return net.IsServing();
    }));
    joined = std::make_unique<TPeer>(net.SharePort);
    // The joined board has its whole board: it is one of the host's boards.
    ASSERT_TRUE(WaitUntil([&] {
      Tick();
      joined->Read();
      return joined->Got(TNetKind::WholeBoard);
    }));
  }
  void TearDown() override { SetSleepSource(nullptr); }
  void Tick() {
    clock.Advance(10);
    net.PumpServer();
    net.PumpClient();
  }

  TRecordingDesktop desktop;
  TObj board{nullptr, "board", kKindControl, 0};
  TNetF net;
  std::unique_ptr<TPeer> joined;
};

TEST_F(HandOver, TheHostTellsItsBoardToQuitAndJoinsTheRequesterWhoseNextMessageIsItsFirst) {
  int sleeps = 0;
  SetSleepSource([&](int ms) {
    ++sleeps;
    clock.Advance(ms);
  });
  // A running page send is ended by the hand-over without a summary.
  const int silent = FreePort();
  auto running = std::make_unique<TSendMessageData>("", -1, TSendState::ManyNext);
  running->Targets = {"127.0.0.1:" + std::to_string(silent)};
  net.Transfers.push_back(std::move(running));
  Tick();
  ASSERT_EQ(net.Transfers.size(), 1u);

  TPeer requester(net.SharePort);
  std::vector<std::uint8_t> request = BuildConnectRequest(5, 4321);
  // Right behind the request: a whole board of the requester.
  const std::vector<std::uint8_t> whole = net.BuildWholeBoard(5);
  request.insert(request.end(), whole.begin(), whole.end());
  requester.Send(request);
  // The server pump that hands over redraws the indicator itself, and the
  // message window says who holds the lesson now.
  int redrawsBefore = 0;
  ASSERT_TRUE(WaitUntil([&] {
    clock.Advance(10);
    redrawsBefore = view.StatusRedraws;
    net.PumpServer();
    if (net.State == TShareState::JoinedAfterHandOver) return true;
    net.PumpClient();
    return false;
  }));
  EXPECT_GT(view.StatusRedraws, redrawsBefore);
  EXPECT_EQ(net.GetShareStatus() & 0xFF, 4u);
  ASSERT_FALSE(print.Queue.empty());
  EXPECT_NE(print.Queue.back().find("共有のホスト役が 127.0.0.1 に移りました。"), std::string::npos) << print.Queue.back();
  EXPECT_TRUE(net.Transfers.empty());
  EXPECT_EQ(net.SendProgress.Label.find("送信終了"), std::string::npos);
  EXPECT_TRUE(net.Links.Slots.empty());
  EXPECT_EQ(net.ConnectPort, 4321);
  // No client kept the drain: one pass and the settling pause.
  EXPECT_LE(sleeps, 4);
  ASSERT_TRUE(WaitUntil([&] {
    joined->Read();
    return joined->Got(TNetKind::Control, 'Q');
  }));
  // The board read the whole board behind the request as its first message
  // and asks its new host for the sections.
  ASSERT_TRUE(WaitUntil([&] {
    Tick();
    requester.Read();
    return requester.Got(TNetKind::Text);
  }));
  EXPECT_EQ(net.Participant, 5);
  EXPECT_EQ(net.State, TShareState::JoinedAfterHandOver);
}

TEST_F(HandOver, AClientThatTakesNothingKeepsTheDrainTenSecondsWithTheProgressFromPassOneHundred) {
  // The joined board reads nothing more, and much waits for it.
  net.Links.Slots.front()->Enqueue(std::make_shared<const std::vector<std::uint8_t>>(std::size_t{64} << 20));
  int sleeps = 0;
  int shownAt = -1;
  SetSleepSource([&](int ms) {
    if (shownAt < 0 && IsProgressShown()) shownAt = sleeps;
    ++sleeps;
    clock.Advance(ms);
  });
  TPeer requester(net.SharePort);
  requester.Send(BuildConnectRequest(2, 4321));
  const int before = clock.Now();
  ASSERT_TRUE(WaitUntil([&] {
    Tick();
    return net.State == TShareState::JoinedAfterHandOver;
  }));
  EXPECT_NEAR(clock.Now() - before, 10000, 40);
  EXPECT_NEAR(shownAt, 100, 2);
  bool told = false;
  for (const TProgressSnapshot& s : desktop.progressChanges())
    told = told || (s.visible && s.label == "ﾈｯﾄﾜｰｸ切断中、しばらくお待ち下さい。");
  EXPECT_TRUE(told);
  EXPECT_FALSE(IsProgressShown());
}

}  // namespace
