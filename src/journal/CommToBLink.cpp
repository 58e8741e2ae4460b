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

void TCommToBLinkF::NotifyDrawingChange(int, const TRect*, TObj* source, bool) { CountEdit(source); }

namespace {

// Codes that say where the board or a part stands, what it shows or how fast
// it runs, and the pointer and clock events: none changes what is saved.
bool IsContentChange(TChangeCode code) {
  using C = TChangeCode;
  switch (code) {
    case C::PagePos:
    case C::PagePosOnPage:
    case C::PagePosBetween:
    case C::PageUid:
    case C::PageUidFraction:
    case C::PagePosTarget:
    case C::PagePosTwoPages:
    case C::CommToBZoomData:
    case C::SendPageNoToBoard:
    case C::RunOrStop:
    case C::Pointer:
    case C::SimSpeed:
      return false;
    default:
      return !(code >= C::MouseDown && code <= C::NowDate);
  }
}

}  // namespace

void TCommToBLinkF::NotifyChange(TObj*, TChangeCode code, TObj* source, const TOldValue&, int) {
  if (IsContentChange(code)) CountEdit(source);
}

void TCommToBLinkF::NotifyTextChange(TObj*, TChangeCode, const std::string&, TObj* source, int,
                                     const std::string&) {
  CountEdit(source);
}

void TCommToBLinkF::AfterConnectorChange(TObj*, TObj* source) { CountEdit(source); }

void TCommToBLinkF::AfterPageOrderChange(TObj*, int, int, TObj* source) { CountEdit(source); }

void TCommToBLinkF::AfterParentChildChange(TObj*, TObj* source) { CountEdit(source); }

void TCommToBLinkF::AfterPartInfoChange(TObj*, TObj* source) { CountEdit(source); }

void TCommToBLinkF::NotifyPartReplace(TObj*, TObj*, int, TObj* source) { CountEdit(source); }

void TCommToBLinkF::ClearUndoHistory() {}

void TCommToBLinkF::NotifyPartImageChange(TObj*, const TImg*, int, TObj* source, const TImg*) { CountEdit(source); }

// Steps are kept by the undo journal, which comes with the recording of
// changes; until then there is no step to close.
void TCommToBLinkF::MarkUndoStep() {}

void TCommToBLinkF::RequestUndo() { ++PendingUndoSteps; }

void TCommToBLinkF::RequestRedo() { --PendingUndoSteps; }
