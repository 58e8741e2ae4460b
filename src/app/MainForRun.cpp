#include "app/MainForRun.h"
#include "app/StylusDM.h"

#include "model/Obj.h"
#include "net/Net.h"
#include "script/RunSelection.h"

TMainForRunF* MainForRunF = nullptr;

namespace {

void ReleaseMainWindowCaches() {
  if (MainForRunF) MainForRunF->ReleaseMemoryCaches();
}

}  // namespace

TMainForRunF::TMainForRunF() {
  MainForRunF = this;
  SetMemoryReleaser(ReleaseMainWindowCaches);
  RegisterBusyGuard(&Busy);
}

TMainForRunF::~TMainForRunF() {
  ReleaseWindowMarker(WindowMarker);
  BoardRoot.reset();
  RemoveTempFolder();
  if (&BusyGuard() == &Busy) RegisterBusyGuard(nullptr);
  if (MainForRunF == this) {
    MainForRunF = nullptr;
    SetMemoryReleaser(nullptr);
  }
}

// The hit lists, hover and pointer records and the search and information
// windows come with the window's input handling; of what may refer to the
// part, the run engine's selection exists already.
void TMainForRunF::ForgetPartReferences(TObj* part, TObj*, int, TObj*) {
  if (!part) return;
  if (SelectedPart() && part->IsAncestorOf(SelectedPart())) SelectPart(nullptr);
}
