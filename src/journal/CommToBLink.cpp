#include "journal/CommToBLink.h"

#include "model/PartTreeHosts.h"

TCommToBLinkF* CommToBLinkF = nullptr;

TCommToBLinkF::TCommToBLinkF() { CommToBLinkF = this; }

TCommToBLinkF::~TCommToBLinkF() {
  if (CommToBLinkF == this) CommToBLinkF = nullptr;
  if (&ChangeHub() == this) SetChangeHub(nullptr);
}

// Undo, recording and sharing attach here as they are built; until then no
// journal exists that a report could go to.
void TCommToBLinkF::NotifyZoomChange(const TRect&, int, int, TObj*, const TRect&) {}

void TCommToBLinkF::NotifyDrawingChange(int, const TRect*, TObj*, bool) {}

void TCommToBLinkF::ClearUndoHistory() {}

// Steps are kept by the undo journal, which comes with the recording of
// changes; until then there is no step to close.
void TCommToBLinkF::MarkUndoStep() {}

void TCommToBLinkF::RequestUndo() { ++PendingUndoSteps; }

void TCommToBLinkF::RequestRedo() { --PendingUndoSteps; }
