// The print request and the print command.

#include "app/BoardPrinting.h"

#include "app/CommandDispatcher.h"
#include "app/CommandQueue.h"
#include "app/MainForRun.h"
#include "app/PageBackdrop.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "media/print/PrintDevice.h"
#include "model/Obj.h"
#include "script/RunSelection.h"
#include "ui/panels/PrinterF.h"

TBoardPrinting::TBoardPrinting(TMainForRunF& main) : TMainFeature(main) {
  Main.Dispatcher().Register(TCommandCode::PrintBoard, [this](TEventData&) { PrintBoard(); });
}

void TBoardPrinting::PrintMItemClick() {
  SelectPart(Main.BoardRoot());
  Main.Commands().EndExecuting();
  Main.Commands().PostCommand(nullptr, nullptr, TCommandCode::PrintBoard);
}

void TBoardPrinting::PrintBoard() {
  // A see-through page prints what shows behind it.
  Main.Backdrop().ComposePageImage(-1, Main.BoardRoot());
  // The drawings go into the board first, so that what is printed is what
  // shows.
  if (Main.EditorMode() && Main.Engine()) Main.Engine()->SaveAllDrawData();
  if (Main.RunTimeExe()) return;
  SetProgressTitle("印刷準備中", false);
  UpdateProgress("", -1);
  SetProgressTitle("", false);
  TObj* board = Main.BoardRoot();
  if (!PrintDevice() || !board) {
    ShowErrorMessage("プリンタが見つかりません。");
    return;
  }
  TObj* selected = SelectedPart();
  TPrinterF dialog;
  dialog.Part = selected && board->Contains(selected) ? selected : board;
  dialog.ShowModal();
}
