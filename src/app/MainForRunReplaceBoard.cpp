// Another board object takes the place of the shown board: the run of the
// old one stops, the engine and the run move to the new one, and the old
// board goes.

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/OpenedRoot.h"
#include "model/RunState.h"
#include "net/Net.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"
#include "script/run/SimMain.h"
#include "storage/PFile.h"
#include "ui/panels/PageSelect.h"

void TMainForRunF::ReplaceBoard(std::unique_ptr<TObj> board, bool restoreWindow) {
  if (!board) return;
  MakeOpenedRootImage(*board);
  if (SimMainF) {
    SelectPart(nullptr);
    SimMainF->SimMainLoopTimerEnabled = false;
    RunControl().RequestStop();
    // The old board stays open until it is freed below.
    RunControl().StopRun(false, true);
  }
  RunActive = false;

  std::unique_ptr<TObj> old = std::move(BoardRoot);
  BoardRoot = std::move(board);
  ShownBoard = BoardRoot.get();
  const TPFile* file = BoardRoot->GetPFile();
  DocumentPath = file ? file->FileName : std::string();
  // The drawing layers of the old board are dropped with it, never written
  // into the new one.
  if (TmExeDM) TmExeDM->AttachBoard(BoardRoot.get());
  PageSelectF().ClearThumbnails();
  DrawList.clear();
  FormResize();
  if (TmExeDM) {
    TmExeDM->BoardSizeWidth = BoardRoot->Width;
    TmExeDM->BoardSizeHeight = BoardRoot->Height;
  }
  RunControl().StartRun(BoardRoot.get());
  RunActive = RunLive();

  if (restoreWindow && View && !View->Borderless()) {
    View->ShowNormal();
    if (TmExeDM) TmExeDM->WindowRect = {};
    View->SetBounds(GetStartWindowRect());
  }
  old.reset();
  // StopRun held the pump for the board that followed; this is it.
  while (MessagePumpGuardCount() > 0) UnblockMessagePump();
  UpdateCaption();
  ShownBoard->SetChangeFlags(ShownBoard->ChangeFlags | kChangedAll);
  SetPending();
  // The board handed over is the one to compare later edits with.
  MarkBoardSaved();
  if (NetF) NetF->RestartForBoard(BoardRoot.get());
}
