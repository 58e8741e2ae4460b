// A serving board and a board that joins it: the joining board's side runs in
// the test (its messages travel over a real loopback socket to the serving
// board and its answers are handed back), so that both boards can be
// compared part by part and stream by stream.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "FreePort.h"
#include "TestNetView.h"
#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "net/Sock.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/FakeClock.h"
#include "support/WaitUntil.h"

namespace {

// Reads the whole named stream from the board's file store, seeking to the start first. A missing
// stream yields an empty vector, just as an empty one does, so comparisons treat the two alike.
std::vector<std::uint8_t> Stream(TObj& board, const std::string& name) {
  if (!board.GetPFile()->Exists(name)) return {};
  TVFile s(board.GetPFile(), name);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(s.Size()));
  s.Seek(0);
  if (!bytes.empty()) s.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

// Clear comes before Write so that the stream holds exactly the given text, with no older, longer
// bytes left behind it.
void Put(TObj& board, const std::string& name, const std::string& text) {
  TVFile s(board.GetPFile(), name);
  s.Clear();
  s.Write(text.data(), static_cast<std::int32_t>(text.size()));
}

// Depth first, each part before its children and the children in their list order. Equal results
// on two boards mean the same parts at the same places in the same order.
std::vector<std::string> Paths(TObj& part) {
  std::vector<std::string> all{part.GetPathBelowRoot()};
  for (TObj* child : part.Children) {
    const std::vector<std::string> below = Paths(*child);
    all.insert(all.end(), below.begin(), below.end());
  }
  return all;
}

// The host board serves through server. The test's raw socket peer stands in for the joining
// side's connection, and joiner handles that side's messages on the joined board.
class NetSync : public testing::Test {
 protected:
  void SetUp() override {
    for (int& port : view.Share.Ports) port = FreePort();
    // Pages 1 and 2 are added beside page 0, and page 1 becomes current. The first test expects
    // that page's drawing to be asked for right after the config.
    for (int i = 1; i < 3; ++i) host.InsertPage(i, "", 20 + i);
    host.EnsurePageIds();
    host.CurPage = 1;
    host.PagePos = 1;
    // The part named gone is deleted from the host by a later test after the joiner already has
    // it.
    for (const char* name : {"a", "b", "c", "d", "gone"}) new TObj(&host, name, kKindControl, 1);
    Put(host, "board/a!0", "stream of a");
    Put(host, "DrawData.0", "page zero");
    Put(host, "DrawData.1", "page one");
    Put(host, "DrawData.2", "page two");
    Put(host, "TmExeConfig.dat", "config");
    server.StartForBoard(&host);
    // The server picks its port on its own, so it must be pumped until it serves before the peer
    // can connect to SharePort.
    ASSERT_TRUE(WaitUntil([&] {
      server.PumpServer();
      server.PumpClient();
      return server.IsServing();
    }));
    peer = SockConnect("127.0.0.1", server.SharePort);
    ASSERT_GE(peer, 0);
    shown.Shown = &joined;
  }
  void TearDown() override { SockClose(peer); }

  // Pumps the serving board until the peer has read a message.
  TNetBuffer Next() {
    // The buffer stays null if the wait gives up, which is why every caller asserts on the result.
    TNetBuffer message;
    const TFrameReader::TSource source = [this](std::uint8_t* b, int n) { return SockRecv(peer, b, n); };
    WaitUntil([&] {
      server.PumpServer();
      server.PumpClient();
      // A Header step means more of the same frame may already be readable, so reading continues.
      // Any other step goes back to pumping the server.
      for (;;) {
        const TReadStep step = reader.Step(source);
        if (step == TReadStep::Message) {
          message = reader.TakeMessage();
          return true;
        }
        if (step != TReadStep::Header) return false;
      }
    });
    return message;
  }
  void Send(const TNetBuffer& message) {
    std::size_t done = 0;
    ASSERT_TRUE(WaitUntil([&] {
      // A send may take only part of the buffer, so done advances by what went out. A result of
      // zero or below simply retries on the next pass.
      const int n = SockSend(peer, message->data() + done, static_cast<int>(message->size() - done));
      if (n > 0) done += static_cast<std::size_t>(n);
      return done == message->size();
    }));
  }
  // The joining board's queued messages go to the serving board.
  void SendJoinerQueue() {
    // Sends in queue order, then empties the queue so that a later call does not resend the same
    // requests.
    for (const TNetBuffer& m : joiner.Outgoing) Send(m);
    joiner.Outgoing.clear();
  }

