#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/HitZone.h"
#include "model/ObjRef.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "script/PartAnimation.h"
#include "script/PartVisibility.h"
#include "script/PointerState.h"
#include "script/RunControl.h"
#include "script/RunPointer.h"
#include "script/RunSelection.h"
#include "script/RunStatements.h"

// The run engine's step: recorded steps, animation page times and sound
// starts all count in steps of this many milliseconds.
inline constexpr int kStepMs = 10;

class TConnector;
class TImg;
class TObj;
class TValData;
class TCardData;

// One part operation waiting for the main loop: a holder equal to the run
// engine itself marks a part that is about to be deleted.
struct TDeferredPartOp {
  TObj* Part = nullptr;
  const void* Holder = nullptr;
  TObj* Data = nullptr;
};

// One queued @Draw of the current step: the part, its position in its
// parent's frame and the strength (above 0 draws the part's picture, below 0
// erases under it, 0 erases its box).
struct TDrawRequest {
  TObjRef Part;
  double X = 0;
  double Y = 0;
  std::int32_t Strength = 0;
};

// A rendered @Draw picture kept for the next steps, with where the part's
// origin lay in it (layer pixels from the board's centre).
struct TDrawImage {
  TObjRef Part;
  std::unique_ptr<TImg> Image;
  double OriginX = 0;
  double OriginY = 0;
};

// One pixel of a drawing layer with a picture's pixel (0xAARRGGBB, straight
// alpha) stamped over it at a strength (255: as the picture is).
std::uint8_t BlendLayerPixel(std::uint8_t layer, std::uint32_t argb, std::int32_t strength);

// Whether executable parts ask before they launch a target; a run starts
// asking, and the answer "Yes to all" stops it for that run.
enum class TLaunchConfirmation : std::int32_t { Ask = 0, LaunchWithoutAsking = 1 };

// How often the main loop needs its tick.
enum class TTickPace {
  // The loop is off: a tick would do nothing.
  Stopped,
  // Nothing waits for a tick: the step clock goes on counting by itself,
  // and the next tick counts the steps of the quiet stretch at once.
  Idle,
  // Something waits for the next tick: every 10 ms.
  Running,
};

