// The sharing states on a clock the test moves, over real sockets.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "FreePort.h"
#include "TestNetView.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "net/Sock.h"
#include "script/PrintF.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace {

// A TCP port held by someone else: a listening socket of the test.
class THeldPort {
 public:
  explicit THeldPort(int port) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    held = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, 1) == 0;
  }
  ~THeldPort() { close(fd); }
  int fd;
  bool held;
};

class NetStates : public testing::Test {
 protected:
  void SetUp() override {
    for (int& port : view.Share.Ports) port = FreePort();
  }
  // Ticks of 10 ms until the state is reached or the limit passed; the
  // milliseconds that took.
  int TickUntil(TShareState state, int limitMs) {
    const int start = clock.Now();
    while (net.State != state && clock.Now() - start <= limitMs) {
      clock.Advance(10);
      net.PumpServer();
      net.PumpClient();
    }
    return clock.Now() - start;
  }

  TFakeClock clock;
  TTestNetView view;
  TPrintF print;
  TObj board{nullptr, "board", kKindControl, 0};
  TNetF net;
};

TEST_F(NetStates, ABoardServesOnItsFirstSharePortAndSaysSoAlone) {
  net.StartForBoard(&board);
  EXPECT_EQ(net.State, TShareState::Start);
  TickUntil(TShareState::Serving, 100);
  ASSERT_EQ(net.State, TShareState::Serving);
  EXPECT_EQ(net.SharePort, view.Share.Ports[0]);
  EXPECT_EQ(net.HostRecord.Port(), view.Share.Ports[0]);
  EXPECT_TRUE(net.HostRecord.IsValid());
  EXPECT_EQ(net.GetShareStatus(), 0x110003u);
  net.StopSharing();
  EXPECT_EQ(net.State, TShareState::Idle);
  EXPECT_FALSE(SockServerIsOpen());
  EXPECT_EQ(net.GetShareStatus(), 0u);
}

TEST_F(NetStates, ASecondBoardServesOnTheSecondPortAfterThreeFailures) {
  THeldPort first(view.Share.Ports[0]);
  ASSERT_TRUE(first.held);
  net.StartForBoard(&board);
  const int took = TickUntil(TShareState::Serving, 10000);
  ASSERT_EQ(net.State, TShareState::Serving);
  EXPECT_EQ(net.SharePort, view.Share.Ports[1]);
  // Attempts at once and then a little over a second apart: the fourth comes
  // after three waits.
  EXPECT_GT(took, 3000);
  EXPECT_LT(took, 3200);
}

TEST_F(NetStates, FourTakenPortsFailAfterAboutSixSecondsWithTwoLines) {
  THeldPort a(view.Share.Ports[0]), b(view.Share.Ports[1]), c(view.Share.Ports[2]), d(view.Share.Ports[3]);
  ASSERT_TRUE(a.held && b.held && c.held && d.held);
  net.StartForBoard(&board);
  const int took = TickUntil(TShareState::Failed, 20000);
  ASSERT_EQ(net.State, TShareState::Failed);
  EXPECT_GT(took, 6000);
  EXPECT_LT(took, 6200);
  ASSERT_EQ(print.Queue.size(), 2u);
  EXPECT_EQ(print.Queue[0], ">>ネットワークのポート番号の空きが見つかりません。");
  EXPECT_EQ(print.Queue[1], ">>ネットワーク共有の開始に失敗しました。");
  EXPECT_EQ(net.GetShareStatus() & 0xFFFF, 100u);
}

TEST_F(NetStates, AMarkerOfAGoneHostIsDeletedAndJoiningGoesOn) {
  TTempDir dir;
  view.FilePath = dir.File("lesson.tmb");
  view.MarkerJoin = true;
  THostRecord gone;
  gone.Build("127.0.0.1", "gone", "", true);
  gone.SetPort(FreePort());  // nothing listens there
  gone.Seal();
  const std::string marker = dir.File("lesson.tmn");
  const int fd = CreateShareMarkerFile(marker, gone);
  ASSERT_GE(fd, 0);
  close(fd);
  net.StartForBoard(&board);
  EXPECT_EQ(net.State, TShareState::Connect);
  TickUntil(TShareState::Connecting, 100);
  ASSERT_EQ(net.State, TShareState::Connecting);
  // Still waiting at 5000 ms, given up at the next tick after it.
  const int waited = TickUntil(TShareState::Reconnecting, 6000);
  EXPECT_GT(waited, 5000);
  EXPECT_LE(waited, 5020);
  EXPECT_EQ(access(marker.c_str(), F_OK), -1);
  EXPECT_EQ(net.GetShareStatus() & 0xFFFF, 100u);
  // Every further 5000 ms another attempt, in the same state.
  const int before = net.ConnectStartTime;
  for (int i = 0; i < 501; ++i) {
    clock.Advance(10);
    net.PumpClient();
  }
  EXPECT_EQ(net.State, TShareState::Reconnecting);
  EXPECT_NE(net.ConnectStartTime, before);
}

}  // namespace

TEST_F(NetStates, SavingUnderANewNameMovesTheServedMarker) {
  TTempDir folder;
  view.Share.CreateMarker = true;
  view.Folder = folder.Path;
  // An unsaved board keeps its marker in the data folder.
  net.StartForBoard(&board);
  TickUntil(TShareState::Serving, 100);
  ASSERT_EQ(net.State, TShareState::Serving);
  const std::string unsaved = folder.File(".tmn");
  ASSERT_EQ(net.ServedMarkerPath, unsaved);

  net.MoveShareMarker(folder.File("lesson.jpeg"));
  const std::string moved = folder.File("lesson.tmn");
  EXPECT_EQ(net.ServedMarkerPath, moved);
  EXPECT_NE(access(unsaved.c_str(), F_OK), 0);
  const std::optional<THostRecord> record = ReadShareMarkerFile(moved);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Port(), net.SharePort);

  // Another board's marker at the new name stays; so does the held one.
  const std::string taken = folder.File("taken.tmn");
  { std::ofstream(taken) << "someone else's"; }
  net.MoveShareMarker(folder.File("taken.jpeg"));
  EXPECT_EQ(net.ServedMarkerPath, moved);
  EXPECT_TRUE(ReadShareMarkerFile(moved));
  std::ifstream kept(taken);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "someone else's");
  ASSERT_FALSE(print.Queue.empty());
  EXPECT_NE(print.Queue.back().find("ﾌｧｲﾙの書き込みに失敗しました。" + taken), std::string::npos);

  // Stopping removes the marker wherever it went.
  net.StopSharing();
  EXPECT_NE(access(moved.c_str(), F_OK), 0);
}

TEST_F(NetStates, JoiningAtStartJoinsAnAddressOrOpensTheDialogCountingDown) {
  view.Share.AutoConnect = true;
  view.Share.LinkName = "room 3";
  net.StartForBoard(&board);
  EXPECT_EQ(net.State, TShareState::Idle);
  EXPECT_EQ(view.DialogsOpened, std::vector<bool>{true});

  view.Share.LinkName = "127.0.0.1:" + std::to_string(view.Share.Ports[2]);
  net.StartForBoard(&board);
  EXPECT_EQ(net.State, TShareState::Connect);
  EXPECT_EQ(net.HostRecord.AddressText(), "127.0.0.1");
  EXPECT_EQ(net.HostRecord.Port(), view.Share.Ports[2]);
  EXPECT_EQ(view.DialogsOpened.size(), 1u);
  net.StopSharing();
}