  TFileM fileM{64};
  TProgF prog;
  TPrintF print;
  TTestNetView view;
  TRecordingBoardHost shown;
  TObj host{nullptr, "board", kKindControl, 0};
  TObj joined{nullptr, "board", kKindControl, 0};
  TNetF server;
  TNetF joiner;
  TFrameReader reader;
  int peer = -1;
};

TEST_F(NetSync, AJoiningBoardGetsTheWholeBoardThenItsSectionsInOrder) {
  const TNetBuffer whole = Next();
  ASSERT_TRUE(whole);
  ASSERT_EQ(FrameKind(HeaderOf(*whole)), static_cast<int>(TNetKind::WholeBoard));
  joiner.Board = &joined;
  joiner.DispatchClientMessage(whole);
  EXPECT_EQ(view.BoardsReceived, 1);
  EXPECT_EQ(joiner.Participant, 1);
  EXPECT_EQ(Paths(joined), Paths(host));
  const std::vector<std::string> asked = joiner.RequestedSections;
  ASSERT_GE(asked.size(), 4u);
  EXPECT_EQ(asked[0], "TmExeConfig.dat");
  EXPECT_EQ(asked[1], "DrawData.1");
  // Page 0's drawing must come directly before page 2's.
  const auto zero = std::find(asked.begin(), asked.end(), "DrawData.0");
  const auto two = std::find(asked.begin(), asked.end(), "DrawData.2");
  ASSERT_NE(zero, asked.end());
  EXPECT_EQ(two, zero + 1);
  EXPECT_EQ(joiner.ReceivingSection, asked.back());
  SendJoinerQueue();

  // The view first ("?Zoom."), then one section for each name as asked.
  const TNetBuffer zoom = Next();
  ASSERT_TRUE(zoom);
  const std::optional<TJournalView> line = ReadJournal(*zoom);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->InfoWord, 0x000FFFFFu);
  EXPECT_EQ(line->Text, "+zoom=0,0,1,1,100");
  std::vector<std::string> got;
  // Exactly as many sections are read as names were asked for. Each one is also handed to the
  // joiner so that its streams can be compared afterwards.
  while (got.size() < asked.size()) {
    const TNetBuffer section = Next();
    ASSERT_TRUE(section);
    const std::optional<TSectionView> s = ReadSection(*section);
    ASSERT_TRUE(s);
    got.push_back(s->Name);
    joiner.ReceiveSection(*section, false);
  }
  EXPECT_EQ(got, asked);
  EXPECT_TRUE(joiner.ReceivingSection.empty());
  for (const std::string& name : asked) EXPECT_EQ(Stream(joined, name), Stream(host, name)) << name;
  EXPECT_EQ(Stream(joined, "board/a!0"), std::vector<std::uint8_t>({'s', 't', 'r', 'e', 'a', 'm', ' ', 'o', 'f', ' ', 'a'}));
  EXPECT_EQ(view.ConfigsReceived, 1);
}

TEST_F(NetSync, APartDeletedMeanwhileIsDeletedOnTheJoiningBoard) {
  joiner.Board = &joined;
  joiner.DispatchClientMessage(Next());
  joiner.Outgoing.clear();
  ASSERT_NE(joined.FindByPath("board/gone"), nullptr);
  // The part is deleted on the host only after the joiner holds it. The peer's text line asking
  // for its stream is answered with an empty section whose name begins with an asterisk, and the
  // joiner applies that as a deletion.
  host.FindByPath("board/gone")->DeleteFromPage(-1, nullptr);
  Send(MakeText("board/gone!0\r\n"));
  const TNetBuffer answer = Next();
  ASSERT_TRUE(answer);
  const std::optional<TSectionView> s = ReadSection(*answer);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Name, "*board/gone");
  EXPECT_TRUE(s->Data.empty());
  joiner.ReceiveSection(*answer, false);
  EXPECT_EQ(joined.FindByPath("board/gone"), nullptr);
}

