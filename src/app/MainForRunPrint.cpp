// The print request and the print command. The print dialog comes with the
// media module; until it exists no printer can be offered.

#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "script/RunSelection.h"

void TMainForRunF::PrintMItemClick() {
  SelectPart(BoardRoot.get());
  ExecutingCommands = false;
  PostCommand(nullptr, nullptr, TCommandCode::PrintBoard);
}

void TMainForRunF::PrintBoard() {
  // The drawings go into the board first, so that what is printed is what
  // shows.
  if (EditorMode && TmExeDM) TmExeDM->SaveAllDrawData();
  if (RunTimeExe) return;
  SetProgressTitle("印刷準備中", false);
  UpdateProgress("", -1);
  SetProgressTitle("", false);
  ShowErrorMessage("プリンタが見つかりません。");
}
