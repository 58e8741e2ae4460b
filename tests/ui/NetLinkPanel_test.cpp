// The connection dialog of live sharing: the grid's texts, the buttons, the
// link-name box, Start and Stop; and discovery from the dialog, which
// broadcasts and so runs only inside a network namespace the test makes.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "net/FreePort.h"
#include "net/LoopbackPair.h"
#include "net/NetNamespace.h"
#include "net/ReadinessLoop.h"
#include "net/ServingBoard.h"
#include "net/TestNetView.h"
#include "net/HostRecord.h"
#include "net/Net.h"
#include "net/Sock.h"
#include "script/PrintF.h"
#include "support/FakeClock.h"
#include "support/WaitUntil.h"
#include "ui/share/NetLinkPanel.h"

namespace {

THostRecord Record(const std::string& address, int port, const std::string& name, char letter) {
  THostRecord r;
  r.Build(address, "pc-" + name, name, letter == 'S');
  r.SetPort(port);
  return r;
}

TServerEntry Entry(char key, int number, const THostRecord& record) {
  TServerEntry e;
  e.Key = key;
  e.Number = number;
  e.Record = record;
  return e;
}

class NetLinkPanel : public testing::Test {
 protected:
  void SetUp() override {
    view.Share.CheckSeconds = 10;
    for (int& port : view.Share.Ports) port = FreePort();
  }
  // A joined board's connection to this one, over a socket pair.
  std::shared_ptr<TNetClientData> Connection(int number) {
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    close(fds[1]);
    auto c = std::make_shared<TNetClientData>(fds[0], "192.168.5.9", 55089, 0);
    c->ClientNumber = number;
    c->OutputState = 0;
    net.Links.Slots.push_back(c);
    return c;
  }

  TFakeClock clock;
  TPrintF print;
  TTestNetView view;
  TNetF net;
  TNetLinkPanel panel{net};
};

TEST_F(NetLinkPanel, RowsShowStateNameHostAndAddress) {
  net.ServerList = {Entry('H', 0, Record("192.168.5.1", 0, "me", 'H')),
                    Entry('C', 20000, Record("192.168.5.9", 55089, "me", 'S')),
                    Entry('C', 25000, Record("192.168.5.10", 55089, "me", 'S')),
                    Entry('S', 0, Record("192.168.5.20", 55188, "hidden", 'H')),
                    Entry('S', 0, Record("192.168.5.21", 55089, "room 3", 'S'))};
  panel.RefreshServerGrid(true);
  const std::vector<std::array<std::string, 4>> expected = {
      {"状態", "接続名", "ホスト名", "IPアドレス"},
      // The own row shows its name even when it is not listed.
      {"停止中", "me", "pc-me", "192.168.5.1"},
      // Silent up to 2 x 10 s is still connected; beyond, unknown.
      {"接続中", "me", "pc-me", "192.168.5.9:55089"},
      {"不明", "25秒通信がありません", "pc-me", "192.168.5.10:55089"},
      {"", "????", "pc-hidden", "192.168.5.20:55188"},
      {"", "room 3", "pc-room 3", "192.168.5.21:55089"},
  };
  EXPECT_EQ(panel.Rows, expected);
  // Without force the rows stay while their number does.
  net.ServerList[1].Number = 30000;
  panel.RefreshServerGrid(false);
  EXPECT_EQ(panel.Rows[2][0], "接続中");
  panel.RefreshServerGrid(true);
  EXPECT_EQ(panel.Rows[2][0], "不明");
}

TEST_F(NetLinkPanel, TheButtonsFollowTheSelectedRow) {
  net.ServerList = {Entry('H', 0, Record("192.168.5.1", 0, "me", 'S')),
                    Entry('C', 0, Record("192.168.5.9", 55089, "me", 'S')),
                    Entry('S', 0, Record("192.168.5.20", 55188, "hidden", 'H'))};
  panel.RefreshServerGrid(true);
  struct Case {
    int row;
    const char* box;
    const char* start;
    bool startOn;
    const char* stop;
    bool stopOn;
    bool onePageOn;
  } cases[] = {
      {1, "me", "共有開始", true, "共有終了", false, false},
      {1, "192.168.5.20:55188", "接続開始", true, "共有終了", false, false},
      {2, "", "接続開始", false, "接続終了", false, false},
      // A board that hides its name is joined only once it is typed.
      {3, "", "接続開始", false, "接続終了", false, false},
      {3, "hidden", "接続開始", true, "接続終了", false, true},
      // A row past the list is the own row.
      {9, "x", "共有開始", true, "共有終了", false, false},
  };
  for (const Case& c : cases) {
    panel.SelectedRow = c.row;
    panel.LinkNameEditChange(c.box);
    EXPECT_EQ(panel.StartCaption, c.start) << c.row << " " << c.box;
    EXPECT_EQ(panel.StartEnabled, c.startOn) << c.row << " " << c.box;
    EXPECT_EQ(panel.StopCaption, c.stop) << c.row << " " << c.box;
    EXPECT_EQ(panel.StopEnabled, c.stopOn) << c.row << " " << c.box;
    EXPECT_EQ(panel.OnePageEnabled, c.onePageOn) << c.row << " " << c.box;
  }
  // Clicking a row of a hidden name empties the box.
  panel.LinkNameText = "typed";
  panel.ServerInfoGridClick(3);
  EXPECT_EQ(panel.LinkNameText, "");
  panel.ServerInfoGridClick(1);
  EXPECT_EQ(panel.LinkNameText, "me");
}

TEST_F(NetLinkPanel, ThePageButtonsSendToOrFetchFromTheSelectedBoardAndClose) {
  struct Case {
    int row;
    bool fetch;
    const char* host;
    int port;
    TSendState first;
  } cases[] = {
      {3, false, "192.168.5.20", 55188, TSendState::PageBuild},
      {3, true, "192.168.5.20", 55188, TSendState::FetchBuild},
      // No row chosen: the first entry.
      {0, false, "192.168.5.1", 55089, TSendState::PageBuild},
  };
  net.ServerList = {Entry('H', 0, Record("192.168.5.1", 55089, "me", 'S')),
                    Entry('C', 0, Record("192.168.5.9", 55089, "me", 'S')),
                    Entry('S', 0, Record("192.168.5.20", 55188, "room", 'S'))};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    net.Transfers.clear();
    panel.CloseRequested = false;
    panel.SelectedRow = c.row;
    c.fetch ? panel.Recive1PageBtnClick() : panel.Send1PageBtnClick();
    ASSERT_EQ(net.Transfers.size(), 1u);
    EXPECT_EQ(net.Transfers[0]->Host, c.host);
    EXPECT_EQ(net.Transfers[0]->Port, c.port);
    EXPECT_EQ(net.Transfers[0]->State, c.first);
    EXPECT_TRUE(panel.CloseRequested);
  }
  // With nothing found there is nothing to send to.
  net.Transfers.clear();
  net.ServerList.clear();
  panel.CloseRequested = false;
  panel.Send1PageBtnClick();
  EXPECT_TRUE(net.Transfers.empty());
  EXPECT_FALSE(panel.CloseRequested);
}

