#pragma once

#include <vector>

class TObj;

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
  // Whether the part waits in DeferredPartOps to be deleted by the main loop.
  bool IsQueuedForDeletion(const TObj* part) const;

  TObj* RunRoot = nullptr;
  TObj* SelectedPart = nullptr;
  std::vector<TDeferredPartOp> DeferredPartOps;
};

extern TSimMainF* SimMainF;
