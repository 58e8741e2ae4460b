// Starting and stopping a run, the 10 ms tick of the main loop and the step
// clock that turns wall-clock time into engine steps.

#include <algorithm>
#include <ctime>
#include <exception>

#include "core/Clock.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/TypeData.h"
#include "platform/ClockSource.h"
#include "script/ExecDM.h"
#include "script/run/RunLoopHost.h"
#include "script/run/RunMediaHost.h"
#include "script/run/RunServices.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"


namespace {

enum : int {
  kCauseSimStart = 26,
  kCauseSimTime = 27,
  kCauseNowTime = 28,
  kCauseNowDate = 29,
};

constexpr int kWatchdogTicks = 500;
// Wall-clock gaps outside 0..100000 ms are dropped instead of caught up.
constexpr int kLongestStepGapMs = 100000;
constexpr std::uint64_t kStepCost = 1000;
constexpr int kStepBudgetMs = 10;
constexpr int kWallClockCheckMs = 100;

// Speeds come from key steps, the command line and other boards: one below 0
// stands still instead of turning into an endless credit of steps.
std::uint64_t StepRate(std::int32_t speed) { return speed > 0 ? static_cast<std::uint64_t>(speed) : 0; }

int TodayAsNumber() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

int TimeOfDayAsNumber(int millisecondsOfDay) {
  const int seconds = millisecondsOfDay / 1000;
  return seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60;
}

}  // namespace

void TSimMainF::RunEventEntry(std::size_t index, int cause) {
  if (!RunRoot || index >= RunRoot->EventTable.size()) return;
  const TEventEntry& entry = RunRoot->EventTable[index];
  if (entry.Statement < 0) return;
  TObj* part = entry.Handler.Get();
  if (!part || static_cast<std::size_t>(entry.Statement) >= part->Code.size()) {
    PrintPartMessage(part, "関係式の呼び出しｴﾗｰが発生しました。");
    return;
  }
  if (ExecDM) ExecDM->Run(part, entry.Statement, RunRoot, cause);
}

void TSimMainF::RunEventEntries(const std::vector<std::int32_t>& entries, int cause) {
  // Re-read on every turn: a statement may edit the event table and the lists
  // that follow it.
  for (std::size_t i = 0; i < entries.size(); ++i) RunEventEntry(static_cast<std::size_t>(entries[i]), cause);
}

void TSimMainF::StartRun(TObj* part) {
  if (RunInProgress || !part) return;
  StopRequested = false;
  RunRoot = part->Root;
  MovingParts.clear();
  StepCount = 0;
  RunInProgress = true;
  RunStarted = true;
  RunLive = true;
  RunSpeed = ConfiguredRunSpeed;
  SimTimeEntries.clear();
  NowTimeEntries.clear();
  NowDateEntries.clear();
  for (std::size_t i = 0; RunRoot && i < RunRoot->EventTable.size(); ++i) {
    switch (RunRoot->EventTable[i].Code) {
      case kCauseSimStart: RunEventEntry(i, kCauseSimStart); break;
      case kCauseSimTime: SimTimeEntries.push_back(static_cast<std::int32_t>(i)); break;
      case kCauseNowTime: NowTimeEntries.push_back(static_cast<std::int32_t>(i)); break;
      case kCauseNowDate: NowDateEntries.push_back(static_cast<std::int32_t>(i)); break;
      default: break;
    }
  }
  CommitDelayedVariables();
  BoardHost().SetPending();
  ClockResyncPending = true;
  SimMainLoopTimerEnabled = true;
}

void TSimMainF::RequestStop() {
  if (RunStarted && !StopRequested) StopRequested = true;
}

void TSimMainF::StopRun(bool keepTimer, bool keepBoard) {
  if (!RunStarted) return;
  RunStarted = false;
  RunLive = false;
  StopRequested = false;
  if (!keepTimer) {
    // Released by the board that is opened next, by the input reset or by
    // the watchdog of the tick.
    BlockMessagePump();
    SimMainLoopTimerEnabled = false;
  }
  if (RunRoot)
    for (std::size_t i = 0; RunRoot && i < RunRoot->EventTable.size(); ++i)
      if (RunRoot->EventTable[i].Code == kCauseSimStart) RunEventEntry(i, kCauseSimStart);
  if (SelectedPart) SelectPart(nullptr);
  RunInProgress = false;
  if (RunRoot) ReleasePartTree(RunRoot);
  RunLoopHost().SetPageNumberHighlight(false);
  RunLoopHost().UpdateCaption();
  MovingParts.clear();
  SimTimeEntries.clear();
  NowTimeEntries.clear();
  NowDateEntries.clear();
  LastNowTime = 0;
  LastNowDate = 19000101;
  RunRoot = nullptr;
  StopRequested = false;
  RunMediaHost().ClearOutput();
  if (!keepTimer && !keepBoard) RunLoopHost().EndBoardSession();
}

void TSimMainF::SetPauseState(bool toggle) {
  if (toggle) RunPaused = !RunPaused;
  // The title shows "[Pause] " while paused.
  RunLoopHost().UpdateCaption();
  if (!RunLoopHost().Closing()) RunMediaHost().PauseOutput(RunPaused);
  ClockResyncPending = true;
}

