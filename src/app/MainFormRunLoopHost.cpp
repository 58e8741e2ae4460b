#include "app/MainFormRunLoopHost.h"

#include "app/MainForRun.h"
#include "board/TmExeDM.h"

bool TMainFormRunLoopHost::EnginePainting() const { return TmExeDM && TmExeDM->PaintNesting != 0; }

void TMainFormRunLoopHost::ReleasePaintHold() {
  if (TmExeDM) TmExeDM->PaintNesting = 0;
}

void TMainFormRunLoopHost::EndBoardSession() {
  if (MainForRunF) MainForRunF->EndBoardSession();
}

void TMainFormRunLoopHost::ResetInputState() {
  if (MainForRunF) MainForRunF->ResetInputState();
}

void TMainFormRunLoopHost::RunPendingWork() {
  if (MainForRunF && MainForRunF->WorkPending) MainForRunF->RunPending();
}

bool TMainFormRunLoopHost::PendingWork() const { return MainForRunF && MainForRunF->WorkPending; }

void TMainFormRunLoopHost::CloseMainWindow() {
  if (MainForRunF) MainForRunF->Close();
}

void TMainFormRunLoopHost::CarrySelectedPartToPage(TObj* board, int pageLeft) {
  if (TmExeDM) TmExeDM->CarrySelectedPartToPage(board, pageLeft);
}

void TMainFormRunLoopHost::UpdateCaption() {
  if (MainForRunF) MainForRunF->UpdateCaption();
}

void TMainFormRunLoopHost::SetPageNumberHighlight(bool on) {
  if (TmExeDM && MainForRunF && MainForRunF->EditorMode) TmExeDM->SetPageNumberHighlight(on);
}

bool TMainFormRunLoopHost::Closing() const { return MainForRunF && MainForRunF->Closing; }

void TMainFormRunLoopHost::TypeCharOnBoard(TObj* part, char32_t character) {
  if (TmExeDM) TmExeDM->TypeCharOnBoard(part, character);
}
