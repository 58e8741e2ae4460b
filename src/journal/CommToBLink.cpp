#include "journal/CommToBLink.h"

#include "board/TmExeDM.h"

TCommToBLinkF* CommToBLinkF = nullptr;

TCommToBLinkF::TCommToBLinkF() { CommToBLinkF = this; }

TCommToBLinkF::~TCommToBLinkF() {
  if (CommToBLinkF == this) CommToBLinkF = nullptr;
}

// Undo, recording and sharing attach here as they are built; until then no
// journal exists that a report could go to.
void TCommToBLinkF::NotifyChange(TObj*, TChangeCode, TObj*, const TOldValue&, int) {}
void TCommToBLinkF::NotifyTextChange(TObj*, TChangeCode, const std::string&, TObj*, int, const std::string&) {}
void TCommToBLinkF::NotifyChangeToRecorders(TObj*, TChangeCode, TObj*) {}
void TCommToBLinkF::BeforeConnectorChange(TObj*, TObj*) {}
void TCommToBLinkF::AfterConnectorChange(TObj*, TObj*) {}
void TCommToBLinkF::BeforePageOrderChange(TObj*, int, int, TObj*) {}
void TCommToBLinkF::AfterPageOrderChange(TObj*, int, int, TObj*) {}
void TCommToBLinkF::BeforeParentChildChange(TObj*, TObj*) {}
void TCommToBLinkF::AfterParentChildChange(TObj*, TObj*) {}
void TCommToBLinkF::BeforePartInfoChange(TObj*, TObj*) {}
void TCommToBLinkF::AfterPartInfoChange(TObj*, TObj*) {}
void TCommToBLinkF::NotifyPartReplace(TObj*, TObj*, int, TObj*) {}
void TCommToBLinkF::ForgetPart(TObj*) {}
void TCommToBLinkF::ForgetPartInUndo(TObj*) {}
void TCommToBLinkF::SplitRecordTake(TObj*, bool) {}
void TCommToBLinkF::StopAllRecordParts() {}
bool TCommToBLinkF::StopAllPlaying() { return false; }
void TCommToBLinkF::StopRecordingUnder(TObj*, const std::string&) {}
void TCommToBLinkF::NotifyZoomChange(const TRect&, int, int, TObj*, const TRect&) {}

void TCommToBLinkF::NotifyDrawingChange(int, const TRect* rect, TObj*, bool) {
  if (rect && TmExeDM) TmExeDM->StrokeRect = UniteRects(TmExeDM->StrokeRect, *rect);
}