// The run engine. One instance for the whole process (`SimMainF`, null while
// none exists). Its work is split by area: SimMain.cpp (registry of delayed
// values, clock-event lists), SimMainLoop.cpp (start, stop, tick, step),
// SimShow.cpp (visibility), SimAnimation.cpp and SimAnimationStep.cpp (page
// animations and page moves), SimSelection.cpp (selection and deferred
// operations), SimDraw.cpp (@Draw), SimOffline.cpp (stepping for export),
// SimPointer.cpp, SimClick.cpp, SimDrag.cpp, SimDragLink.cpp and SimJoin.cpp
// (pointer input), SimPen.cpp (pen contacts and gestures), SimKeys.cpp (keys).
class TSimMainF final : public TRunSelection,
                        public TRunControl,
                        public TPartAnimation,
                        public TPartVisibility,
                        public TRunPointer,
                        public TRunStatements,
                        public TRunState {
 public:
  static constexpr std::size_t kDrawSlots = 10;
  static constexpr std::size_t kDelayedSlots = 65535;

  TSimMainF();
  ~TSimMainF();
  TSimMainF(const TSimMainF&) = delete;
  TSimMainF& operator=(const TSimMainF&) = delete;

  // ---- Delayed values and clock-event lists (SimMain.cpp) ----

  // Registering is idempotent for a variable already in its slot; a full
  // registry reuses its first empty slot.
  void QueueDelayedVariable(TValData* variable) override;
  // The variable is being destroyed.
  void CancelDelayedVariable(TValData* variable);
  // The same, found by scanning the slots.
  void ForgetVariable(TValData* variable) override;
  // The registry from the pending variables of the running tree.
  void RebuildDelayedRegistry();
  // Once per engine step: commits every registered variable and runs the
  // dependants of those whose value changed, in registry order, with cause 206.
  void CommitDelayedVariables();
  // The entry at index of the run root's event table is being removed, or
  // one with the cause is being inserted there.
  void RemoveEventEntry(int index) override;
  void InsertEventEntry(int index, int cause) override;
  void RebuildClockEventLists();

  // ---- Run and main loop (SimMainLoop.cpp) ----

  // Starts running the board of the part's root; nothing while a run is in
  // progress.
  void StartRun(TObj* part) override;
  // The next tick that is not held back ends the run.
  void RequestStop() override;
  // Ends the run at once. keepTimer leaves the loop running and the message
  // pump open (a restart in place follows); keepBoard leaves the board open.
  void StopRun(bool keepTimer, bool keepBoard) override;
  // The 10 ms tick of the main loop.
  void SimMainLoopTimerTimer();
  // How often ticks are needed now; asked again whenever anything may have
  // changed (the application asks before it waits for events).
  TTickPace TickPace() const;
  // Turns the wall-clock time since the previous call into engine steps.
  void Step();
  // toggle inverts the pause; the step clock restarts at the next tick in
  // either case.
  void SetPauseState(bool toggle) override;
  void TogglePause() override { SetPauseState(true); }
  bool IsRunPaused() const override { return RunPaused; }
  void SetSpeed(std::int32_t speed, TObj* source) override;
  // The step the clock has reached although Step has not run it yet.
  std::uint32_t GetCurrentStep() const;
  // After a run: the part and its descendants lose their run state (shown,
  // animation running) and stop what they played.
  void ReleasePartTree(TObj* part);

  // ---- Visibility and page turns (SimShow.cpp) ----

  // Prepares a tree for a run: moving parts registered, run flags cleared,
  // auto-run animations started.
  void ResetPartTree(TObj* part) override;
  // The part and the children on its current page become visible: event 4
  // twice, media and show-time animations start.
  void ShowPart(TObj* part) override;
  // The part and the shown children on its current page become invisible.
  void HidePart(TObj* part) override;
  // Shown without media or animations (journal replays).
  void MarkPartShown(TObj* part);
  // The part turned from oldPage to another page.
  void ChangePartPage(TObj* part, int oldPage) override;
  // Whether two pages of the part place their common children alike.
  bool PagesLookAlike(TObj* part, int a, int b) const;

  // ---- Animations and page moves (SimAnimation.cpp, SimAnimationStep.cpp) ----

  // loops -1: the part's repeat count; wait -1: a random wait.
  void StartPartAnimation(TObj* part, int loops, int wait, TObj* source) override;
  void StopPartAnimation(TObj* part, TObj* source) override;
  // After @Set changed the part's animation switches.
  void StartOrStopAnimation(TObj* part, TObj* source) override;
  // A scripted page move toward the position (at once outside a run).
  void SetTargetPage(TObj* part, double target) override;
  void StopPageMove(TObj* part) override;
  void TurnPageAnimated(TObj* part, int fromPage, int toPage, TObj* source);
  // The next-page (direction 1 or more) or previous-page action.
  void StepPartPage(TObj* part, int direction, TObj* source) override;
  // Once per unpaused step: page moves and animations advance.
  void AnimateStep();
  // True when the animation has ended.
  bool PartAnimationStep(TObj* part);
  // True while the move goes on.
  bool PageMoveStep(TObj* part);

  // ---- Selection and deferred operations (SimSelection.cpp) ----

  TObj* GetSelectedPart() const override { return SelectedPart; }
  void SelectPart(TObj* part) override;
  void SelectAndRevealPart(TObj* part) override;
  void SetWindowActive(bool active) { WindowActive = active; }
  // Drops every reference the engine keeps to the part (it is being freed).
  void ForgetPartInEngine(TObj* part);
  // Queues the deletion for the main loop while a step or a statement may
  // still use the part; answers false when the caller deletes at once.
  bool DeferPartDelete(TObj* part, TObj* data);
  void ProcessDeferredPartOps();
  bool IsQueuedForDeletion(const TObj* part) const;
  // The lines a part offers for card grading and table drops.
  void CollectPartTextLines(TObj* part, std::vector<std::string>& lines) const;
  // The text of a text part becomes calculation parts (Shift+Enter, the
  // board menu's calculate item).
  void MakeCalculationFromText(TObj* part);

  // ---- Quiz cards and part messages (SimCards.cpp) ----

  // "card" of @Set: the command for the part's card, sent by source.
  void CardCommand(TObj* part, const std::string& command, TObj* source);
  // Before a board is saved: the wrong boxes' places into the grading tables.
  void StoreCardResults();
  // Targets named after the boxes' keys show their key as their text.
  void PrepareAnswerTargets(TObj* card);
  // What a part message leaves to the main window.
  enum class TPartMessageAction { None, Send, Quit };
  // "message" of @Set, run from the main window's queue: page steps, page
  // numbers, and the sending and closing the window does.
  TPartMessageAction PartMessage(TObj* part, const std::string& text);

  // ---- @Draw (SimDraw.cpp) ----

  void QueueDraw(TObj* part, double x, double y, std::int32_t strength, TObj* source) override;
  void DrawQueued(std::size_t slot);

  // ---- Offline stepping for export (SimOffline.cpp) ----

  void BeginOffline(TObj* part, double startPosition);
  void AdvanceOffline(std::int32_t milliseconds);
  void EndOffline();

  // ---- Pointer input (SimPointer.cpp, SimClick.cpp) ----

  // state none: the active pointer, which also takes frame, hit code and scales.
  void TrackPointer(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, double scaleX, double scaleY,
                    TPointerState* state) override;
  void PointerMoved(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, THitZone hitCode, double scaleX,
                    double scaleY, TPointerState* state) override;
  void PointerHover(TObj* part, bool inside);
  // button 0 left, 1 right, 2 middle; shift bit 0x40 the second press of a
  // double click.
  void PointerDown(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, THitZone hitCode, int button,
                   std::uint16_t shift, double scaleX, double scaleY, TPointerState* state) override;
  void PointerUp(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, bool moved, int button, TPointerState* state) override;
  // duration < 0: a replayed click, which takes the part's own modes.
  void ClickPart(TObj* part, std::int32_t duration, TObj* source, TPointerState* state) override;
  void EndDrag(TObj* newTarget, TPointerState* state);
  void CancelDrag(TPointerState* state) override;
  // The active pointer in the part's own frame, y pointing up.
  double PointerCoordInPart(const TObj* part, bool wantY) const override;

  // ---- Dragging (SimDrag.cpp, SimDragLink.cpp, SimJoin.cpp) ----

  void PointerDrag(std::int32_t x, std::int32_t y, TPointerState* state) override;
  // Joins one connector of a moved part to the part under it.
  void AutoJoinConnector(TConnector* connector);

  // ---- Pen contacts and gestures (SimPen.cpp) ----

  // The first contact not in a gesture, else the mouse.
  TPointerState* ActivePointer() override;
  const std::string& HoveredPartText() const override { return HoverInfoText; }
  const TPointerState* ActivePointer() const;
  void HandlePenContact(TPointerState* state, std::int32_t events, double x, double y) override;
  void StartGestureSnapshot(TPointerState* state);
  void ApplyGesture(TPointerState* state);
  void ApplyViewGesture(TPointerState* state);
  void EndPenContact(TPointerState* state) override;
  double PagePathPosition(TObj* part, double position, int targetPage, double gx0, double gy0, double px,
                          double py) const;

  // ---- Keys (SimKeys.cpp) ----

  static std::string KeyName(int code);
  bool HasKeyHandlers(const TObj* part) const;
  void FireKeyDown(TObj* part, bool replace, const std::string& text);
  void FireKeyPress(TObj* part, bool replace, const std::string& text);
  void FireKeyUp(TObj* part, bool replace, const std::string& text);
  // A key set to 0 was used.
  void KeyDown(TObj* part, int& key, std::uint16_t shift);
  void KeyPress(TObj* part, char32_t& key);
  void KeyUp(TObj* part, int& key);

  // ---- The faces' queries of the state below ----

  TObj* GetRunRoot() const override { return RunRoot; }
  bool IsRunStarted() const override { return RunStarted; }
  bool IsStopRequested() const override { return StopRequested; }
  // While the engine has nothing to do per step, the steps the clock has
  // reached since the last tick count as taken.
  std::uint32_t GetStepCount() const override { return StepsIdle ? GetCurrentStep() : StepCount; }
  std::int32_t GetRunSpeed() const override { return RunSpeed; }
  std::int32_t GetConfiguredRunSpeed() const override { return ConfiguredRunSpeed; }
  bool IsOfflineStepping() const override { return OfflineStepping; }
  bool IsTraceOn() const override { return TraceOn; }
  std::string KeyDownTextOf(const TObj* part) const override { return KeyDownPart == part ? KeyDownText : "-1"; }
  std::string KeyPressTextOf(const TObj* part) const override { return KeyPressPart == part ? KeyPressText : "-1"; }
  std::string KeyUpTextOf(const TObj* part) const override { return KeyUpPart == part ? KeyUpText : "-1"; }

  bool IsRunInProgress() const override { return RunInProgress; }
  bool IsRunLive() const override { return RunLive; }

  // ---- State ----

  // From StartRun until StopRun has run the end-of-run statements and
  // dropped the selection.
  bool RunInProgress = false;
  // The main window routes pointer moves to parts, and the long-loop pump
  // yields, only while this is set: from StartRun (and the end of offline
  // stepping) until StopRun begins.
  bool RunLive = false;

  // The application runs SimMainLoopTimerTimer every 10 ms while this is set.
  bool SimMainLoopTimerEnabled = false;
  TLaunchConfirmation LaunchConfirmation = TLaunchConfirmation::Ask;
  std::uint32_t StepCount = 0;
  std::int32_t RunSpeed = 100;
  std::int32_t ConfiguredRunSpeed = 100;
  // Wall-clock milliseconds times RunSpeed not yet turned into steps; a step
  // costs 1000. 64 bits: a long gap at a high speed overflows 32.
  std::uint64_t StepTimeCredit = 0;
  // Steady milliseconds (they stand still while the machine sleeps) of the
  // last step.
  std::int64_t LastStepClock = 0;
  // Nothing had work to do per step when the last tick ended: the steps
  // until the next one have nothing to run.
  bool StepsIdle = false;
  std::int32_t LastPollClock = 0;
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
  // Parts with a running page animation or page move.
  std::vector<TObjRef> MovingParts;
  // Indexes into the run root's event table of the @simtime, @nowtime and
  // @nowdate statements, ascending.
  std::vector<std::int32_t> SimTimeEntries;
  std::vector<std::int32_t> NowTimeEntries;
  std::vector<std::int32_t> NowDateEntries;

  TObj* RunRoot = nullptr;
  TObj* SelectedPart = nullptr;
  bool RunPaused = false;
  // Every statement that starts writes a trace line into the message window.
  bool TraceOn = false;
  // The pointer is moving the selected part: only its joining connectors
  // bring linked parts along, the deforming ones follow the drag.
  bool MovingSelected = false;
  std::vector<TDeferredPartOp> DeferredPartOps;
  // Parts that lost a connector link; their loose automatic connectors are
  // deleted at the next left release.
  std::vector<TObjRef> LooseConnectorParts;
  // Slots of the pending registry (a high-water count of used slots); an
  // empty slot is null.
  std::vector<TValData*> DelayedVariables;
  // Whether exported frames show only the export view, a rectangle x0, y0,
  // x1, y1 in fractions of the board's width and height from its top-left
  // corner; the zoom rectangle (root pixels) that record playback sets.
  bool ExportViewOn = false;
  double ExportView[4] = {0, 0, 1, 1};
  TRect ZoomRect;
  TObj* OfflineRoot = nullptr;

  // @Draw: the requests of the current step and the rendered pictures.
  std::array<TDrawRequest, kDrawSlots> DrawQueue;
  std::size_t DrawQueueCount = 0;
  std::array<TDrawImage, kDrawSlots> DrawImages;
  // Table parts showing a pressed push button.
  std::vector<TObjRef> PressedButtonParts;
  // Quiz cards with running motions.
  std::vector<std::unique_ptr<TCardData>> CardList;
  bool WindowActive = true;
  bool TraceStatements = false;

  // Pointer input.
  TPointerState MousePointer;
  // The cursor the engine shows by default; CURHIDE-like values set by
  // statements; -11 while busy.
  std::int32_t RunCursor = 0;
  std::string HoverInfoText;
  std::int32_t LastReleaseTime = 0;
  // The connector being joined by AutoJoinConnector.
  TConnector* JoiningConnector = nullptr;
  // The selected part while a drag moves it.
  TObj* PointerMovedPart = nullptr;

  // Keys.
  std::string KeyDownText = "-1";
  std::string KeyPressText = "-1";
  std::string KeyUpText = "-1";
  TObj* KeyDownPart = nullptr;
  TObj* KeyPressPart = nullptr;
  TObj* KeyUpPart = nullptr;
  bool KeyConsumed = false;
  // The last key-down went to a table under the pointer: the table takes its
  // character too, where other taken keys make none.
  bool TableTookKey = false;
  bool PageKeysOff = false;
  bool KeySincePress = false;
  TObj* KeyNudgedPart = nullptr;

 private:
  // Runs the statement of one entry of the run root's event table.
  void RunEventEntry(std::size_t index, int cause);
  void RunEventEntries(const std::vector<std::int32_t>& entries, int cause);
  // Every entry of the run root's table with the cause, in table order.
  void RunEventsOfCause(int cause);
  // Fires the wall-clock events whose value moved.
  void CheckWallClock(int now);
  // The part of the tick that waits while the engine is busy.
  void RunTickBody();
  // One step of simulated time: commits, @simtime, animations, held drags,
  // queued drawings.
  void RunOneStep(bool withDrags);
  void ReleasePressedButtons();
  // Counts the steps of the quiet stretch since the last tick, if it was
  // one, and ends it.
  void CountIdleSteps();
  // Whether a step would do anything but count: what runs per step waits,
  // a button shows pressed, a pen holds on or the hub plays or records.
  bool StepWorkWaiting() const;
  // Moving-list bookkeeping with the root's page-number highlight.
  void AddMovingPart(TObj* part);
  void RemoveMovingPart(TObj* part);
  bool IsOfRunningBoard(const TObj* part) const;
  // Clicks, keys and drops: the page of P's parent that P links to.
  int LinkTargetPage(TObj* part) const;
  void MoveParentToLinkPage(TObj* part, int page, TObj* attached);
  void JumpParentPage(TObj* parent, int code);
  void TurnHeldPageBack(TObj* part, TPointerState& state);
  // The part the single-page walk of the mouse modes acts on.
  static TObj* SinglePageHolder(TObj* part);
  void FirePointerMoveEvents();
  void ChooseRunCursor(TPointerState& state, bool positionChanged);
  void DragFollowPath(TPointerState& state, TObj* part);
  void DragTurnPages(TPointerState& state, TObj* part);
  void DragDeform(TPointerState& state, TObj* target, double travelX, double travelY);
  void DragFrameHandle(TPointerState& state, TObj* target);
  void DragConnector(TPointerState& state, TObj* target);
  void StopMediaOfPart(TObj* part, bool hiding);
  TPointerState* ResolveState(TPointerState* state, TObj* frame, THitZone hitCode, double scaleX, double scaleY,
                              bool store);
  bool ProcessingDeferred = false;
  // The wall clock was examined in this run.
  bool WallClockExamined = false;

  // The committed variables whose dependants are being run.
  std::vector<TValData*> Committing;
  // Run state set aside by offline stepping.
  struct TSavedRun {
    bool InProgress = false;
    bool Paused = false;
    std::int32_t Speed = 100;
    TObj* Root = nullptr;
    std::vector<TObjRef> Moving;
    std::uint32_t Steps = 0;
  } SavedRun;
};

extern TSimMainF* SimMainF;