TEST_F(NetSync, ADamagedBoardLeavesTheJoiningBoardAsItWas) {
  // The joined board gets a part of its own, so that a partly applied board would show as a
  // change.
  new TObj(&joined, "mine", kKindControl, 0);
  joiner.Board = &joined;
  std::vector<std::uint8_t> whole = *Next();
  // Bytes 0 and 1 take the new frame length and bytes 8 and 9 take the tree length, which is 16
  // less. For a 300 byte frame cut to 290, they become 290 and 274. Only the low two bytes of each
  // length are rewritten, and the last four bytes are zeroed.
  whole.resize(whole.size() - 10);  // the tree cut short, the lengths made to fit
  const std::uint32_t tree = static_cast<std::uint32_t>(whole.size() - 16);
  whole[0] = static_cast<std::uint8_t>(whole.size());
  whole[1] = static_cast<std::uint8_t>(whole.size() >> 8);
  whole[8] = static_cast<std::uint8_t>(tree);
  whole[9] = static_cast<std::uint8_t>(tree >> 8);
  for (int i = 0; i < 4; ++i) whole[whole.size() - 4 + static_cast<std::size_t>(i)] = 0;
  // A failed apply must leave everything as it was: the old part is still there and no board is
  // reported received.
  EXPECT_FALSE(joiner.ApplyWholeBoard(whole));
  EXPECT_NE(joined.FindByPath("board/mine"), nullptr);
  EXPECT_EQ(view.BoardsReceived, 0);
}

TEST_F(NetSync, TheServingBoardStoresNoStreamAPeerSendsUnasked) {
  Next();
  // The host's config is changed first so that an overwrite by the peer's 'x' would show.
  Put(host, "TmExeConfig.dat", "mine");
  for (const char* name : {"TmExeConfig.dat", "/", "board/a!0", "DrawData.1"})
    Send(MakeSection(0x80000000u, 0, name, std::vector<std::uint8_t>{'x'}));
  // A kind nobody knows is reported and the connection stays.
  std::vector<std::uint8_t> nine = {5, 0, 0, 0x90, 0};
  Send(std::make_shared<const std::vector<std::uint8_t>>(nine));
  ASSERT_TRUE(WaitUntil([&] {
    server.PumpServer();
    return !print.Queue.empty();
  }));
  EXPECT_EQ(Stream(host, "TmExeConfig.dat"), std::vector<std::uint8_t>({'m', 'i', 'n', 'e'}));
  EXPECT_EQ(Stream(host, "board/a!0").size(), 11u);
  const std::string report = print.Queue.back();
  // The report ends with the unknown kind's number.
  EXPECT_EQ(report.substr(report.size() - 1), "9");
  EXPECT_NE(report.find("board >> ﾈｯﾄﾜｰｸ通信ｴﾗｰ(受信コマンド不明)が発生しました。"), std::string::npos) << report;
  // Exactly one connection is left, the peer's, so an unknown kind does not drop the link.
  EXPECT_EQ(std::count_if(server.Links.Slots.begin(), server.Links.Slots.end(), [](const auto& c) { return c != nullptr; }),
            1);
}