TEST_F(NetLinkPanel, TypingANameSharedByTwoBoardsTakesTheOneMetLast) {
  net.ServerList = {Entry('H', 0, Record("192.168.5.1", 0, "twin", 'S')),
                    Entry('S', 0, Record("192.168.5.20", 55089, "twin", 'S')),
                    Entry('S', 0, Record("192.168.5.21", 55089, "other", 'S')),
                    Entry('S', 0, Record("192.168.5.22", 55089, "twin", 'S'))};
  panel.CountdownActive = true;
  panel.SelectedRow = 1;
  panel.LinkNameEditChange("twin");
  EXPECT_EQ(panel.SelectedRow, 4);
  // From the last row on, the visit wraps; the own row is skipped while the
  // countdown runs.
  panel.LinkNameEditChange("twin");
  EXPECT_EQ(panel.SelectedRow, 2);
}

TEST_F(NetLinkPanel, AnAddressTypedOnTheOwnRowJoinsItDirectly) {
  int port = 0;
  const int listener = LoopbackListener(port);
  ASSERT_GE(listener, 0);
  net.ServerList = {Entry('H', 0, Record("192.168.5.1", 0, "me", 'S'))};
  panel.SelectedRow = 1;
  panel.LinkNameEditChange("127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(panel.StartCaption, "接続開始");
  panel.StartBtnClick();
  EXPECT_TRUE(panel.CloseRequested);
  EXPECT_EQ(net.State, TShareState::Connect);
  EXPECT_EQ(net.HostRecord.AddressText(), "127.0.0.1");
  EXPECT_EQ(net.HostRecord.Port(), port);
  EXPECT_TRUE(WaitUntil([&] {
    clock.Advance(10);
    net.PumpClient();
    return net.State == TShareState::Joined;
  }));
  net.StopSharing();
  close(listener);
}

TEST_F(NetLinkPanel, StopOnAJoinedBoardsRowTellsItToLeaveOrDropsItWhenSilent) {
  const std::shared_ptr<TNetClientData> talking = Connection(1);
  const std::shared_ptr<TNetClientData> silent = Connection(2);
  THostRecord record = Record("192.168.5.9", 55089, "me", 'S');
  net.ServerList = {Entry('H', 0, record), Entry('C', 5000, record), Entry('C', 20001, record)};
  net.ServerList[1].Connection = talking;
  net.ServerList[2].Connection = silent;

  panel.SelectedRow = 2;
  panel.StopBtnClick();
  ASSERT_EQ(talking->Queue.size(), 1u);
  EXPECT_EQ(*talking->Queue.front(), *MakeControl('Q'));
  EXPECT_EQ(talking->ClientNumber, -1);
  EXPECT_EQ(talking->OutputState, 1);
  EXPECT_TRUE(talking->Active);

  panel.SelectedRow = 3;
  panel.StopBtnClick();
  EXPECT_FALSE(silent->Active);
  EXPECT_TRUE(silent->Queue.empty());
}

TEST_F(NetLinkPanel, StartOnAJoinedBoardsRowOnlyCloses) {
  net.ServerList = {Entry('H', 0, Record("192.168.5.1", 0, "me", 'S')),
                    Entry('L', 0, Record("192.168.5.9", 55089, "host", 'S'))};
  panel.ServerInfoGridClick(2);
  panel.StartBtnClick();
  EXPECT_TRUE(panel.CloseRequested);
  EXPECT_EQ(net.State, TShareState::Idle);
}

// ---- Boards that leave while the dialog is open ----

TEST(NetLinkPanelLeaving, AJoinedBoardThatClosesLeavesTheGridAtOnceAndTheSelectionStays) {
  TServingBoard serving;
  TNetF& net = serving.net;
  TReadinessLoop loop(net);
  ASSERT_TRUE(serving.Serves());
  const auto joined = [&] {
    return std::count_if(net.Links.Slots.begin(), net.Links.Slots.end(), [](const auto& c) { return c != nullptr; });
  };
  const int first = SockConnect("127.0.0.1", net.SharePort);
  ASSERT_TRUE(loop.RunUntil([&] { return joined() == 1; }));
  const int second = SockConnect("127.0.0.1", net.SharePort);
  ASSERT_TRUE(loop.RunUntil([&] { return joined() == 2; }));
  const std::shared_ptr<TNetClientData> staying = net.Links.Slots[1];

  TNetLinkPanel panel(net);
  panel.Open(false);
  ASSERT_EQ(panel.Rows.size(), 4u);
  panel.ServerInfoGridClick(3);
  // The dialog runs inside the board's tick: the event loop tells sharing
  // of its sockets, and only the dialog's ticks pump.
  SockClose(first);
  ASSERT_TRUE(loop.RunHeldUntil(panel, [&] { return panel.Rows.size() == 3; }));
  ASSERT_EQ(net.ServerList.size(), 2u);
  EXPECT_EQ(net.ServerList[1].Connection.lock(), staying);
  EXPECT_EQ(panel.Rows[2][0], "接続中");
  EXPECT_EQ(panel.SelectedRow, 2) << "the selection follows the board that stayed";

  // The selected board leaves: this board's row is chosen.
  SockClose(second);
  ASSERT_TRUE(loop.RunHeldUntil(panel, [&] { return panel.Rows.size() == 2; }));
  EXPECT_EQ(panel.SelectedRow, 1);
  EXPECT_EQ(panel.StopCaption, "共有終了");
  panel.Close();
}

// ---- Discovery, inside a private network namespace ----

constexpr const char* kOwnAddress = "192.168.77.1";

// A datagram socket bound to a port of this namespace.
int UdpOn(int port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::vector<std::uint8_t> Receive(int fd) {
  std::vector<std::uint8_t> bytes(4096);
  ssize_t n = -1;
  WaitUntil([&] { return (n = recv(fd, bytes.data(), bytes.size(), 0)) >= 0; });
  bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return bytes;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class NetLinkPanelInNamespace : public NetLinkPanel {
 protected:
  void SetUp() override {
    if (!InsideNetNamespace()) GTEST_SKIP() << "run by NetLinkPanel.DiscoveryRunsInAPrivateNetworkNamespace";
    view.Share.Ports = {55089, 55188, 55289, 55388};
  }
};

TEST_F(NetLinkPanelInNamespace, TheQueryNamesTheKnownBoardsOfEachPort) {
  std::array<int, 4> receivers{};
  for (std::size_t i = 0; i < 4; ++i) ASSERT_GE(receivers[i] = UdpOn(view.Share.Ports[i]), 0);
  // Each query comes twice: to the limited broadcast address and to the
  // interface's own.
  const auto expectQuery = [](int fd, const std::string& text) {
    for (int copy = 0; copy < 2; ++copy) EXPECT_EQ(Receive(fd), Bytes(text + std::string(1, '\0'))) << copy;
  };
  net.BuildServerList();
  const std::string reply = std::to_string(net.ReplyPort);
  ASSERT_GT(net.ReplyPort, 0);
  for (int fd : receivers) expectQuery(fd, "GetServerInfo.Tarmola.BR0001:" + reply + "\n");

  net.ServerList.push_back(Entry('S', 0, Record("192.168.1.20", 55089, "a", 'S')));
  net.ServerList.push_back(Entry('S', 0, Record("192.168.1.31", 55089, "b", 'S')));
  // Outside the private range a board is never named: it answers always.
  net.ServerList.push_back(Entry('S', 0, Record("10.0.0.5", 55089, "c", 'S')));
  net.ServerList.push_back(Entry('S', 0, Record("192.168.1.40", 55188, "d", 'S')));
  net.BroadcastServerQuery();
  expectQuery(receivers[0], "GetServerInfo.Tarmola.BR0001:" + reply + "\n55089:\x14\x1f");
  expectQuery(receivers[1], "GetServerInfo.Tarmola.BR0001:" + reply + "\n55188:\x28");
  expectQuery(receivers[2], "GetServerInfo.Tarmola.BR0001:" + reply + "\n");
  net.EndDiscovery();
  for (int fd : receivers) close(fd);
}

TEST_F(NetLinkPanelInNamespace, TheOneBoardFoundIsChosenAndJoinedWhenTheCountdownEnds) {
  // A serving board of the LAN as far as discovery sees it: it answers the
  // query on its share port, with two malformed answers and one twice.
  const int served = UdpOn(55089);
  ASSERT_GE(served, 0);
  panel.Open(true);
  const std::vector<std::uint8_t> query = Receive(served);
  const std::optional<TServerQuery> parsed = ParseServerQuery(query);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->ReplyPort, net.ReplyPort);
  THostRecord answer = Record("0.0.0.0", 55089, "", 'S');
  answer.Seal();
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(parsed->ReplyPort));
  to.sin_addr.s_addr = SockAddressOf(kOwnAddress);
  auto send = [&](std::size_t size) {
    std::vector<std::uint8_t> bytes(answer.Bytes.begin(), answer.Bytes.end());
    bytes.resize(size);
    sendto(served, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  };
  for (std::size_t size : {kHostRecordSize - 1, kHostRecordSize + 1, kHostRecordSize, kHostRecordSize}) send(size);

  ASSERT_TRUE(WaitUntil([&] {
    panel.Tick();
    return net.ServerList.size() >= 2;
  }));
  for (int i = 0; i < 5; ++i) panel.Tick();
  ASSERT_EQ(net.ServerList.size(), 2u);
  EXPECT_EQ(net.ServerList[1].Key, 'S');
  EXPECT_EQ(net.ServerList[1].Record.AddressText(), kOwnAddress);
  EXPECT_EQ(panel.SelectedRow, 2);
  EXPECT_TRUE(panel.StartEnabled);
  EXPECT_EQ(panel.Caption, "ネットワーク接続開始 (約 10 秒後に自動で開始または閉じます)");

  clock.Advance(9990);
  panel.Tick();
  EXPECT_FALSE(panel.CloseRequested);
  EXPECT_EQ(panel.Caption, "ネットワーク接続開始 (約 1 秒後に自動で開始または閉じます)");
  clock.Advance(10);
  panel.Tick();
  EXPECT_TRUE(panel.CloseRequested);
  EXPECT_EQ(net.State, TShareState::Connect);
  EXPECT_EQ(net.HostRecord.AddressText(), kOwnAddress);
  EXPECT_EQ(net.HostRecord.Port(), 55089);
  panel.Close();
  EXPECT_EQ(net.ReplySocket, -1);
  EXPECT_TRUE(net.ServerList.empty());
  close(served);
}

// Both tests above, run by this one in a user and network namespace with one
// private address, so that no datagram leaves the machine.
TEST(NetLinkPanelDiscovery, RunsInAPrivateNetworkNamespace) {
  if (InsideNetNamespace()) GTEST_SKIP() << "already inside";
  RunInNetNamespace(
      "ip link add v0 type veth peer name v1 && ip addr add 192.168.77.1/24 brd + dev v0 && "
      "ip link set v0 up && ip link set v1 up && ip link set lo up && ip route add default dev v0",
      "NetLinkPanelInNamespace.*", 2);
}

}  // namespace
