// The record button's first press starts the board record, the press that
// ends it saves, places or discards the takes.

#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"

void TMainForRunF::StartRecording() {
  RecordTime = 0;
  // The first take copies the drawing layers from the board's streams.
  if (TmExeDM) TmExeDM->SaveAllDrawData();
  if (CommToBLinkF) CommToBLinkF->StartRecordSession();
  if (TmExeDM) TmExeDM->UpdateRecordButton(-2, true);
}

void TMainForRunF::StopRecording() {
  if (CommToBLinkF) CommToBLinkF->FinishRecordSession();
  RecordTime = -1;
  if (TmExeDM) TmExeDM->UpdateRecordButton(-1, true);
}
