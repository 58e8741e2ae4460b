#include "script/run/SimMain.h"

#include <algorithm>

bool RunInProgress = false;
TSimMainF* SimMainF = nullptr;

TSimMainF::TSimMainF() { SimMainF = this; }

TSimMainF::~TSimMainF() {
  if (SimMainF == this) SimMainF = nullptr;
}

void TSimMainF::ForgetPartInEngine(TObj* part) {
  if (SelectedPart == part) SelectedPart = nullptr;
  if (RunRoot == part) RunRoot = nullptr;
  std::erase_if(DeferredPartOps, [part](const TDeferredPartOp& op) { return op.Part == part || op.Holder == part; });
}

// Showing and hiding the children that arrive and leave belongs to the part
// visibility of a run, which keeps no state of its own yet.
void TSimMainF::ChangePartPage(TObj*, int) {}

void TSimMainF::SelectPart(TObj* part) { SelectedPart = part; }

bool TSimMainF::IsQueuedForDeletion(const TObj* part) const {
  return std::any_of(DeferredPartOps.begin(), DeferredPartOps.end(),
                     [this, part](const TDeferredPartOp& op) { return op.Part == part && op.Holder == this; });
}
