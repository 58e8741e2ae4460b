// The print request and the print command.

#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "media/print/PrintDevice.h"
#include "model/Obj.h"
#include "script/RunSelection.h"
#include "ui/panels/PrinterF.h"

void TMainForRunF::PrintMItemClick() {
  SelectPart(BoardRoot.get());
  ExecutingCommands = false;
  PostCommand(nullptr, nullptr, TCommandCode::PrintBoard);
}

void TMainForRunF::PrintBoard() {
  // A see-through page prints what shows behind it.
  ComposePageImage(-1, BoardRoot.get());
  // The drawings go into the board first, so that what is printed is what
  // shows.
  if (EditorMode && TmExeDM) TmExeDM->SaveAllDrawData();
  if (RunTimeExe) return;
  SetProgressTitle("印刷準備中", false);
  UpdateProgress("", -1);
  SetProgressTitle("", false);
  if (!PrintDevice() || !BoardRoot) {
    ShowErrorMessage("プリンタが見つかりません。");
    return;
  }
  TObj* selected = SelectedPart();
  TPrinterF dialog;
  dialog.Part = selected && BoardRoot->Contains(selected) ? selected : BoardRoot.get();
  dialog.ShowModal();
}
