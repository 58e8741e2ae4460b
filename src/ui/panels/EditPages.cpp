/*
 * Runs the page edit on an engine's board. It shows the input dialog with its page-range panel,
 * then, if the same board is still in place, either saves the range as a separate board or applies
 * a move, shuffle or delete, and finally marks an undo step.
 */
#include "ui/panels/EditPages.h"

#include <memory>

#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "ui/panels/CommandDialogHost.h"
#include "ui/panels/InputDlg.h"

void EditPages(TTmExeDM& engine) {
  TObj* board = engine.BoardPart;
  if (!board) return;
  TObjRef boardRef = board;
  TInputDlgF dialog;
  dialog.Mode = TInputMode::PageRanges;
  dialog.Caption = "ページ編集";
  dialog.PageAction = TPageRangeAction::Cancelled;
  dialog.ShowModal();
  // The dialog pumps: the board may have been replaced while it showed.
  if (!boardRef || engine.BoardPart != board) return;
  switch (dialog.PageAction) {
    case TPageRangeAction::Cancelled: return;
    case TPageRangeAction::Save:
      if (std::unique_ptr<TObj> copy = engine.CopyPagesAsBoard(dialog.RangeStart, dialog.RangeEnd))
        CommandDialogHost().SaveSeparateBoard(copy.get());
      break;
    case TPageRangeAction::Move:
    case TPageRangeAction::Shuffle:
    case TPageRangeAction::Delete:
      // The action's enum value is passed as an int, so ApplyPageEdit depends on how
      // TPageRangeAction is numbered.
      engine.ApplyPageEdit(static_cast<int>(dialog.PageAction), dialog.RangeStart, dialog.RangeEnd,
                           dialog.RangeTarget);
      break;
  }
  if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
}