void TSimMainF::ReleasePartTree(TObj* part) {
  if (!part) return;
  TObjRef self = part;
  part->AnimRunning = 0;
  part->RunFlags = 0;
  if (part->TypeData) {
    part->TypeData->ReleaseRunState();
    if (self) part->TypeData->StopIfNotKept(true);
  }
  if (!self) return;
  // Walk a copy: stopping a part may change its parent's list.
  const std::vector<TObj*> children = part->Children;
  for (TObj* child : children)
    if (self && part->Contains(child)) ReleasePartTree(child);
}

void TSimMainF::SetSpeed(std::int32_t speed, TObj*) {
  if (RunInProgress && speed != RunSpeed) {
    RunSpeed = speed;
    ClockResyncPending = true;
  }
  ConfiguredRunSpeed = speed;
}

std::uint32_t TSimMainF::GetCurrentStep() const {
  const std::int64_t since = std::max(0, MillisecondsSince(LastStepClock));
  const std::uint64_t pending = static_cast<std::uint64_t>(since) * StepRate(RunSpeed) + StepTimeCredit;
  return StepCount + static_cast<std::uint32_t>(pending / kStepCost);
}

void TSimMainF::SimMainLoopTimerTimer() {
  if (OfflineStepping) return;
  if (++IdleTicks >= kWatchdogTicks) {
    // Something raised a hold and never gave it back: release every hold so
    // that the board comes back to life.
    IdleTicks = 0;
    MovingParts.clear();
    ResetProgressRestoreCount();
    BusyDepth = 0;
    RunLoopHost().ReleasePaintHold();
    ResetMessagePumpGuard();
    InMainLoop = false;
  }
  try {
    if (ProgressRestoreCount() != 0 || BusyDepth > 0 || (EditToolsOn && RunLoopHost().EnginePainting()) ||
        MessagePumpGuardCount() > 0 || InMainLoop)
      return;
    IdleTicks = 0;
    InMainLoop = true;
    RunTickBody();
  } catch (const std::exception&) {
    InMainLoop = false;
    RunLoopHost().ResetInputState();
  }
}

TTickPace TSimMainF::TickPace() const {
  if (!SimMainLoopTimerEnabled) return TTickPace::Stopped;
  // A hold keeps the watchdog counting ticks; a stop, a clock resync,
  // timed events, moving parts, delayed values and the file service's
  // write-backs and launches wait for the next tick.
  const bool held = ProgressRestoreCount() != 0 || BusyDepth > 0 || RunLoopHost().EnginePainting() ||
                    MessagePumpGuardCount() > 0 || InMainLoop || OfflineStepping;
  const bool waiting = StopRequested || ClockResyncPending || !SimTimeEntries.empty() ||
                       !NowTimeEntries.empty() || !NowDateEntries.empty() || !MovingParts.empty() ||
                       std::any_of(DelayedVariables.begin(), DelayedVariables.end(),
                                   [](const TValData* v) { return v != nullptr; }) ||
                       (FileM && FileM->TimerWorkPending()) || RunLoopHost().PendingWork();
  return held || waiting ? TTickPace::Running : TTickPace::Idle;
}

void TSimMainF::RunTickBody() {
  if (StopRequested) {
    SimMainLoopTimerEnabled = false;
    StopRun(false, false);
    InMainLoop = false;
    return;
  }
  const int now = MillisecondsOfDay();
  if (ClockResyncPending) {
    ClockResyncPending = false;
    StepTimeCredit = 0;
    LastStepClock = now;
    RunMediaHost().RefreshSpeeds();
  }
  Step();
  if (FileM) FileM->FileTimerTimer();
  InMainLoop = false;
  RunLoopHost().UpdateCaption();
  RunLoopHost().RunPendingWork();
}

void TSimMainF::Step() {
  const int now = MillisecondsOfDay();
  const int elapsed = MillisecondsBetween(now, LastStepClock);
  LastStepClock = now;
  if (elapsed < 0 || elapsed > kLongestStepGapMs) return;
  StepTimeCredit += static_cast<std::uint64_t>(elapsed) * StepRate(RunSpeed);
  while (StepTimeCredit >= kStepCost) {
    StepTimeCredit -= kStepCost;
    ++StepCount;
    const bool paused = RunPaused;
    if (!paused) {
      CommitDelayedVariables();
      RunEventEntries(SimTimeEntries, kCauseSimTime);
      PumpDuringBusyLoop();
    }
    if (MillisecondsSince(now) >= kStepBudgetMs) break;
  }
  // The 10 ms timer paces the ticks: a quick call returns at once, so that
  // the window's input and paints come in between (a pause here would hold
  // them back for most of every tick).
  if (!RunPaused) CheckWallClock(now);
  PumpDuringBusyLoop();
}

void TSimMainF::CheckWallClock(int now) {
  if (NowTimeEntries.empty() && NowDateEntries.empty()) return;
  const int sinceCheck = MillisecondsBetween(now, LastNowCheckClock);
  if (sinceCheck >= 0 && sinceCheck < kWallClockCheckMs) return;
  LastNowCheckClock = now;
  if (!NowTimeEntries.empty()) {
    const int t = TimeOfDayAsNumber(now);
    if (t != LastNowTime) {
      LastNowTime = t;
      RunEventEntries(NowTimeEntries, kCauseNowTime);
    }
  }
  if (!NowDateEntries.empty()) {
    const int d = TodayAsNumber();
    if (d != LastNowDate) {
      LastNowDate = d;
      RunEventEntries(NowDateEntries, kCauseNowDate);
    }
  }
}
