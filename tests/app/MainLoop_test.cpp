/*
 * Runs the simulation's main-loop tick against a fake clock. It checks how steps are counted from
 * elapsed time, what holds a tick back, which statements a tick starts, and how a run stops and
 * ends. It also checks when the loop asks for every tick and when only for sparse ones. Ticks
 * moves the clock first and then calls SimMainLoopTimerTimer, so each tick measures the time since
 * the one before. AddEntry adds event-table entries run by a handler part with eight bytes of
 * code, and TRecordingExec lets tests count their runs by cause. The destructor drops holds and
 * run flags that a test ending early may leave behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <functional>
#include <tuple>
#include <vector>

#include "core/BusyGuard.h"
#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "app/BoardEnding.h"
#include "app/ShownBoardProgram.h"
#include "app/PointerRouting.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "script/ExecDM.h"
#include "script/RunControl.h"
#include "script/run/DevicePoll.h"
#include "model/ValData.h"
#include "net/FreePort.h"
#include "net/ReadinessLoop.h"
#include "net/TestNetView.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/FakeClock.h"
#include "support/RecordingDesktop.h"

namespace {

// Records the statements the run engine starts instead of running them.
class TRecordingExec : public TExecDM {
 public:
  void Run(TObj* part, int statement, TObj*, int cause) override { Runs.emplace_back(part, statement, cause); }
  std::vector<std::tuple<TObj*, int, int>> Runs;
  // Counts the recorded runs whose cause, the third tuple element, matches.
  int Count(int cause) const {
    int n = 0;
    for (const auto& run : Runs) n += std::get<2>(run) == cause;
    return n;
  }
};

// A serial link with a device open.
class TOpenDevice : public TDevicePoller {
 public:
  void Poll() override {}
  // Reports an open device; that alone keeps ticks coming.
  bool HasDevices() const override { return true; }
};

class MainLoop : public ::testing::Test, protected TClockBeforeProgram, protected TShownBoardProgram {
 protected:
  ~MainLoop() override {
    // Resets shared state so one test's leftovers cannot hold back the next test's ticks.
    BusyGuard().SetDepth(0);
    sim.RunInProgress = false;
    sim.RunLive = false;
  }

  // Starts a run and lets the first tick restart the step clock.
  void Start() {
    sim.StartRun(board.get());
    sim.SimMainLoopTimerTimer();
  }
  void Ticks(int count, int interval) {
    for (int i = 0; i < count; ++i) {
      clock.Advance(interval);
      sim.SimMainLoopTimerTimer();
    }
  }
  // A statement entry of the board's event table, run by a part with code.
  void AddEntry(int cause, int statement) {
    // Eight bytes of code make statements 0 to 7 valid, so 99 lies outside the code.
    handler->Code.assign(8, 0);
    board->EventTable.push_back(TEventEntry{cause, handler, statement});
  }

  TRecordingExec exec;
  TObj* handler = new TObj(board.get(), "handler", kKindExe, 0);
};

TEST_F(MainLoop, ASecondOfTicksGivesStepsInProportionToTheSpeed) {
  struct TCase {
    int speed;
    int interval;
    std::uint32_t steps;
  };
  // Speed is steps per second. A second of ticks at 100 gives about 100 steps, whether ticked
  // every 10 ms or every 16 ms (62 ticks, 992 ms, 99.2 steps). A speed of zero or below gives
  // none.
  for (const TCase& c : {TCase{100, 10, 100}, TCase{100, 16, 100}, TCase{50, 10, 50}, TCase{50, 16, 50},
                         TCase{200, 10, 200}, TCase{0, 10, 0}, TCase{-5, 10, 0}}) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " every " << c.interval << " ms");
    sim.SetSpeed(c.speed, nullptr);
    Start();
    Ticks(1000 / c.interval, c.interval);
    EXPECT_NEAR(static_cast<double>(sim.StepCount), c.steps, 1.0);
    sim.StopRun(true, true);
  }
}

TEST_F(MainLoop, TheCurrentStepCountsTheTimeNotYetStepped) {
  sim.SetSpeed(50000, nullptr);
  Start();
  clock.Advance(100000);
  // 5,000,000,000 units of credit: more than 32 bits hold.
  EXPECT_EQ(sim.GetCurrentStep(), 5000000u);
  EXPECT_EQ(sim.StepCount, 0u);
}

TEST_F(MainLoop, ABusyEnginesGapOverALimitAdvancesNothingAndRestartsTheMeasure) {
  // A @simtime statement gives every step work to do.
  AddEntry(27, 0);
  Start();
  Ticks(10, 10);
  ASSERT_EQ(sim.StepCount, 10u);
  // A gap of 100001 ms is over the limit, so nothing counts. The next 10 ms tick measures from
  // here and gives one step.
  Ticks(1, 100001);
  EXPECT_EQ(sim.StepCount, 10u);
  Ticks(1, 10);
  EXPECT_EQ(sim.StepCount, 11u);
  // A gap at the limit still counts.
  Ticks(1, 100000);
  EXPECT_GT(sim.StepCount, 11u);
}

TEST_F(MainLoop, HeldTicksDoNotStepAndFiveHundredOfThemReleaseEveryHold) {
  Start();
  // Three holds at once: a busy depth of 2, a paint under way and a blocked message pump.
  BusyGuard().SetDepth(2);
  dm.PaintNesting = 1;
  BlockMessagePump();
  Ticks(499, 10);
  EXPECT_EQ(sim.StepCount, 0u);
  EXPECT_EQ(BusyGuard().Depth(), 2);
  // The 500th held tick drops every hold and counts the 5000 ms since the start: 500 steps at
  // speed 100.
  Ticks(1, 10);
  EXPECT_EQ(BusyGuard().Depth(), 0);
  EXPECT_EQ(dm.PaintNesting, 0);
  EXPECT_EQ(MessagePumpGuardCount(), 0);
  EXPECT_EQ(sim.IdleTicks, 0);
  // The tick that ran measured the whole held time.
  EXPECT_EQ(sim.StepCount, 500u);
  Ticks(5, 10);
  EXPECT_EQ(sim.StepCount, 505u);
}

TEST_F(MainLoop, AHeldTickOfOneHoldAloneDoesNotStep) {
  Start();
  for (int hold = 0; hold < 3; ++hold) {
    SCOPED_TRACE(hold);
    const std::uint32_t before = sim.StepCount;
    if (hold == 0) BusyGuard().SetDepth(1);
    if (hold == 1) dm.PaintNesting = 1;
    if (hold == 2) BlockMessagePump();
    Ticks(3, 10);
    EXPECT_EQ(sim.StepCount, before);
    // The 30 held ms plus this 10 ms tick make 40 ms, which the free tick turns into 4 steps.
    BusyGuard().SetDepth(0), dm.PaintNesting = 0;
    ResetMessagePumpGuard();
    Ticks(1, 10);
    EXPECT_EQ(sim.StepCount, before + 4) << "the next free tick measures from the last step";
  }
}

TEST_F(MainLoop, SimTimeStatementsRunOncePerStepAndStartStatementsAtBothEnds) {
  AddEntry(26, 0);
  AddEntry(27, 4);
  AddEntry(27, -1);  // no statement: skipped
  AddEntry(27, 99);  // out of the code: reported and skipped
  Start();
  // The start statement, cause 26, runs once when the run starts.
  EXPECT_EQ(exec.Count(26), 1);
  Ticks(7, 10);
  // One @simtime run per step; the entries with -1 and 99 add none.
  EXPECT_EQ(exec.Count(27), 7);
  sim.TogglePause();
  Ticks(1, 10);  // the pause restarts the step clock
  Ticks(5, 10);
  EXPECT_EQ(exec.Count(27), 7) << "paused steps run no statement";
  EXPECT_EQ(sim.StepCount, 12u) << "but still count";
  sim.TogglePause();
  sim.StopRun(true, true);
  // Stopping runs the start statement a second time.
  EXPECT_EQ(exec.Count(26), 2);
  EXPECT_FALSE(RunInProgress());
}

TEST_F(MainLoop, AStopRequestEndsTheRunAtTheNextFreeTick) {
  sim.RequestStop();
  EXPECT_FALSE(sim.StopRequested) << "no run, nothing to stop";
  Start();
  sim.RequestStop();
  // Asked twice; the held tick below still leaves the run going.
  sim.RequestStop();
  BusyGuard().SetDepth(1);
  Ticks(1, 10);
  EXPECT_TRUE(RunInProgress());
  BusyGuard().SetDepth(0);
  Ticks(1, 10);
  EXPECT_FALSE(RunInProgress());
  EXPECT_FALSE(RunLive());
  EXPECT_FALSE(sim.SimMainLoopTimerEnabled);
  EXPECT_EQ(main.Ending().CloseAction(), 2) << "the board ended and the window closes";
  EXPECT_EQ(MessagePumpGuardCount(), 1) << "held until the next board starts";
}

TEST_F(MainLoop, StartingTwiceChangesNothing) {
  Start();
  Ticks(4, 10);
  sim.StartRun(board.get());
  EXPECT_EQ(sim.StepCount, 4u);
  // A second start neither resets the count nor asks for a clock resync.
  EXPECT_FALSE(sim.ClockResyncPending);
}

TEST_F(MainLoop, AFailureInsideTheTickResetsTheInputState) {
  class TThrowingExec : public TExecDM {
    void Run(TObj*, int, TObj*, int cause) override {
      // Only the @simtime statement throws, so the start statement still runs.
      if (cause == 27) throw std::runtime_error("statement failed");
    }
  };
  AddEntry(27, 0);
  TThrowingExec throwing;
  Start();
  main.SetRunActive(true);
  // Gives the window a size before the press at 100,100.
  main.Viewport().ClientW = 640;
  main.Viewport().ClientH = 480;
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 100, 100);
  ASSERT_NE(main.Pointer().ButtonsDown(), 0) << "a button is held when the tick fails";
  Ticks(1, 10);
  EXPECT_FALSE(sim.InMainLoop);
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
  Ticks(1, 10);
  EXPECT_EQ(sim.StepCount, 2u) << "the next tick starts afresh";
}

TEST_F(MainLoop, TheEndOfARunReleasesTheRunStateOfEveryPart) {
  Start();
  TObj* child = new TObj(handler, "child", kKindImage, 0);
  for (TObj* part : {board.get(), handler, child}) {
    // Sets run flags and a running animation on the board, its handler and the handler's child, so
    // the check reaches nested parts.
    part->RunFlags = 0x53;
    part->AnimRunning = 1;
  }
  sim.RequestStop();
  Ticks(1, 10);
  ASSERT_FALSE(sim.RunStarted);
  for (TObj* part : {board.get(), handler, child}) {
    EXPECT_EQ(part->RunFlags, 0) << part->Name;
    EXPECT_EQ(part->AnimRunning, 0) << part->Name;
  }
}

}  // namespace

namespace {

TEST_F(MainLoop, AnIdleRunAsksForSparseTicksAndAnythingWaitingAsksForEveryTick) {
  // Stopped with no run, Running while a tick is still owed, and Idle once nothing waits.
  EXPECT_EQ(sim.TickPace(), TTickPace::Stopped) << "no run";
  sim.StartRun(board.get());
  EXPECT_EQ(sim.TickPace(), TTickPace::Running) << "the first tick restarts the step clock";
  sim.SimMainLoopTimerTimer();
  EXPECT_EQ(sim.TickPace(), TTickPace::Idle);
  struct TCase {
    const char* what;
    std::function<void()> make;
    std::function<void()> undo;
  };
  TValData variable;
  TOpenDevice device;
  // Each case makes one thing wait and then undoes it. The pace must be Running while it lasts and
  // Idle again after. Undoing a pause also ticks, because the pause restarts the step clock and
  // that tick is owed.
  const TCase cases[] = {
      {"a hold", [] { BusyGuard().SetDepth(1); }, [] { BusyGuard().SetDepth(0); }},
      {"a paint under way", [&] { dm.PaintNesting = 1; }, [&] { dm.PaintNesting = 0; }},
      {"a blocked message pump", [] { BlockMessagePump(); }, [] { ResetMessagePumpGuard(); }},
      {"pending work", [&] { main.SetPending(); }, [&] { main.SetPending(false); }},
      {"a pause", [&] { sim.TogglePause(); }, [&] { sim.TogglePause(), sim.SimMainLoopTimerTimer(); }},
      {"a stop request", [&] { sim.RequestStop(); }, [&] { sim.StopRequested = false; }},
      {"moving parts", [&] { sim.MovingParts.emplace_back(handler); }, [&] { sim.MovingParts.clear(); }},
      {"a delayed value", [&] { sim.QueueDelayedVariable(&variable); }, [&] { sim.CancelDelayedVariable(&variable); }},
      {"a button showing pressed", [&] { sim.PressedButtonParts.emplace_back(handler); },
       [&] { sim.PressedButtonParts.clear(); }},
      {"a queued drawing", [&] { sim.DrawQueueCount = 1; }, [&] { sim.DrawQueueCount = 0; }},
      {"a pen held on a part",
       [&] {
         auto pen = std::make_unique<TPointerState>();
         pen->DragTarget = handler;
         pen->Pressed = true;
         main.Pointer().PenStates().push_back(std::move(pen));
       },
       [&] { main.Pointer().PenStates().clear(); }},
      {"an open serial device", [&] { SetDevicePoller(&device); }, [] { SetDevicePoller(nullptr); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    EXPECT_EQ(sim.TickPace(), TTickPace::Running);
    c.undo();
    EXPECT_EQ(sim.TickPace(), TTickPace::Idle);
  }
  sim.StopRun(false, true);
  EXPECT_EQ(sim.TickPace(), TTickPace::Stopped);
}

TEST_F(MainLoop, AServingBoardWithoutPeersAsksForNoTickOfItsOwn) {
  TTestNetView view;
  // Each share port is taken from FreePort so that the board can serve.
  for (int& port : view.Share.Ports) port = FreePort();
  TNetF net;
  TReadinessLoop wakeups(net);
  TObj* shown = board.get();
  main.SetBoardRoot(std::move(board));
  net.StartForBoard(shown);
  sim.StartRun(shown);
  // The ticks the start asks for bring the board to serve.
  ASSERT_TRUE(WaitUntil([&] {
    sim.SimMainLoopTimerTimer();
    return net.IsServing();
  }));
  sim.SimMainLoopTimerTimer();
  EXPECT_EQ(sim.TickPace(), TTickPace::Idle) << "the sockets wake sharing when something arrives";
  // No alarm is set in the readiness loop either.
  EXPECT_EQ(wakeups.AlarmMs, -1);
  // Sharing stops and the board is unhooked from the net before the run stops and the board root
  // is cleared.
  net.StopSharing();
  net.Board = nullptr;
  sim.StopRun(false, true);
  main.SetBoardRoot(nullptr);
}

TEST_F(MainLoop, TimedEventsAskForEveryTick) {
  // Causes 27, 28 and 29 each keep ticks coming even with nothing else waiting.
  for (int cause : {27, 28, 29}) {
    SCOPED_TRACE(cause);
    board->EventTable.clear();
    AddEntry(cause, 0);
    Start();
    EXPECT_EQ(sim.TickPace(), TTickPace::Running);
    sim.StopRun(true, true);
  }
}

TEST_F(MainLoop, AQuietStretchOfAnyLengthCountsTheStepsOfSteadyTicksAtOnce) {
  // 250 s: longer than a busy engine's longest gap; the ticks of an idle
  // engine left every 10 ms would have counted it all.
  for (int stretch : {1000, 60000, 250000}) {
    SCOPED_TRACE(testing::Message() << stretch << " ms");
    Start();
    // Idle ticks every 10 ms give the steady count; one tick covering the whole stretch must give
    // the same.
    Ticks(stretch / 10, 10);
    const std::uint32_t steady = sim.StepCount;
    sim.StopRun(true, true);
    Start();
    Ticks(1, stretch);
    EXPECT_EQ(sim.StepCount, steady);
    sim.StopRun(true, true);
  }
}

TEST_F(MainLoop, TheQuietStretchRunsNoStepOfWhatAnEventStartedAtItsEnd) {
  AddEntry(27, 0);
  Start();
  // Not yet a @simtime statement of the run: nothing to do per step.
  sim.SimTimeEntries.clear();
  Ticks(1, 10);
  ASSERT_EQ(sim.TickPace(), TTickPace::Idle);
  // The engine is idle, and a minute passes with no tick.
  clock.Advance(60000);
  // An event gives the steps work; its tick follows at once.
  sim.SimTimeEntries.push_back(0);
  Ticks(1, 1);
  // 1 step from the first tick plus 6000 for the 60001 ms since. The statement runs at most once,
  // not once per step.
  EXPECT_EQ(sim.StepCount, 6001u);
  EXPECT_LE(exec.Count(27), 1) << "the quiet minute ran as steps";
}

TEST_F(MainLoop, StepReadersBetweenTicksOfAnIdleEngineSeeTheStepsTheClockReached) {
  Start();
  Ticks(1, 10);
  ASSERT_EQ(sim.TickPace(), TTickPace::Idle);
  const std::uint32_t before = sim.StepCount;
  // 120 s at 100 steps per second is 12000 steps that no tick has counted yet.
  clock.Advance(120000);
  // A button pressed now is stamped with the step it is pressed at, not
  // with the last tick's.
  EXPECT_EQ(RunControl().GetStepCount(), before + 12000);
  // 5 ms is half a step, so this tick adds nothing to what was already read.
  Ticks(1, 5);
  EXPECT_EQ(RunControl().GetStepCount(), before + 12000);
  EXPECT_EQ(sim.StepCount, before + 12000);
}

TEST_F(MainLoop, IdleTicksASecondApartCountTheStepsOfTicksEveryTenMilliseconds) {
  Start();
  Ticks(100, 10);
  const std::uint32_t steps = sim.StepCount;
  Ticks(1, 1000);
  // One idle tick of 1000 ms counts what the 100 ticks of 10 ms did.
  EXPECT_EQ(sim.StepCount, 2 * steps);
  EXPECT_EQ(sim.GetCurrentStep(), sim.StepCount);
  // 500 ms more is half of steps, read without a tick.
  clock.Advance(500);
  EXPECT_EQ(sim.GetCurrentStep(), sim.StepCount + steps / 2) << "statements read the clock between ticks";
}

}  // namespace
