#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <memory>

#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "app/ShownBoardProgram.h"
#include "app/qt/RunLoopTimer.h"
#include "board/TmExeDM.h"
#include "core/BusyGuard.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "platform/ClockSource.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/FakeClock.h"
#include "support/RecordingDesktop.h"
#include "support/WaitUntil.h"

namespace {

// One pass of the event loop that may wait, as the program's loop does
// (the timers follow their owners before it waits).
void Pass() {
  QEventLoop loop;
  QTimer::singleShot(5, &loop, &QEventLoop::quit);
  loop.exec();
}

// A running board with nothing to do, ticked by the program's own timer.
class RunLoopTimerIdle : public ::testing::Test, protected TClockBeforeProgram, protected TShownBoardProgram {
 protected:
  ~RunLoopTimerIdle() override {
    sim.StopRun(false, true);
    BusyGuard().SetDepth(0);
  }
};

TEST_F(RunLoopTimerIdle, AnIdleEngineGetsNoTickUntilAnEventAndThenCountsTheQuietStretch) {
  TRunLoopTimer timer;
  sim.StartRun(board.get());
  // The ticks the start asks for restart the step clock and leave the
  // engine with nothing to do.
  ASSERT_TRUE(WaitUntil([&] {
    Pass();
    return sim.TickPace() == TTickPace::Idle && sim.StepsIdle;
  }));
  const std::uint32_t steps = sim.StepCount;
  const std::int64_t lastTick = sim.LastStepClock;
  // A quiet minute on the engine's clock, passing by itself 200 ms into a
  // stretch of real time longer than the old idle interval, in which nothing
  // but the look at the end happens (a tick that follows the last wait's
  // event comes before the minute passes).
  QElapsedTimer real;
  real.start();
  SetClockSource([&] { return clock.Now() + (real.elapsed() >= 200 ? 60000 : 0); });
  QEventLoop loop;
  std::uint32_t stepsSeen = 0;
  std::int64_t tickSeen = 0;
  int intervalSeen = -1;
  QObject watcher;
  QTimer::singleShot(1500, &watcher, [&] {
    stepsSeen = sim.StepCount;
    tickSeen = sim.LastStepClock;
    intervalSeen = timer.CurrentInterval();
    loop.quit();
  });
  loop.exec();
  EXPECT_EQ(tickSeen, lastTick) << "the engine ticked while nothing happened";
  EXPECT_EQ(stepsSeen, steps);
  EXPECT_EQ(intervalSeen, 0);
  // Any event: the tick follows and counts the minute's steps, as ticks
  // every 10 ms would have.
  QObject other;
  QCoreApplication::postEvent(&other, new QEvent(QEvent::User));
  ASSERT_TRUE(WaitUntil([&] {
    Pass();
    return sim.LastStepClock != lastTick;
  }));
  EXPECT_EQ(sim.StepCount, steps + 6000);
}

}  // namespace
