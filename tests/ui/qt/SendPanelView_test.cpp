// The send panel's window follows discovery through sharing's wake-ups: it
// has no timer of its own running while nothing is ready.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <QListWidget>

#include <vector>

#include "app/qt/ShareWakeups.h"
#include "net/FreePort.h"
#include "net/HostRecord.h"
#include "net/Net.h"
#include "net/TestNetView.h"
#include "script/PrintF.h"
#include "support/FakeClock.h"
#include "support/RecordingDesktop.h"
#include "support/WaitUntil.h"
#include "ui/share/SendPanel.h"
#include "ui/share/qt/SendPanelView.h"

namespace {

// One pass of the event loop that may wait, as the program's loop does
// (the timers follow their owners before it waits).
void Pass() {
  QEventLoop loop;
  QTimer::singleShot(5, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(SendPanelView, ADiscoveryAnswerReachesTheListThroughTheWakeUpsAlone) {
  // The clock stands still: no query falls due, so only the answer can wake
  // the panel.
  TFakeClock clock;
  TPrintF print;
  TTestNetView netView;
  for (int& port : netView.Share.Ports) port = FreePort();
  TRecordingDesktop desktop;
  TNetF net;
  int boardTicks = 0;
  TQtShareWakeups wakeups([&] { ++boardTicks; });
  // Discovery listening, as the dialog's opening leaves it, without the query
  // going out to the network.
  int port = 0;
  net.ReplySocket = net.OpenDiscoverySocket(port);
  ASSERT_GE(net.ReplySocket, 0);
  net.ReplyPort = port;
  net.ArmWakeups();
  TSendPanel panel(net);
  panel.AutoSetSendBtnClick(false);
  TSendPanelView view(panel, nullptr);
  view.show();
  ASSERT_TRUE(WaitUntil([&] {
    Pass();
    return view.TickInterval() == 0;
  }));
  EXPECT_EQ(view.List()->count(), 0);

  // A serving board answers from this machine.
  THostRecord answer;
  answer.Build("0.0.0.0", "pc-a", "room 1", true);
  answer.SetPort(netView.Share.Ports[0]);
  answer.Seal();
  const int from = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(sendto(from, answer.Bytes.data(), answer.Bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
            static_cast<ssize_t>(answer.Bytes.size()));
  close(from);

  ASSERT_TRUE(WaitUntil([&] {
    Pass();
    return view.List()->count() == 1;
  }));
  EXPECT_EQ(view.List()->item(0)->text().toStdString(), "room 1");
  EXPECT_GE(boardTicks, 1) << "the socket's readiness woke the program";
  // Once the answer is taken the panel sleeps again, the socket watched.
  EXPECT_TRUE(WaitUntil([&] {
    Pass();
    return view.TickInterval() == 0;
  }));
  net.EndDiscovery();
}

}  // namespace