TEST_F(NetSync, AJournalLineFromTheServingBoardReachesThePeerAndApplies) {
  joiner.Board = &joined;
  joiner.DispatchClientMessage(Next());
  joiner.Outgoing.clear();
  TObj* a = host.FindByPath("board/a");
  ASSERT_NE(a, nullptr);
  a->X = 42;
  // The capture alone is what puts the line on the wire, so the next message must be this journal
  // line.
  TRecObjData::Of(server.SendJournalPart.get())->CaptureForShare(a, TChangeCode::X, -1);
  const TNetBuffer line = Next();
  ASSERT_TRUE(line);
  const std::optional<TJournalView> view = ReadJournal(*line);
  ASSERT_TRUE(view);
  // Lines from the serving board carry client number 0 and the id of its current page, here page
  // 1.
  EXPECT_EQ(view->ClientNumber(), 0);
  EXPECT_EQ(view->PageId(), host.GetPageId(1));
  EXPECT_EQ(view->Text, "a/@x1=42;");
  joiner.DispatchClientMessage(line);
  ASSERT_EQ(joiner.ReceivedLines.size(), 1u);
  EXPECT_FALSE(joiner.ApplyJournalLines());
  // The program's compiler read the line and is still the program's.
  EXPECT_EQ(ProgF, &prog);

  ASSERT_NE(joined.FindByPath("board/a"), nullptr);
  EXPECT_EQ(joined.FindByPath("board/a")->X, 42);
  // Applied once: the list is empty afterwards.
  EXPECT_TRUE(joiner.ReceivedLines.empty());
}

