#pragma once

#include <vector>

#include "model/ObjRef.h"

class TObj;
class TValData;

// True from the start of a board run to its end; read by the renderers, the
// savers and the part tree.
extern bool RunInProgress;

// One part operation waiting for the main loop: a holder equal to the run
// engine itself marks a part that is about to be deleted.
struct TDeferredPartOp {
  TObj* Part = nullptr;
  const void* Holder = nullptr;
  int Operation = 0;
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
  // Pauses the running board, or resumes it when paused.
  void TogglePause() { RunPaused = !RunPaused; }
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

  // ---- Stopping a run (SimMainStop.cpp) ----

  // The next tick stops the run; asking again changes nothing.
  void RequestStop();
  bool StopRequested = false;

 private:
  // The committed variables whose dependants are being run.
  std::vector<TValData*> Committing;
};

extern TSimMainF* SimMainF;
