// Send transfers over real loopback sockets on a clock the test moves: the
// serving board of the test receives what its own transfers send, and
// scripted peers answer where a fault is to be shown.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include <random>

#include "FreePort.h"
#include "RecordingSendHost.h"
#include "SharingProgram.h"
#include "TestNetView.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "net/SendMessages.h"
#include "net/Sock.h"
#include "platform/LittleEndian.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "storage/VFile.h"
#include "support/FakeClock.h"
#include "support/RecordingDesktop.h"
#include "support/WaitUntil.h"

namespace {

// A listening socket of the test: the other board, played by the test.
class TScriptedPeer {
 public:
  // Binding port 0 on loopback lets the system choose the port, which getsockname then reads back;
  // the listener stays blocking, so Accept polls it first.
  TScriptedPeer() {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 4);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
  }
  // Closes the listener and, if Accept got one, the accepted connection.
  ~TScriptedPeer() {
    close(listener);
    SockCloseIfOpen(conn);
  }
  // Accepts the pending connection (non-blocking); true once there is one.
  bool Accept() {
    // The first accepted connection is kept; later calls return true without accepting again.
    if (conn >= 0) return true;
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 0) != 1) return false;
    conn = accept(listener, nullptr, nullptr);
    // Non-blocking, so Read stops once nothing more has come instead of stalling the tick loop.
    fcntl(conn, F_SETFL, fcntl(conn, F_GETFL) | O_NONBLOCK);
    return conn >= 0;
  }
  // Reads what has come, keeping it.
  void Read() {
    std::uint8_t buffer[4096];
    for (;;) {
      // Stops when SockRecv gives zero or less, for a closed connection or nothing waiting; got
      // keeps growing across calls.
      const int n = SockRecv(conn, buffer, sizeof buffer);
      if (n <= 0) return;
      got.insert(got.end(), buffer, buffer + n);
    }
  }
  void Send(const std::vector<std::uint8_t>& bytes) {
    // A partial send fails the test rather than leaving part of a frame unsent.
    ASSERT_EQ(::send(conn, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  std::string Target() const { return "127.0.0.1:" + std::to_string(port); }
  int listener = -1;
  int conn = -1;
  int port = 0;
  std::vector<std::uint8_t> got;
};

// The length in the header counts its own four bytes: the body "?Zoom." of 6 bytes gives a length
// of 10, and an empty body gives 4.
std::vector<std::uint8_t> Frame(TNetKind kind, const std::string& body) {
  std::vector<std::uint8_t> m(4 + body.size());
  PutLe32(m.data(), FrameHeader(kind, static_cast<std::uint32_t>(m.size())));
  std::copy(body.begin(), body.end(), m.begin() + 4);
  return m;
}

// The board gets one part and ends up with two pages, as the replace-all test expects; its serving
// starts on free ports and the fixture waits until it serves.
class SendTransfers : public testing::Test, protected TSharingProgram {
 protected:
  void SetUp() override {
    for (int& port : view.Share.Ports) port = FreePort();
    board.InsertPage(1, "", 21);
    board.EnsurePageIds();
    new TObj(&board, "a", kKindControl, 0);
    net.StartForBoard(&board);
    // StartForBoard does not serve at once, so the fixture pumps until IsServing holds.
    ASSERT_TRUE(WaitUntil([&] {
      Tick(0);
      return net.IsServing();
    }));
  }
  // The fake clock moves before the pumps, so any timeout sharing checks in this pump sees the new
  // time.
  void Tick(int ms) {
    clock.Advance(ms);
    net.PumpServer();
    net.PumpClient();
  }
  // Ticks of 10 ms until done or the limit of fake milliseconds passed; the
  // fake milliseconds that took.
  int TickUntil(const std::function<bool()>& done, int limitMs) {
    // Returns fake milliseconds, which can pass limitMs by one 10 ms step; WaitUntil's own real
    // deadline can end the loop first, which is why callers check done again afterwards.
    const int start = clock.Now();
    WaitUntil([&] {
      Tick(10);
      return done() || clock.Now() - start > limitMs;
    });
    return clock.Now() - start;
  }
  // StartTime comes from the fake clock, so elapsed times and timeouts count from here; the
  // returned reference stays usable while net.Transfers owns the transfer.
  TSendMessageData& Start(std::unique_ptr<TSendMessageData> transfer) {
    transfer->StartTime = clock.Now();
    net.Transfers.push_back(std::move(transfer));
    return *net.Transfers.back();
  }
  // A target naming this test's own serving board, so what is sent comes back to host.
  std::string Own() const { return "127.0.0.1:" + std::to_string(net.SharePort); }
  // The fixed seed gives the same bytes on every run; Clear first, so an older, longer stream of
  // that name leaves no tail.
  void PutBig(const std::string& name, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::mt19937 random(7);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    TVFile s(board.GetPFile(), name);
    s.Clear();
    s.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  }

  // Declared before net and so destroyed after it: while net is torn down, the recording desktop,
  // host and board still exist.
  TRecordingDesktop desktop;
  TRecordingSendHost host;
  TObj board{nullptr, "board", kKindControl, 0};
  TNetF net;
};

// Nothing listens on silent, so the first target never connects; its error line must come only
// after 3000 fake ms and the second target must still be served.
TEST_F(SendTransfers, ABoardThatDoesNotAnswerCostsOneErrorAfterThreeSecondsAndTheNextIsServed) {
  const int silent = FreePort();
  auto t = std::make_unique<TSendMessageData>("", -1, TSendState::ManyNext);
  t->Targets = {"127.0.0.1:" + std::to_string(silent), Own()};
  t->OnePage = true;
  Start(std::move(t));
  // The line counts target 1 of 2; rfind with position 0 tests the start only, since the memo line
  // goes on with the elapsed time.
  const std::string line = "1 / 2 台目送信 接続タイムアウトエラー 127.0.0.1:" + std::to_string(silent);
  const auto hasLine = [&] {
    return !net.SendProgress.Memo.empty() && net.SendProgress.Memo[0].rfind(line, 0) == 0;
  };
  const int took = TickUntil(hasLine, 5000);
  ASSERT_TRUE(hasLine()) << (net.SendProgress.Memo.empty() ? "" : net.SendProgress.Memo[0]);
  // More than 3000 and at most 3020 allows two 10 ms ticks of slack.
  EXPECT_GT(took, 3000);
  EXPECT_LE(took, 3020);
  EXPECT_EQ(net.SendProgress.Memo[0], line + " 経過時間 3秒");
  TickUntil([&] { return net.Transfers.empty(); }, 5000);
  ASSERT_TRUE(net.Transfers.empty());
  // The serving board got the shown page from the second target's side.
  EXPECT_EQ(host.Appended, std::vector<int>{1});
  // One target succeeded and one failed.
  EXPECT_EQ(net.SendProgress.Label, "送信終了 正常 1台 エラー 1台");
  EXPECT_EQ(net.SendProgress.Caption.rfind("送信終了 経過時間 ", 0), 0u);
  EXPECT_TRUE(net.SendProgress.CloseEnabled);
  EXPECT_FALSE(net.SendProgress.QuitEnabled);
  EXPECT_FALSE(net.SendProgress.CloseAfterSend);
}

// A fetch aimed at the test's own serving port makes the board fetch its own shown page, appending
// a board of one page.
TEST_F(SendTransfers, AFetchAppendsTheOtherBoardsShownPage) {
  Start(std::make_unique<TSendMessageData>("127.0.0.1", net.SharePort, TSendState::FetchBuild));
  TickUntil([&] { return net.Transfers.empty(); }, 5000);
  EXPECT_TRUE(net.Transfers.empty());
  EXPECT_EQ(host.Appended, std::vector<int>{1});
}

// Replace-all hands the whole board of two pages to ReplaceBoard instead of appending it, and the
// progress window is set to close after the send.
TEST_F(SendTransfers, AReplaceAllSendHandsTheBoardToTheWindowOnce) {
  auto t = std::make_unique<TSendMessageData>("", -1, TSendState::ManyNext);
  t->Targets = {Own()};
  t->ReplaceAll = true;
  Start(std::move(t));
  TickUntil([&] { return net.Transfers.empty(); }, 5000);
  ASSERT_EQ(host.Replaced.size(), 1u);
  EXPECT_EQ(host.Replaced[0]->PageCount(), 2);
  EXPECT_TRUE(host.Appended.empty());
  EXPECT_EQ(net.SendProgress.Label, "送信終了 正常 1台 エラー 0台");
  EXPECT_TRUE(net.SendProgress.CloseAfterSend);
}

// A reply is read frame by frame: only a page frame is applied, and a frame
// that cannot hold its own header ends the fetch.
TEST_F(SendTransfers, AFetchDropsOtherFramesAndFailsOnAShortHeader) {
  // The page frame the scripted peer sends after each case's stray frame.
  const std::vector<std::uint8_t> page = BuildSendMessage('P', 0, net.BuildPageImage());
  struct TCase {
    const char* name;
    std::vector<std::uint8_t> before;
    bool applied;
  };
  // A header that claims 3 bytes, less than its own 4.
  std::vector<std::uint8_t> shortHeader(4);
  PutLe32(shortHeader.data(), FrameHeader(TNetKind::Control, 3));
  const std::vector<TCase> cases = {
      {"text first", Frame(TNetKind::Text, "?Zoom."), true},
      {"end mark first", Frame(TNetKind::Control, ""), true},
      {"header below 4", shortHeader, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.Appended.clear();
    // Made inside the loop, so each case gets a fresh listener and port, closed at the end of the
    // case.
    TScriptedPeer peer;
    Start(std::make_unique<TSendMessageData>("127.0.0.1", peer.port, TSendState::FetchBuild));
    // Waits for the 8 bytes of the page request, which must equal BuildPageRequest exactly.
    TickUntil([&] {
      if (peer.Accept()) peer.Read();
      return peer.got.size() >= 8;
    }, 3000);
    ASSERT_EQ(peer.got, BuildPageRequest());
    peer.Send(c.before);
    // One fake second between the stray frame and the page; with the 1500 ms limit below, at most
    // 2500 of the reply's 3000 ms pass.
    Tick(1000);
    peer.Send(page);
    // Within the 3000 ms of the reply.
    TickUntil([&] { return net.Transfers.empty(); }, 1500);
    EXPECT_TRUE(net.Transfers.empty());
    // After the short header the fetch ends without applying the page that follows it.
    EXPECT_EQ(host.Appended, c.applied ? std::vector<int>{1} : std::vector<int>{});
  }
}

TEST_F(SendTransfers, AFetchWithoutAReplyFailsAfterThreeSeconds) {
  TScriptedPeer peer;
  Start(std::make_unique<TSendMessageData>("127.0.0.1", peer.port, TSendState::FetchBuild));
  // The count of three seconds is taken from the point where the peer has accepted and the
  // transfer reads; the peer never answers.
  TickUntil([&] { return peer.Accept() && net.Transfers.front()->State == TSendState::FetchRead; }, 1000);
  ASSERT_EQ(net.Transfers.front()->State, TSendState::FetchRead);
  const int took = TickUntil([&] { return net.Transfers.empty(); }, 5000);
  EXPECT_GT(took, 3000);
  EXPECT_LE(took, 3020);
  EXPECT_TRUE(host.Appended.empty());
}

TEST_F(SendTransfers, ALargeBoardGrowsThePercentageChunkByChunk) {
  // 400000 bytes need at least seven 64 KiB chunks per target, so the percentage passes through
  // several values for each of the two targets.
  PutBig("board/a!0", 400000);
  auto t = std::make_unique<TSendMessageData>("", -1, TSendState::ManyNext);
  t->Targets = {Own(), Own()};
  Start(std::move(t));
  std::vector<int> seen;
  // Records each new percentage seen while the transfer is in ManySend.
  TickUntil([&] {
    if (!net.Transfers.empty() && net.Transfers.front()->State == TSendState::ManySend &&
        (seen.empty() || seen.back() != net.SendProgress.Percent))
      seen.push_back(net.SendProgress.Percent);
    return net.Transfers.empty();
  }, 20000);
  ASSERT_TRUE(net.Transfers.empty());
  // Both targets are this board, so two boards of two pages each are appended.
  EXPECT_EQ(host.Appended, (std::vector<int>{2, 2}));
  // Each target's share of 50 is filled in steps of at most one 64 KiB chunk.
  ASSERT_GE(seen.size(), 8u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_LT(seen.front(), 50);
  EXPECT_GE(seen.back(), 50);
  EXPECT_LE(seen.back(), 100);
  EXPECT_EQ(net.SendProgress.Percent, 100);
}

TEST_F(SendTransfers, AConnectRequestWithPortCodeOneTriesTheDefaultPortsThenPauses) {
  // A broadcast address refuses a TCP connect at once, so nothing on this
  // machine can answer on the default ports.
  TSendMessageData& t = Start(std::make_unique<TSendMessageData>("255.255.255.255", -1, TSendState::RequestTake));
  std::vector<int> ports;
  std::vector<int> times;
  const int start = clock.Now();
  TickUntil([&] {
    // An attempt is counted whenever the transfer waits with a new stamp; five attempts are
    // gathered.
    if (t.State == TSendState::RequestWait && (ports.empty() || t.Stamp != times.back())) {
      ports.push_back(t.ConnectedPort);
      times.push_back(t.Stamp);
    }
    return ports.size() == 5;
  }, 10000);
  // The first port is tried twice before the other two, then the round starts over with it.
  ASSERT_EQ(ports, (std::vector<int>{55089, 55089, 55188, 55289, 55089}));
  // A second apart, and a pause of a second before the round starts again.
  EXPECT_NEAR(times[1] - times[0], 1010, 10);
  EXPECT_NEAR(times[3] - times[2], 1010, 10);
  EXPECT_NEAR(times[4] - times[3], 2020, 20);
  // The first attempt starts within three ticks.
  EXPECT_LT(times[0] - start, 30);
}

TEST_F(SendTransfers, AConnectRequestCountsAnUnreachableBoardOfItsListAsAnError) {
  // first and third listen, the middle target's port has no listener, so the label must count two
  // successes and one error.
  TScriptedPeer first, third;
  const int silent = FreePort();
  auto t = std::make_unique<TSendMessageData>("", -1, TSendState::RequestTake);
  t->Targets = {first.Target(), "127.0.0.1:" + std::to_string(silent), third.Target()};
  Start(std::move(t));
  TickUntil([&] { return net.Transfers.empty(); }, 10000);
  ASSERT_TRUE(net.Transfers.empty());
  EXPECT_EQ(net.SendProgress.Label, "送信終了 正常 2台 エラー 1台");
  ASSERT_GE(net.SendProgress.Memo.size(), 2u);
  // The second memo line belongs to the second target, the unreachable one.
  EXPECT_EQ(net.SendProgress.Memo[1].rfind("2 / 3 台目送信 接続タイムアウトエラー 127.0.0.1:" + std::to_string(silent), 0), 0u);
  for (TScriptedPeer* p : {&first, &third}) {
    ASSERT_TRUE(WaitUntil([&] {
      if (p->Accept()) p->Read();
      // Each listening peer must receive a whole connect request naming this board's share port.
      return p->got.size() >= kConnectRequestSize;
    }));
    TConnectRequest request;
    ASSERT_TRUE(ReadConnectRequest(p->got, request));
    EXPECT_EQ(request.Port, net.SharePort);
  }
  // Both connections are now the serving board's own, numbered 1 and 2.
  int filed = 0;
  // Counts the slots whose connection can reconnect.
  for (const auto& c : net.Links.Slots) filed += c && c->ReconnectCapable;
  EXPECT_EQ(filed, 2);
}

TEST_F(SendTransfers, APartsSendMessageSendsThePageWithTheWayBackAndThenShowsItsOwnTextAgain) {
  TObj* button = new TObj(&board, "Send", kKindControl, 0);
  const std::string other = "Send,127.0.0.1:" + std::to_string(net.SharePort);
  button->Text = other;
  // What the button shows while its send is under way, built from this board's own address; it
  // must differ from other, or the restore check below would prove nothing.
  const std::string own = "Send," + net.HostRecord.AddressText() + ":" + std::to_string(net.SharePort);
  ASSERT_NE(other, own);
  EXPECT_EQ(net.SendFromButton(button, other), 1);
  // Meanwhile the button names this board; a second press is refused.
  EXPECT_EQ(button->Text, own);
  // A second press while the first is under way returns 0 and shows one message box.
  EXPECT_EQ(net.SendFromButton(button, other), 0);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "現在、送信中です。\r送信が終了してから再度送信して下さい。");
  TickUntil([&] { return net.Transfers.empty(); }, 5000);
  EXPECT_EQ(host.Appended, std::vector<int>{1});
  // The page that went out carried this board's address in the button.
  EXPECT_NE(std::find(host.Texts.begin(), host.Texts.end(), own), host.Texts.end());
  // Once the transfer has ended the button shows its own target again.
  EXPECT_EQ(button->Text, other);
  EXPECT_TRUE(net.SendProgress.CloseAfterSend);
}

TEST_F(SendTransfers, APartsSendMessageWithoutAnotherBoardStartsNothing) {
  const std::string own = "Send," + net.HostRecord.AddressText() + ":" + std::to_string(net.SharePort);
  // "Send" alone opens the send panel instead.
  for (const std::string& text : {std::string("Send,"), own}) {
    SCOPED_TRACE(text);
    // Neither text starts a transfer; only the own address shows a box, so one box in all.
    EXPECT_EQ(net.SendFromButton(nullptr, text), 0);
    EXPECT_TRUE(net.Transfers.empty());
  }
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "送信先が自分自身です。\r送信をキャンセルします。");
}

TEST_F(SendTransfers, ASendUnderWayEndsWhenSharingStops) {
  auto t = std::make_unique<TSendMessageData>("", -1, TSendState::ManyNext);
  t->Targets = {Own(), Own()};
  Start(std::move(t));
  // After one tick the transfer is still under way; StopSharing must remove it without further
  // ticks.
  Tick(10);
  ASSERT_EQ(net.Transfers.size(), 1u);
  net.StopSharing();
  EXPECT_TRUE(net.Transfers.empty());
}

}  // namespace