// A joined board that closes its end is gone from the serving board at once (no
// connection kept, nothing shown red), and the view line it sent just before
// closing still applies there.
TEST_F(NetSync, APeerThatClosesIsDroppedAtOnceAfterItsLastLineApplies) {
  Next();
  // Unpaused, so that the peer's view line is applied rather than reduced to its speed.
  server.RemoteUpdatesPaused = false;
  const std::string text = "+zoom=0.25,0.25,0.75,0.75";
  // A view line of fractions 0.25 to 0.75 on a 1024 x 768 image gives 256, 192, 768 and 576, as
  // checked below.
  Send(MakeJournal(1u << 20 | 0x000FFFFF, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
  // Its sending side closes: what it sent arrives, then the end of the
  // stream.
  shutdown(peer, SHUT_WR);
  const auto kept = [&] {
    return std::count_if(server.Links.Slots.begin(), server.Links.Slots.end(), [](const auto& c) { return c != nullptr; });
  };
  ASSERT_TRUE(WaitUntil([&] {
    server.PumpServer();
    server.PumpClient();
    return kept() == 0;
  }));
  EXPECT_FALSE(server.PeersPresent);
  EXPECT_EQ(view.View, (std::array<int, 4>{256, 192, 768, 576}));
  const std::uint32_t status = server.GetShareStatus();
  EXPECT_EQ(status & 0xFF, 3u);
  EXPECT_NE(status & 0x10000, 0u);
}

TEST(NetView, ZoomLinesMapFractionsToTheBoardImage) {
  TTestNetView view;
  TNetF net;
  net.RemoteUpdatesPaused = false;
  // Each fraction is scaled by the image size, for example 0.75 times 768 gives 576.
  net.ApplyViewLine("+zoom=0.25,0.25,0.75,0.75");
  EXPECT_EQ(view.View, (std::array<int, 4>{256, 192, 768, 576}));
  // While paused only the speed is taken.
  net.RemoteUpdatesPaused = true;
  net.ApplyViewLine("+zoom=0,0,1,1,200");
  EXPECT_EQ(view.View, (std::array<int, 4>{256, 192, 768, 576}));
  EXPECT_EQ(view.Speed, 200);
  // Lines that are empty, short, not a number, or far out of range all leave the view untouched.
  for (const char* bad : {"+zoom=", "+zoom=1,2,3", "+zoom=nan,0,1,1", "+zoom=1e300,0,1,1", "+zoom=a,b,c,d"}) {
    net.RemoteUpdatesPaused = false;
    net.ApplyViewLine(bad);
    EXPECT_EQ(view.View, (std::array<int, 4>{256, 192, 768, 576})) << bad;
  }
  view.View = {0, 0, 1024, 768};
  view.Speed = 100;
  // A full 1024 x 768 view at speed 100 prints back as fractions 0, 0, 1, 1 and speed 100.
  EXPECT_EQ(net.ZoomLine(), "+zoom=0,0,1,1,100");
}

}  // namespace

namespace {

TEST(NetFollow, APressPausesFollowingForTheSetSeconds) {
  TFakeClock clock;
  TTestNetView view;
  TNetF net;
  // A pause of 3 seconds counts from LastAction. At 2000 ms the view line is still ignored, and at
  // 3000 ms following resumes.
  view.Share.PauseAfterAction = 3;
  net.RemoteUpdatesPaused = false;
  // The user presses on the board.
  view.Held = true;
  view.LastAction = clock.Now();
  net.SuspendRemoteUpdates();
  EXPECT_TRUE(net.RemoteUpdatesPaused);
  view.Held = false;
  clock.Advance(2000);
  net.PumpClient();
  net.ApplyViewLine("+zoom=0.25,0.25,0.75,0.75");
  EXPECT_EQ(view.View, (std::array<int, 4>{0, 0, 1024, 768}));
  clock.Advance(1000);
  net.PumpClient();
  EXPECT_FALSE(net.RemoteUpdatesPaused);
  net.ApplyViewLine("+zoom=0.25,0.25,0.75,0.75");
  EXPECT_EQ(view.View, (std::array<int, 4>{256, 192, 768, 576}));
  // A button still held keeps the pause whatever the time.
  net.SuspendRemoteUpdates();
  view.Held = true;
  clock.Advance(10000);
  net.PumpClient();
  EXPECT_TRUE(net.RemoteUpdatesPaused);
}

TEST(NetFollow, WithNoPauseSetAPressNeverPauses) {
  TTestNetView view;
  TNetF net;
  view.Share.PauseAfterAction = 0;
  net.RemoteUpdatesPaused = false;
  // A pause setting of 0 makes the suspend call a no-op.
  net.SuspendRemoteUpdates();
  EXPECT_FALSE(net.RemoteUpdatesPaused);
}

}  // namespace

namespace {

// The message window on the screen, as far as sharing needs it.
class TCountingWindow : public TPrintFView {
 public:
  bool IsVisible() const override { return Visible; }
  // The argument is ignored: any call marks the window visible and counts one showing.
  void ShowWindow(bool) override {
    Visible = true;
    ++Shown;
  }
  bool Visible = false;
  int Shown = 0;
};

// Refused frames from a peer are logged in the message window; the window
// comes up for the first only, and not again after it was closed.
TEST_F(NetSync, APeersBadFramesAreLoggedAndBringTheWindowUpOnce) {
  TCountingWindow window;
  print.View = &window;
  Next();
  const auto unknown = [](std::uint8_t kind) {
    // Bytes 0 and 1 give a length of 8, the kind sits in the top four bits of byte 3, and four
    // bytes of filler follow.
    std::vector<std::uint8_t> frame = {8, 0, 0, static_cast<std::uint8_t>(kind << 4), 1, 2, 3, 4};
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(frame));
  };
  const auto pump = [&](std::size_t lines) {
    return WaitUntil([&] {
      server.PumpServer();
      server.PumpClient();
      // Called on each pass, since the wait is on Memo rather than on Queue.
      print.UpdateDispTimer();
      return print.Memo.size() >= lines;
    });
  };
  Send(unknown(9));
  Send(unknown(10));
  ASSERT_TRUE(pump(2));
  EXPECT_EQ(window.Shown, 1);
  window.Visible = false;  // closed by the teacher
  Send(MakeJournal(0x80000000u, {}));  // a block announced, none there
  Send(unknown(11));
  ASSERT_TRUE(pump(4));
  // After the teacher closed the window, later errors are still logged but the count of showings
  // stays at one.
  EXPECT_EQ(window.Shown, 1);
  EXPECT_FALSE(window.Visible);
  for (const std::string& line : print.Memo) EXPECT_NE(line.find("ﾈｯﾄﾜｰｸ通信ｴﾗｰ"), std::string::npos) << line;
  // The window is a local, so print must let go of it before the test ends and it is destroyed.
  print.View = nullptr;
}

}  // namespace
