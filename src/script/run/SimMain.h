#pragma once

#include <cstdint>
#include <vector>

#include "model/ObjRef.h"
#include "model/PartTreeHosts.h"

class TObj;
class TValData;


// One part operation waiting for the main loop: a holder equal to the run
// engine itself marks a part that is about to be deleted.
struct TDeferredPartOp {
  TObj* Part = nullptr;
  const void* Holder = nullptr;
  int Operation = 0;
};

// How often the main loop needs its tick.
enum class TTickPace {
  // The loop is off: a tick would do nothing.
  Stopped,
  // Nothing waits for a tick but the step clock, which a tick now and then
  // keeps counting (steps are counted from the clock, not from the ticks).
  Idle,
  // Something waits for the next tick: every 10 ms.
  Running,
};

// The run engine. One instance for the whole process (`SimMainF`, null while
// none exists).
class TSimMainF {
 public:
  TSimMainF();
  ~TSimMainF();
  TSimMainF(const TSimMainF&) = delete;
  TSimMainF& operator=(const TSimMainF&) = delete;

  // Drops every reference the engine keeps to the part (it is being freed).
  void ForgetPartInEngine(TObj* part);
  // The part turned from oldPage to another page.
  void ChangePartPage(TObj* part, int oldPage);
  void SelectPart(TObj* part);
  // The part and the shown children on its current page become invisible;
  // a page animation started by showing stops.
  void HidePart(TObj* part);
  // The part's running page animation stops.
  void StopPartAnimation(TObj* part);
  // The click action of the part's own mouse mode: mode 1 stops a running
  // page animation or page move, or else turns the part a page on.
  void ClickPart(TObj* part);
  // The next-page (direction 1 or more) or previous-page action on a part:
  // a running page move or animation stops on the page it was heading for.
  void StepPartPage(TObj* part, int direction, TObj* source);
  // A running page animation of the part stops where it is.
  void StopPartAnimation(TObj* part, TObj* source);
  // A character typed while the board runs: the statements' key events come
  // with the run input; a character they leave is typed onto the board, into
  // the selected part when it is a text part, else into part.
  void KeyPress(TObj* part, char32_t& key);
  // The text of a text part becomes calculation parts (Shift+Enter, the
  // board menu's calculate item).
  void MakeCalculationFromText(TObj* part);
  // Pauses the running board, or resumes it when paused.
  void TogglePause() { SetPauseState(true); }
  bool IsRunPaused() const { return RunPaused; }
  // Whether the part waits in DeferredPartOps to be deleted by the main loop.
  bool IsQueuedForDeletion(const TObj* part) const;

  // The pending registry of delayed ("#=") values: registering is idempotent
  // for a variable already in its slot; a full registry reuses its first empty
  // slot.
  void QueueDelayedVariable(TValData* variable);
  void CancelDelayedVariable(TValData* variable);
  // Once per engine step: commits every registered variable and runs the
  // dependants of those whose value changed, in registry order, with cause 206.
  void CommitDelayedVariables();

  // ---- Run and main loop (SimMainLoop.cpp) ----

  // Starts running the board of the part's root; nothing while a run is in
  // progress.
  void StartRun(TObj* part);
  // The next tick that is not held back ends the run.
  void RequestStop();
  // Ends the run at once. keepTimer leaves the loop running and the message
  // pump open (a restart in place follows); keepBoard leaves the board open.
  void StopRun(bool keepTimer, bool keepBoard);
  // The 10 ms tick of the main loop.
  void SimMainLoopTimerTimer();
  // How often ticks are needed now; asked again whenever anything may have
  // changed (the application asks before it waits for events).
  TTickPace TickPace() const;
  // Turns the wall-clock time since the previous call into engine steps.
  void Step();
  // toggle inverts the pause; the step clock restarts at the next tick in
  // either case.
  void SetPauseState(bool toggle);
  void SetSpeed(std::int32_t speed, TObj* source);
  // The step the clock has reached although Step has not run it yet.
  std::uint32_t GetCurrentStep() const;
  // After a run: the part and its descendants lose their run state (shown,
  // animation running) and stop what they played.
  void ReleasePartTree(TObj* part);

  // The application runs SimMainLoopTimerTimer every 10 ms while this is set.
  bool SimMainLoopTimerEnabled = false;
  std::uint32_t StepCount = 0;
  std::int32_t RunSpeed = 100;
  std::int32_t ConfiguredRunSpeed = 100;
  // Wall-clock milliseconds times RunSpeed not yet turned into steps; a step
  // costs 1000. 64 bits: a long gap at a high speed overflows 32.
  std::uint64_t StepTimeCredit = 0;
  std::int32_t LastStepClock = 0;
  // When the wall-clock events were last examined.
  std::int32_t LastNowCheckClock = 0;
  bool ClockResyncPending = false;
  bool RunStarted = false;
  bool StopRequested = false;
  bool InMainLoop = false;
  bool InServerPump = false;
  // Ticks since the tick body last ran; 500 of them release every hold.
  std::int32_t IdleTicks = 0;
  bool OfflineStepping = false;
  // A screen recording is under way: sound and MIDI parts neither start nor
  // stop.
  bool SuspendMedia = false;
  // Last wall-clock time (HHMMSS) and date (YYYYMMDD) the clock events saw.
  std::int32_t LastNowTime = 0;
  std::int32_t LastNowDate = 19000101;
  // Parts with a running page animation or scripted page move.
  std::vector<TObjRef> MovingParts;
  // Indexes into the run root's event table of the @simtime, @nowtime and
  // @nowdate statements.
  std::vector<std::int32_t> SimTimeEntries;
  std::vector<std::int32_t> NowTimeEntries;
  std::vector<std::int32_t> NowDateEntries;

  TObj* RunRoot = nullptr;
  TObj* SelectedPart = nullptr;
  bool RunPaused = false;
  // The pointer is moving the selected part: only its joining connectors
  // bring linked parts along, the deforming ones follow the drag.
  bool MovingSelected = false;
  std::vector<TDeferredPartOp> DeferredPartOps;
  // Parts that lost a connector link; their loose automatic connectors are
  // deleted at the next left release.
  std::vector<TObjRef> LooseConnectorParts;
  // Slots of the pending registry; an empty slot is null.
  std::vector<TValData*> DelayedVariables;
  // Whether exported frames show only the export view, a rectangle x0, y0,
  // x1, y1 in fractions of the board's width and height from its top-left
  // corner.
  bool ExportViewOn = false;
  double ExportView[4] = {0, 0, 1, 1};

 private:
  // Runs the statement of one entry of the run root's event table.
  void RunEventEntry(std::size_t index, int cause);
  void RunEventEntries(const std::vector<std::int32_t>& entries, int cause);
  // Fires the wall-clock events whose value moved.
  void CheckWallClock(int now);
  // The part of the tick that waits while the engine is busy.
  void RunTickBody();

  // The committed variables whose dependants are being run.
  std::vector<TValData*> Committing;
};

extern TSimMainF* SimMainF;
