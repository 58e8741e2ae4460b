#pragma once

#include <cstdint>

class TObj;

// Run control and run state of the run engine: the main window, its menus
// and keys, the message window, journals and media steer the run and ask
// how it goes here.
class TRunControl {
 public:
  virtual ~TRunControl() = default;
  // The root of the board being run; none outside a run.
  virtual TObj* GetRunRoot() const = 0;
  virtual bool IsRunStarted() const = 0;
  virtual bool IsRunPaused() const = 0;
  // The next tick that is not held back ends the run.
  virtual bool IsStopRequested() const = 0;
  // Steps since the run started (`@simtime`).
  virtual std::uint32_t GetStepCount() const = 0;
  // The speed in per cent the run goes at, and the one last asked for in any
  // state.
  virtual std::int32_t GetRunSpeed() const = 0;
  virtual std::int32_t GetConfiguredRunSpeed() const = 0;
  // Frames are exported: steps follow the export, not the wall clock.
  virtual bool IsOfflineStepping() const = 0;

  // Starts running the board of the part's root; nothing while a run is in
  // progress.
  virtual void StartRun(TObj* part) = 0;
  virtual void RequestStop() = 0;
  // Ends the run at once. keepTimer leaves the loop running and the message
  // pump open (a restart in place follows); keepBoard leaves the board open.
  virtual void StopRun(bool keepTimer, bool keepBoard) = 0;
  // toggle inverts the pause; the step clock restarts at the next tick in
  // either case.
  virtual void SetPauseState(bool toggle) = 0;
  virtual void TogglePause() = 0;
  virtual void SetSpeed(std::int32_t speed, TObj* source) = 0;
};

// The run engine's run control; while none exists, a run that never starts.
TRunControl& RunControl();
