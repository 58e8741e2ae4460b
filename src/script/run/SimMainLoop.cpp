// Starting and stopping a run, the 10 ms tick of the main loop and the step
// clock that turns wall-clock time into engine steps.

#include <algorithm>
#include <ctime>
#include <exception>
#include <utility>

#include "core/BusyGuard.h"
#include "core/Clock.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/ChangeCode.h"
#include "model/Obj.h"
#include "model/TypeData.h"
#include "platform/ClockSource.h"
#include "script/run/DevicePoll.h"
#include "script/run/EventStatement.h"
#include "script/RunLoopHost.h"
#include "script/run/RunMediaHost.h"
#include "script/RunServices.h"
#include "script/run/CardData.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"


namespace {

// Clock statements run with the system variable that woke them as the cause.
enum : int {
  kCauseSimStart = CodeNumber(TChangeCode::SimStart),
  kCauseSimTime = CodeNumber(TChangeCode::SimTime),
  kCauseNowTime = CodeNumber(TChangeCode::NowTime),
  kCauseNowDate = CodeNumber(TChangeCode::NowDate),
};

constexpr int kWatchdogTicks = 500;
// Gaps outside 0..100000 ms between the steps of a busy engine are dropped
// instead of caught up: the program was stopped or held that long.
constexpr std::int64_t kLongestStepGapMs = 100000;
constexpr std::uint64_t kStepCost = 1000;
constexpr int kStepBudgetMs = 10;
constexpr int kWallClockCheckMs = 100;
// A pressed push button of a table shows pressed for this many steps.
constexpr std::uint32_t kPressedButtonSteps = 10;

// Speeds come from key steps, the command line and other boards: one below 0
// stands still instead of turning into an endless credit of steps.
std::uint64_t StepRate(std::int32_t speed) { return speed > 0 ? static_cast<std::uint64_t>(speed) : 0; }

// The whole steps of ms milliseconds at rate on top of the credit, which
// keeps the remainder; split so that no stretch, however long, overflows.
std::uint64_t StepsOfStretch(std::int64_t ms, std::uint64_t rate, std::uint64_t& credit) {
  const std::uint64_t span = static_cast<std::uint64_t>(std::max<std::int64_t>(ms, 0));
  const std::uint64_t part = span % kStepCost * rate + credit;
  credit = part % kStepCost;
  return span / kStepCost * rate + part / kStepCost;
}

// A pen pressed on a part keeps acting although it does not move.
bool PenKeepsActing(const TPointerState* state) {
  return state && state->DragTarget && state->Pressed && !state->Gesture && !state->ContactEnded;
}

int TodayAsNumber() {
  const std::tm local = LocalDateTime();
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
  // A list that has fallen out of step with the table runs nothing foreign.
  if (entry.Code != cause || entry.Statement < 0) return;
  RunEventStatement(entry, RunRoot, cause);
}

void TSimMainF::RunEventEntries(const std::vector<std::int32_t>& entries, int cause) {
  // Re-read on every turn: a statement may edit the event table and the lists
  // that follow it.
  for (std::size_t i = 0; i < entries.size(); ++i) RunEventEntry(static_cast<std::size_t>(entries[i]), cause);
}

void TSimMainF::RunEventsOfCause(int cause) {
  for (std::size_t i = 0; RunRoot && i < RunRoot->EventTable.size(); ++i)
    if (RunRoot->EventTable[i].Code == cause) RunEventEntry(i, cause);
}

void TSimMainF::StartRun(TObj* part) {
  if (RunInProgress || !part) return;
  StopRequested = false;
  RunRoot = part->Root;
  MovingParts.clear();
  StepCount = 0;
  StepsIdle = false;
  LaunchConfirmation = TLaunchConfirmation::Ask;
  RunInProgress = true;
  RunStarted = true;
  RunLive = true;
  RunSpeed = ConfiguredRunSpeed;
  ResetPartTree(RunRoot);
  SimTimeEntries.clear();
  NowTimeEntries.clear();
  NowDateEntries.clear();
  WallClockExamined = false;
  for (std::size_t i = 0; RunRoot && i < RunRoot->EventTable.size(); ++i) {
    switch (RunRoot->EventTable[i].Code) {
      case kCauseSimStart: RunEventEntry(i, kCauseSimStart); break;
      case kCauseSimTime: SimTimeEntries.push_back(static_cast<std::int32_t>(i)); break;
      case kCauseNowTime: NowTimeEntries.push_back(static_cast<std::int32_t>(i)); break;
      case kCauseNowDate: NowDateEntries.push_back(static_cast<std::int32_t>(i)); break;
      default: break;
    }
  }
  if (RunRoot) ShowPart(RunRoot);
  RebuildDelayedRegistry();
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
  CountIdleSteps();
  RunStarted = false;
  RunLive = false;
  StopRequested = false;
  if (!keepTimer) {
    // Released by the board that is opened next, by the input reset or by
    // the watchdog of the tick.
    BlockMessagePump();
    SimMainLoopTimerEnabled = false;
  }
  if (!DeferredPartOps.empty()) ProcessDeferredPartOps();
  // The @simstart statements see the run ending while it is still in progress.
  RunEventsOfCause(kCauseSimStart);
  if (SelectedPart) SelectPart(nullptr);
  RunInProgress = false;
  RunCursor = 0;
  if (RunRoot) ReleasePartTree(RunRoot);
  RunPagePresenter().SetPageNumberHighlight(false);
  RunPagePresenter().UpdateCaption();
  if (!DeferredPartOps.empty()) ProcessDeferredPartOps();
  MovingParts.clear();
  SimTimeEntries.clear();
  NowTimeEntries.clear();
  NowDateEntries.clear();
  // Nothing of this run's parts reaches the next one: pressed buttons, card
  // motions, queued drawings and what the pointers held.
  PressedButtonParts.clear();
  CardList.clear();
  DrawQueueCount = 0;
  for (TDrawRequest& request : DrawQueue) request = TDrawRequest{};
  for (TDrawImage& image : DrawImages) image = TDrawImage{};
  LooseConnectorParts.clear();
  const auto release = [](TPointerState& state) {
    state.HoveredPart = state.DragTarget = state.DragFrame = state.FrameObject = TObjRef();
    state.HeldButtons = 0;
    state.MouseDownValue = state.MouseClickValue = 0;
  };
  release(MousePointer);
  if (auto* states = RunPointerSource().PenStates())
    for (auto& state : *states)
      if (state) release(*state);
  LastNowTime = 0;
  LastNowDate = 19000101;
  RunRoot = nullptr;
  StopRequested = false;
  RunMediaHost().ClearOutput();
  if (!keepTimer && !keepBoard) RunLoopWork().EndBoardSession();
}

void TSimMainF::SetPauseState(bool toggle) {
  if (toggle) RunPaused = !RunPaused;
  // The title shows "[Pause] " while paused.
  RunPagePresenter().UpdateCaption();
  if (!RunLoopWork().Closing()) RunMediaHost().PauseOutput(RunPaused);
  ClockResyncPending = true;
}

void TSimMainF::ReleasePartTree(TObj* part) {
  if (!part) return;
  TObjRef self = part;
  part->AnimRunning = 0;
  part->RunFlags = 0;
  StopMediaOfPart(part, false);
  if (!self) return;
  if (part->TypeData) part->TypeData->ReleaseRunState();
  if (!self) return;
  // Walk a copy: stopping a part may change its parent's list.
  const std::vector<TObj*> children = part->Children;
  for (TObj* child : children)
    if (self && part->Contains(child)) ReleasePartTree(child);
}

void TSimMainF::SetSpeed(std::int32_t speed, TObj* source) {
  if (RunInProgress && speed != RunSpeed) {
    // The quiet stretch before the change ran at the old speed.
    CountIdleSteps();
    RunSpeed = speed;
    ClockResyncPending = true;
    if (RunRoot) PartChangeReports().NotifyChange(RunRoot, TChangeCode::SimSpeed, source, TOldValue(), -1);
  }
  ConfiguredRunSpeed = speed;
}

std::uint32_t TSimMainF::GetCurrentStep() const {
  std::uint64_t credit = StepTimeCredit;
  const std::uint64_t pending = StepsOfStretch(SteadyMilliseconds() - LastStepClock, StepRate(RunSpeed), credit);
  return StepCount + static_cast<std::uint32_t>(pending);
}

void TSimMainF::CountIdleSteps() {
  if (!std::exchange(StepsIdle, false)) return;
  // Nothing ran per step since the last tick, so the stretch's steps are only
  // counted, however long it was: the steady clock leaves out a sleep of the
  // machine, which is not run time.
  const std::int64_t now = SteadyMilliseconds();
  StepCount += static_cast<std::uint32_t>(StepsOfStretch(now - LastStepClock, StepRate(RunSpeed), StepTimeCredit));
  LastStepClock = now;
}

void TSimMainF::SimMainLoopTimerTimer() {
  if (OfflineStepping) return;
  if (++IdleTicks >= kWatchdogTicks) {
    // Something raised a hold and never gave it back: release every hold so
    // that the board comes back to life.
    IdleTicks = 0;
    MovingParts.clear();
    ResetProgressRestoreCount();
    BusyGuard().SetDepth(0);
    RunLoopWork().ReleasePaintHold();
    ResetMessagePumpGuard();
    InMainLoop = false;
  }
  // Serial devices are served even while the tick below is held back.
  if (RunInProgress) PollDevices();
  try {
    if (ProgressRestoreCount() != 0 || BusyGuard().Depth() > 0 || (EditToolsOn && RunLoopWork().EnginePainting()) ||
        MessagePumpGuardCount() > 0 || InMainLoop)
      return;
    IdleTicks = 0;
    InMainLoop = true;
    RunTickBody();
  } catch (const std::exception&) {
    InMainLoop = false;
    RunLoopWork().ResetInputState();
  }
}

TTickPace TSimMainF::TickPace() const {
  if (!SimMainLoopTimerEnabled) return TTickPace::Stopped;
  // A hold keeps the watchdog counting ticks; a stop, a clock resync,
  // timed events, moving parts, delayed values and the file service's
  // write-backs and launches wait for the next tick.
  const bool held = ProgressRestoreCount() != 0 || BusyGuard().Depth() > 0 || RunLoopWork().EnginePainting() ||
                    MessagePumpGuardCount() > 0 || InMainLoop || OfflineStepping;
  const bool waiting = StopRequested || ClockResyncPending || StepWorkWaiting() ||
                       (RunInProgress && DevicePoller() && DevicePoller()->HasDevices()) ||
                       (FileM && FileM->TimerWorkPending()) || RunLoopWork().PendingWork();
  return held || waiting ? TTickPace::Running : TTickPace::Idle;
}

bool TSimMainF::StepWorkWaiting() const {
  if (!SimTimeEntries.empty() || !NowTimeEntries.empty() || !NowDateEntries.empty() || !MovingParts.empty() ||
      !CardList.empty() || DrawQueueCount != 0 || !PressedButtonParts.empty() || RunStepReports().TickHasWork() ||
      std::any_of(DelayedVariables.begin(), DelayedVariables.end(), [](const TValData* v) { return v != nullptr; }))
    return true;
  const auto* states = RunPointerSource().PenStates();
  return states && std::any_of(states->begin(), states->end(), [](const auto& state) { return PenKeepsActing(state.get()); });
}

void TSimMainF::RunTickBody() {
  if (StopRequested) {
    SimMainLoopTimerEnabled = false;
    StopRun(false, false);
    InMainLoop = false;
    return;
  }
  CountIdleSteps();
  if (ClockResyncPending) {
    ClockResyncPending = false;
    StepTimeCredit = 0;
    LastStepClock = SteadyMilliseconds();
    RunMediaHost().RefreshSpeeds();
  }
  Step();
  if (!DeferredPartOps.empty()) ProcessDeferredPartOps();
  if (FileM) FileM->FileTimerTimer();
  InMainLoop = false;
  RunPagePresenter().UpdateCaption();
  RunLoopWork().RunPendingWork();
  StepsIdle = !StepWorkWaiting();
}

void TSimMainF::RunOneStep(bool withDrags) {
  CommitDelayedVariables();
  RunEventEntries(SimTimeEntries, kCauseSimTime);
  AnimateStep();
  PumpDuringBusyLoop();
  // A held pen keeps acting although it does not move.
  if (withDrags) {
    if (auto* states = RunPointerSource().PenStates()) {
      for (std::size_t i = 0; i < states->size(); ++i) {
        TPointerState* state = (*states)[i].get();
        if (!PenKeepsActing(state)) continue;
        PointerDrag(state->PointerX, state->PointerY, state);
      }
    }
  }
  for (std::size_t slot = 0; slot < DrawQueueCount; ++slot) DrawQueued(slot);
  for (std::size_t slot = 0; slot < DrawQueueCount; ++slot) DrawQueue[slot] = TDrawRequest{};
  DrawQueueCount = 0;
}

void TSimMainF::Step() {
  CountIdleSteps();
  const std::int64_t now = SteadyMilliseconds();
  const std::int64_t elapsed = now - LastStepClock;
  LastStepClock = now;
  if (elapsed < 0 || elapsed > kLongestStepGapMs) return;
  StepTimeCredit += static_cast<std::uint64_t>(elapsed) * StepRate(RunSpeed);
  while (StepTimeCredit >= kStepCost) {
    StepTimeCredit -= kStepCost;
    ++StepCount;
    if (RunPaused) {
      RunStepReports().Tick();
    } else {
      RunOneStep(true);
    }
    if (SteadyMilliseconds() - now >= kStepBudgetMs) break;
  }
  // The 10 ms timer paces the ticks: a quick call returns at once, so that
  // the window's input and paints come in between (a pause here would hold
  // them back for most of every tick).
  if (!RunPaused) CheckWallClock(MillisecondsOfDay());
  ReleasePressedButtons();
  PumpDuringBusyLoop();
}

void TSimMainF::ReleasePressedButtons() {
  for (std::size_t i = PressedButtonParts.size(); i-- > 0;) {
    TObj* part = PressedButtonParts[i].Get();
    if (!part) {
      PressedButtonParts.erase(PressedButtonParts.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!part->TypeData || part->TypeData->PressedStep() + kPressedButtonSteps >= StepCount) continue;
    part->TypeData->ReleasePress();
    part->SetChangeFlags(part->ChangeFlags | kChangedAll);
    // The release may have run statements that changed the list.
    if (i < PressedButtonParts.size() && PressedButtonParts[i] == part)
      PressedButtonParts.erase(PressedButtonParts.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void TSimMainF::CheckWallClock(int now) {
  if (NowTimeEntries.empty() && NowDateEntries.empty()) return;
  // The first examination of a run always looks; later ones at most every
  // 100 ms of wall-clock time.
  const int sinceCheck = MillisecondsBetween(now, LastNowCheckClock);
  if (WallClockExamined && sinceCheck >= 0 && sinceCheck < kWallClockCheckMs) return;
  WallClockExamined = true;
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
