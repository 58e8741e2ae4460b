#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include "app/qt/PacedTimer.h"

namespace {

// Runs the event loop for the milliseconds given, then once more so that the
// timers follow what the last event changed.
void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(PacedTimer, FollowsItsOwnerFromInsideEventsWithoutBeingTold) {
  TTickPace pace = TTickPace::Stopped;
  int ticks = 0;
  TPacedTimer timer({10}, [&] { return pace; }, [&] { ++ticks; });
  RunFor(60);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(timer.CurrentInterval(), 0);
  // An event makes the owner busy: the loop sets the timer before it waits.
  QTimer::singleShot(0, [&] { pace = TTickPace::Running; });
  RunFor(120);
  EXPECT_GE(ticks, 3);
  EXPECT_EQ(timer.CurrentInterval(), 10);
  QTimer::singleShot(0, [&] { pace = TTickPace::Idle; });
  RunFor(30);
  const int before = ticks;
  RunFor(120);
  EXPECT_EQ(ticks, before) << "no idle interval: no ticks";
  EXPECT_EQ(timer.CurrentInterval(), 0);
}

TEST(PacedTimer, AnIdleOwnerTicksSparselyAndPromptlyAfterAnyOtherEvent) {
  int ticks = 0;
  TPacedTimer timer({10, 5000, true}, [] { return TTickPace::Idle; }, [&] { ++ticks; });
  QObject other;
  QEventLoop loop;
  int atFirst = -1, atSecond = -1, intervalBetween = -1;
  // Each look is an event of another object: a tick follows it, none
  // comes before the next.
  QTimer::singleShot(150, &other, [&] {
    atFirst = ticks;
    intervalBetween = timer.CurrentInterval();
  });
  QTimer::singleShot(300, &other, [&] {
    atSecond = ticks;
    loop.quit();
  });
  loop.exec();
  EXPECT_EQ(atFirst, 1) << "one tick catches up with what came before the timer";
  EXPECT_EQ(atSecond, 2);
  EXPECT_EQ(intervalBetween, 5000);
}

TEST(PacedTimer, AnotherTimersTicksNeedNotCountAsActivity) {
  // An upkeep that follows what the user and the window system do, beside
  // the engine's tick: the tick alone never wakes it, so neither keeps the
  // other awake.
  int engineTicks = 0, upkeeps = 0;
  TPacedTimer engine({10}, [] { return TTickPace::Running; }, [&] { ++engineTicks; });
  TPacedTimer upkeep({20, 0, true, false}, [] { return TTickPace::Idle; }, [&] { ++upkeeps; });
  // The loop ends by a timer of its own: nothing but timers runs in it.
  QEventLoop loop;
  QTimer end;
  end.setSingleShot(true);
  QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
  const auto run = [&](int ms) {
    end.start(ms);
    loop.exec();
  };
  run(100);
  const int settled = upkeeps;
  run(200);
  EXPECT_GE(engineTicks, 10);
  EXPECT_EQ(upkeeps, settled) << "the engine's ticks woke the upkeep";
  EXPECT_EQ(upkeep.CurrentInterval(), 0);
  // Any other event does, once.
  QObject other;
  QCoreApplication::postEvent(&other, new QEvent(QEvent::User));
  run(200);
  EXPECT_EQ(upkeeps, settled + 1);
}

}  // namespace
