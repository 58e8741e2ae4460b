/*
 * One final class implements all six run-engine interfaces, so a single object can be passed
 * wherever any of them is wanted. Its queries return fixed values, and each command returns at
 * once with no effect. The only state is an idle pointer record and an empty text. Both are owned
 * by the object, so the pointer and the reference it hands out stay valid for its lifetime.
 */
#pragma once

// What a process without a run engine answers through the run engine's
// faces (before the engine is made, after it is gone, and in tests of the
// layers that need none): no run, no selection, an idle mouse, and every
// request dropped.

#include <cstdint>
#include <string>

#include "script/PartAnimation.h"
#include "script/PartVisibility.h"
#include "script/PointerState.h"
#include "script/RunControl.h"
#include "script/RunPointer.h"
#include "script/RunSelection.h"
#include "script/RunStatements.h"

class TAbsentRunEngine final : public TRunSelection,
                               public TRunControl,
                               public TPartAnimation,
                               public TPartVisibility,
                               public TRunPointer,
                               public TRunStatements {
 public:
  // IdleMouse is set up here, before ActivePointer can hand out its address.
  TAbsentRunEngine() { InitMousePointerState(IdleMouse); }

  // SelectPart and SelectAndRevealPart change nothing, so the selection always stays nullptr.
  TObj* GetSelectedPart() const override { return nullptr; }
  void SelectPart(TObj* part) override {}
  void SelectAndRevealPart(TObj* part) override {}

  TObj* GetRunRoot() const override { return nullptr; }
  // All run-state flags are false, so callers see a run that never started rather than one that is
  // stopped or paused.
  bool IsRunStarted() const override { return false; }
  bool IsRunPaused() const override { return false; }
  bool IsStopRequested() const override { return false; }
  std::uint32_t GetStepCount() const override { return 0; }
  // Current and configured speed are both 100, so code that compares them finds no change to
  // apply.
  std::int32_t GetRunSpeed() const override { return 100; }
  std::int32_t GetConfiguredRunSpeed() const override { return 100; }
  bool IsOfflineStepping() const override { return false; }
  // StartRun ignores its part, so IsRunStarted stays false afterwards.
  void StartRun(TObj* part) override {}
  void RequestStop() override {}
  void StopRun(bool keepTimer, bool keepBoard) override {}
  void SetPauseState(bool toggle) override {}
  void TogglePause() override {}
  void SetSpeed(std::int32_t speed, TObj* source) override {}

  // Animation and page commands do nothing, so no page ever moves.
  void StartPartAnimation(TObj* part, int loops, int wait, TObj* source) override {}
  void StopPartAnimation(TObj* part, TObj* source) override {}
  void StartOrStopAnimation(TObj* part, TObj* source) override {}
  void SetTargetPage(TObj* part, double target) override {}
  void StopPageMove(TObj* part) override {}
  void StepPartPage(TObj* part, int direction, TObj* source) override {}
  void ChangePartPage(TObj* part, int oldPage) override {}

  void ResetPartTree(TObj* part) override {}
  void ShowPart(TObj* part) override {}
  void HidePart(TObj* part) override {}

  // An idle mouse: nothing hovered, held or dragged.
  TPointerState* ActivePointer() override { return &IdleMouse; }
  // Pointer events never touch the state passed in, so IdleMouse stays idle.
  void TrackPointer(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, double scaleX, double scaleY,
                    TPointerState* state) override {}
  void PointerMoved(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, THitZone hitCode, double scaleX,
                    double scaleY, TPointerState* state) override {}
  void PointerDown(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, THitZone hitCode, int button,
                   std::uint16_t shift, double scaleX, double scaleY, TPointerState* state) override {}
  void PointerUp(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, bool moved, int button,
                 TPointerState* state) override {}
  void PointerDrag(std::int32_t x, std::int32_t y, TPointerState* state) override {}
  void CancelDrag(TPointerState* state) override {}
  void ClickPart(TObj* part, std::int32_t duration, TObj* source, TPointerState* state) override {}
  void HandlePenContact(TPointerState* state, std::int32_t events, double x, double y) override {}
  void EndPenContact(TPointerState* state) override {}
  // Returns the member NoText by reference, because a temporary empty string could not outlive the
  // call.
  const std::string& HoveredPartText() const override { return NoText; }

  void QueueDelayedVariable(TValData* variable) override {}
  void ForgetVariable(TValData* variable) override {}
  void RemoveEventEntry(int index) override {}
  void InsertEventEntry(int index, int cause) override {}
  void QueueDraw(TObj* part, double x, double y, std::int32_t strength, TObj* source) override {}
  bool IsTraceOn() const override { return false; }
  // Each key text is "-1" for any part, including nullptr, since the part is never read.
  std::string KeyDownTextOf(const TObj* part) const override { return "-1"; }
  std::string KeyPressTextOf(const TObj* part) const override { return "-1"; }
  std::string KeyUpTextOf(const TObj* part) const override { return "-1"; }
  // Zero for either axis, whatever the part.
  double PointerCoordInPart(const TObj* part, bool wantY) const override { return 0; }

 private:
  TPointerState IdleMouse;
  const std::string NoText;
};
