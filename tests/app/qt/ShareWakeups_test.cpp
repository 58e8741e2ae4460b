/*
 * Tests TQtShareWakeups, which calls its tick when a watched socket becomes ready or an alarm set
 * by WakeAfter comes due. The fixture makes a connected non-blocking Unix socket pair, a TNetF and
 * a wakeups object whose tick counts its calls. A read watch fires once and then stays quiet, even
 * with bytes unread, until it is watched again. Watching for neither reading nor writing leaves
 * only the alarm to tick.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>

#include "app/qt/ShareWakeups.h"
#include "net/Net.h"
#include "support/WaitUntil.h"

namespace {

// The event loop's passes until done holds.
bool LoopUntil(const std::function<bool()>& done) {
  // Each pass waits at most 1 ms, so done is checked again soon after each event.
  return WaitUntil([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
  });
}

class ShareWakeups : public testing::Test {
 protected:
  ShareWakeups() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends); }
  ~ShareWakeups() override {
    close(ends[0]);
    close(ends[1]);
  }
  int ends[2] = {-1, -1};
  TNetF net;
  int ticks = 0;
  TQtShareWakeups wakeups{[this] { ++ticks; }};
};

TEST_F(ShareWakeups, AReadySocketRunsTheTickOnceUntilSharingWatchesItAgain) {
  ASSERT_EQ(NetWakeups(), &wakeups);
  wakeups.Watch(ends[0], true, false);
  ASSERT_EQ(write(ends[1], "a", 1), 1);
  ASSERT_TRUE(LoopUntil([&] { return ticks == 1; }));
  EXPECT_TRUE(net.NeedsPump()) << "sharing knows a pump is due even if the tick was held";
  // Still readable, never read: the alarm's tick is the only one that comes.
  wakeups.WakeAfter(20);
  ASSERT_TRUE(LoopUntil([&] { return ticks >= 2; }));
  EXPECT_EQ(ticks, 2);
  wakeups.Watch(ends[0], true, false);
  ASSERT_TRUE(LoopUntil([&] { return ticks == 3; })) << "watched again, the waiting byte wakes it";
}

TEST_F(ShareWakeups, AWriteWatchWakesOnceTheSocketTakesBytesAndAForgottenSocketNever) {
  wakeups.Watch(ends[0], false, true);
  ASSERT_TRUE(LoopUntil([&] { return ticks == 1; }));
  wakeups.Watch(ends[0], true, false);
  // Neither read nor write: the byte written next must not wake the tick.
  wakeups.Watch(ends[0], false, false);
  ASSERT_EQ(write(ends[1], "a", 1), 1);
  wakeups.WakeAfter(20);
  ASSERT_TRUE(LoopUntil([&] { return ticks >= 2; }));
  EXPECT_EQ(ticks, 2) << "only the alarm";
  wakeups.WakeAfter(-1);
}

}  // namespace
