// The tool-button bar's gesture: the press on a button, the held button
// dragged away, and the release over the bar.
#include "board/gestures/ButtonGesture.h"

#include <algorithm>
#include <cmath>

#include "script/CommandPosters.h"
#include "board/EngineHost.h"
#include "board/NewParts.h"
#include "board/gestures/PressRecord.h"
#include "journal/CommToBLink.h"
#include "journal/RecTakeHost.h"
#include "journal/UndoHistory.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "script/RunSelection.h"

namespace {

// Hands a command code with optional data and argument to the engine's command queue. Both values
// default to null, and the queue takes them in the order data, argument, code.
void Post(TCommandCode code, TCommandValue data = nullptr, TCommandValue argument = nullptr) {
  EngineCommandQueue().PostCommand(std::move(data), std::move(argument), code);
}

}  // namespace

// ---- Press ----

void TButtonGesture::Press(const TPenSample& sample, TPressRecord& press, TToolBar& bar, TBarActions& actions) {
  // Move and Release get only a sample, so the press record, bar and actions are kept here. They
  // must stay alive until the press ends.
  Pressed = &press;
  Bar = &bar;
  Actions = &actions;
  int slot = -1;
  // A function key's press names its button by code number in X. Only a button that has a slot on
  // the bar takes the press.
  if (sample.Buttons == TPenSample::kFunctionKeyButtons) {
    slot = bar.FindSlot(ToolButtonCodeFromNumber(static_cast<std::int32_t>(sample.X)));
  } else {
    const ToolButtonCode code = bar.ButtonAt(sample.X, sample.Y);
    if (code != ToolButtonCode::None) slot = bar.FindSlot(code);
  }
  // With no slot, the press's mode stays as it was and nothing is repainted.
  if (slot < 0) return;
  const ToolButtonCode code = bar.SlotCode(slot);
  PressedButtonCode = code;
  // The record, dialog and page buttons are only held down here. Their acts wait for the release
  // in ReleaseOnBar.
  if (code == ToolButtonCode::Record) {
    bar.SetDown(code, 1);
    press.SetMode(TPointerMode::RecordButton);
  } else if (code == ToolButtonCode::Dialog) {
    bar.SetDown(code, 1);
    press.SetMode(TPointerMode::DialogButton);
  } else if (code >= ToolButtonCode::PageUp && code <= ToolButtonCode::PageDown) {
    bar.SetDown(code, 1);
    press.SetMode(PageButtonMode(code));
  } else if (code == ToolButtonCode::Undo || code == ToolButtonCode::Redo) {
    // Undo and redo press only when there is something to undo or redo. Then they become the
    // current tool, which is what DragHeldButton tests. Otherwise the mode is Handled, so nothing
    // else acts on the press.
    if (code == ToolButtonCode::Undo ? actions.UndoAvailable() : actions.RedoAvailable()) {
      bar.SetDown(code, 1);
      bar.SetCurrentTool(code);
      press.SetMode(TPointerMode::OtherButton);
    } else {
      press.SetMode(TPointerMode::Handled);
    }
  } else if (code == bar.CurrentTool()) {
    if (IsPenSlot(code) && SelectedPart()) SelectPart(nullptr);
    actions.DiscardFigure();
    press.SetMode(actions.OneClickTools() || actions.FunctionKeyHeld() ? TPointerMode::OtherButton
                                                                       : TPointerMode::ButtonAction);
    bar.SetDown(code, 0);
    // ReleaseOnBar restores the snapshot later when this mark is set and the mode is still
    // OtherButton.
    if (code == ToolButtonCode::Eraser && actions.SnapshotRestorable()) EraserRestoreMarker = true;
    // The test relies on codes from Scissors upward sorting after the others.
    // ShowCurrentToolPressed and KeepMagnifierOfZoomedPress read this mark.
    if (code >= ToolButtonCode::Scissors && actions.IsZoomed()) ZoomedPressMarker = true;
  } else {
    // The old tool's button is shown up first. With eraser clear mode 2, choosing the eraser
    // clears the page's drawing and does not make the eraser current.
    bar.SetDown(bar.CurrentTool(), 0);
    if (code == ToolButtonCode::Eraser && actions.EraserClearMode() == 2) {
      actions.ClearPageDrawingIfAny();
    } else {
      bar.SetCurrentTool(code);
      bar.SetDown(code, 1);
    }
    press.SetMode(TPointerMode::OtherButton);
  }
  // The pressed button and the current tool may differ, so both are repainted.
  bar.RepaintButton(code);
  bar.RepaintButton(bar.CurrentTool());
}

// Must run before each Press. A PageNumberDrag of -1 means no page-number drag, and the marks from
// the last press must not leak into this one.
void TButtonGesture::StartPress() {
  PageNumberDrag = -1;
  EraserRestoreMarker = ZoomedPressMarker = false;
}

// ---- Move ----

void TButtonGesture::Move(const TPenSample& sample) {
  // A move with no press taken does nothing.
  if (!Pressed) return;
  TPressRecord& press = *Pressed;
  const TPointD pressed = press.PressPoint();
  const double dx = sample.X - pressed.x, dy = sample.Y - pressed.y;
  switch (press.Mode()) {
    case TPointerMode::PageUpButton:
    case TPointerMode::PageNumberButton:
    case TPointerMode::PageDownButton:
    case TPointerMode::OtherButton:
      // The switch to a dragged mode happens once, at the first far move. After it, ButtonAction
      // shows the current tool down, and any other dragged mode shows its page button up.
      if (press.MovedFar()) {
        press.SetMode(DraggedMode(press.Mode()));
        // Only the page up and page down drags count pages. The page-number drag never starts a
        // count here, so DragHeldButton leaves its target alone.
        if (press.Mode() == TPointerMode::PageUpDragged || press.Mode() == TPointerMode::PageDownDragged)
          StartPageNumberDrag();
        DragHeldButton(dx, dy);
        if (press.Mode() == TPointerMode::ButtonAction)
          Bar->SetDown(Bar->CurrentTool(), 1);
        else
          Bar->SetDown(DraggedPageButton(press.Mode()), 0);
      }
      break;
    case TPointerMode::PageUpDragged:
    case TPointerMode::PageNumberDragged:
    case TPointerMode::PageDownDragged:
    case TPointerMode::ButtonAction:
      DragHeldButton(dx, dy);
      break;
    default:
      break;
  }
}

void TButtonGesture::StartPageNumberDrag() {
  TObj* board = Actions->Board();
  if (!board) return;
  PageNumberDrag = PageNumberTarget = board->CurPage;
}

void TButtonGesture::DragHeldButton(double dx, double dy) {
  // The distance past 64 pixels, truncated and never below 0. For example, dx 100 and dy 0 give
  // 36, while dx 30 and dy 40 give 50 - 64, which becomes 0.
  const int n = std::max(0, static_cast<int>(std::trunc(std::sqrt(dx * dx + dy * dy) - 64)));
  // Dragging away from the undo or redo button scrubs through the history:
  // the distance beyond 64 pixels is the number of units from where the
  // drag began.
  const ToolButtonCode tool = Bar->CurrentTool();
  const bool undo = tool == ToolButtonCode::Undo, redo = tool == ToolButtonCode::Redo;
  const TPointerMode mode = Pressed->Mode();
  if (mode == TPointerMode::ButtonAction && (undo || redo)) {
    // Undo jumps backwards, so n 36 on undo calls DragJump(-36). At n 0 no jump is made.
    if (TUndoHistory* history = UndoHistory(); history && n > 0) history->DragJump(undo ? -n : n);
    return;
  }
  TObj* board = Actions->Board();
  // This needs StartPageNumberDrag to have recorded a start page.
  if (PageNumberDrag < 0 || !board) return;
  int target = PageNumberTarget;
  // Each 32 pixels is one page, clamped to the board's pages. For example, from page 5 with n 100,
  // page up targets 5 - 3 = 2, and page down targets min(last page, 8).
  if (mode == TPointerMode::PageUpDragged) target = std::max(0, PageNumberDrag - n / 32);
  if (mode == TPointerMode::PageDownDragged) target = std::min(board->PageCount() - 1, PageNumberDrag + n / 32);
  // The page-number button is repainted only when the target changes, since it shows
  // DraggedToPage.
  if (target != PageNumberTarget) {
    PageNumberTarget = target;
    Bar->RepaintButton(ToolButtonCode::PageNumber);
  }
}

// With no board, the target falls back to -1.
void TButtonGesture::CancelPageNumberDrag(TToolBar& bar, TBarActions& actions) {
  if (PageNumberDrag < 0) return;
  PageNumberDrag = -1;
  PageNumberTarget = actions.Board() ? actions.Board()->CurPage : -1;
  bar.RepaintButton(ToolButtonCode::PageNumber);
}

// ---- Release ----

void TButtonGesture::EndPageNumberDrag(TBarActions& actions) {
  TObj* board = actions.Board();
  // Reset on every release so a stale value cannot block the page buttons in ReleaseOnBar. This
  // step has to run before ReleaseOnBar.
  PageDragElsewhere = false;
  if (PageNumberDrag < 0 || !board) return;
  PageDragElsewhere = PageNumberTarget != board->CurPage;
  // The board moves only to a target inside its page range.
  if (PageDragElsewhere && PageNumberTarget >= 0 && PageNumberTarget < board->PageCount())
    board->SetPagePositionFrom(nullptr, PageNumberTarget, PageNumberTarget);
  PageNumberDrag = -1;
}

bool TButtonGesture::ReleaseCommandButton(const TPointD& release, const TPressRecord& press, TToolBar& bar,
                                          TBarActions& actions) {
  const ToolButtonCode code = bar.CurrentTool();
  // Codes from New upward are command buttons. While a quick button is pressed, the release is not
  // theirs.
  if (code < ToolButtonCode::New || actions.QuickButtonPressed()) return false;
  // A click posts the button's code number. A drag makes a button part at the release point.
  if (!press.MovedFar())
    Post(PostedCode(TCommandPoster::ToolButtonClicked), nullptr, CodeNumber(code));
  else
    bar.MakeButtonPart(code, release.x, release.y);
  // The command button never stays current: it shows up, and the previous tool returns.
  bar.SetDown(code, 0);
  bar.RestorePreviousTool();
  return true;
}

bool TButtonGesture::ReleaseOnBar(const TPenSample& given, const TPointD& release, TPressRecord& press, TToolBar& bar,
                                  TBarActions& actions) {
  if (bar.IsDown(ToolButtonCode::Dialog)) {
    if (!press.MovedFar()) Post(PostedCode(TCommandPoster::DialogButtonReleased));
    press.SetMode(TPointerMode::Handled);
  } else if (bar.IsDown(ToolButtonCode::Record)) {
    // A dragged button places a record part instead.
    if (!press.MovedFar())
      PressRecordButton(actions);
    else
      DropRecordPart(actions.Board(), BoardWindowMapping().Viewport(), release.x, release.y);
    press.SetMode(TPointerMode::Handled);
  }
  const TPointerMode mode = press.Mode();
  // These modes mean the press was not the bar's, so the release is left to the other steps.
  if (mode == TPointerMode::None || mode == TPointerMode::Magnifier || mode == TPointerMode::Scissors) return false;
  const bool key = given.Buttons == TPenSample::kFunctionKeyButtons;
  const ToolButtonCode code =
      key ? ToolButtonCodeFromNumber(static_cast<std::int32_t>(given.X)) : bar.ButtonAt(given.X, given.Y);
  // A function key's release counts only if its button has a slot on the bar.
  if (code == ToolButtonCode::None || (key && bar.FindSlot(code) < 0)) return false;
  // A page button takes the pages back from the automatic page show.
  if (code >= ToolButtonCode::PageUp && code <= ToolButtonCode::PageDown) WindowActions().EndAutoPageShow();
  // If the drag already moved the board to another page, the page-up release does not step back
  // again.
  if (code == ToolButtonCode::PageUp && !PageDragElsewhere &&
      (mode == TPointerMode::PageUpButton || mode == TPointerMode::PageUpDragged))
    StepPageBack(actions.Board());
  // With one-click tools the page-number button turns the page; otherwise it opens the page list.
  if (code == ToolButtonCode::PageNumber)
    Post(actions.OneClickTools() ? PostedCode(TCommandPoster::PageNumberButtonTurnsPage) : PostedCode(TCommandPoster::PageListButtonReleased));
  if (code == ToolButtonCode::PageDown && !PageDragElsewhere &&
      (mode == TPointerMode::PageDownButton || mode == TPointerMode::PageDownDragged))
    Post(PostedCode(TCommandPoster::PageDownButtonReleased));
  // Clear mode 2 clears the page only when the eraser was newly chosen, not when it was already
  // the previous tool.
  if (code == ToolButtonCode::Eraser && bar.PreviousTool() != ToolButtonCode::Eraser && actions.EraserClearMode() == 2)
    actions.ClearPageDrawingIfAny();
  // Reached by pressing the current eraser's button, with one-click tools or a function key, over
  // a restorable snapshot.
  if (mode == TPointerMode::OtherButton && EraserRestoreMarker) actions.RestoreSnapshot();
  return true;
}

void TButtonGesture::ShowCurrentToolPressed(const TPressRecord& press, TToolBar& bar) {
  const int count = bar.SlotCount();
  const ToolButtonCode tool = bar.CurrentTool();
  for (int i = 0; i < count; ++i) {
    const ToolButtonCode code = bar.SlotCode(i);
    // In a zoomed OtherButton press, the current tool's slot keeps its shown state.
    // KeepMagnifierOfZoomedPress may hand the tool back to the magnifier.
    if (code == tool && press.Mode() == TPointerMode::OtherButton && ZoomedPressMarker) continue;
    bar.ShowSlotDown(i, code == tool);
  }
}

void TButtonGesture::StepPageBack(TObj* board) {
  if (!board) return;
  // A running page animation is stopped, and the board goes to the page below the ceiling of its
  // position. For example, PagePos 2.4 goes to 2, and 0.3 goes to 0.
  if (board->AnimRunning) {
    board->AnimRunning = 0;
    board->SetPagePosition(std::max(0.0, std::ceil(board->PagePos) - 1));
  } else if (board->PagePos > 0) {
    board->SetPagePosition(std::max(0.0, std::ceil(board->PagePos) - 1));
  }
}

void TButtonGesture::PressRecordButton(TBarActions& actions) {
  // A negative record clock starts a recording. A waiting first take begins now. Otherwise the
  // recording is shown stopping and a stop command is posted.
  if (RecTakeHost().RecordClock() < 0) {
    RecTakeHost().StartRecording();
  } else if (CommToBLinkF && CommToBLinkF->IsRecordButtonWaiting()) {
    CommToBLinkF->BeginRecordingNow();
  } else {
    actions.ShowRecordStopping();
    Post(PostedCode(TCommandPoster::RecordButtonStops));
  }
}

void TButtonGesture::Release(const TPenSample& sample) {
  if (!Pressed) return;
  // The release point is where a dragged button becomes a part.
  if (Pressed->Mode() == TPointerMode::ButtonAction) {
    SecondClickOnTool({sample.X, sample.Y});
  } else if (Pressed->Mode() == TPointerMode::PageNumberDragged) {
    Bar->SetDown(ToolButtonCode::PageNumber, 0);
    if (!Pressed->MovedFar()) Post(PostedCode(TCommandPoster::PageListButtonReleased));
    // Dragged away it opens no page list, yet the board follows its peers'
    // pages again as when it is clicked.
    if (NetF) NetF->ResumeRemoteUpdates();
  }
}

void TButtonGesture::KeepMagnifierOfZoomedPress(const TPressRecord& press, TToolBar& bar) {
  const ToolButtonCode tool = bar.CurrentTool();
  // The tool a zoomed press chose is shown up again, and the magnifier, still held down, becomes
  // current.
  if (press.Mode() == TPointerMode::OtherButton && ZoomedPressMarker && tool >= ToolButtonCode::Scissors &&
      bar.IsDown(ToolButtonCode::Magnifier)) {
    bar.SetDown(tool, 0);
    bar.SetCurrentTool(ToolButtonCode::Magnifier);
  }
}

void TButtonGesture::SecondClickOnTool(const TPointD& release) {
  using enum ToolButtonCode;
  const ToolButtonCode pressed = PressedButtonCode;
  // These buttons are never turned into parts by a drag: they act on it instead.
  const bool fixedButton = pressed == Record || pressed == Dialog || pressed == Magnifier ||
                           (pressed >= PageUp && pressed <= PageDown) || pressed == Undo || pressed == Redo;
  const bool movedFar = Pressed->MovedFar();
  // A button dragged onto the board becomes a button part there, and opens
  // nothing.
  if (movedFar && !fixedButton) {
    Bar->MakeButtonPart(pressed, release.x, release.y);
    return;
  }
  if (pressed == Magnifier) {
    // On the magnifier, a drag toggles the grid, and a click zooms out only while the view is
    // zoomed.
    if (movedFar)
      Actions->ToggleGrid();
    else if (Actions->IsZoomed())
      Actions->ZoomOut();
    return;
  }
  const ToolButtonCode tool = Bar->CurrentTool();
  if (tool == Scissors || IsPenSlot(tool)) {
    Post(PostedCode(TCommandPoster::ToolClickedAgain));
  } else if (tool == Arrow) {
    Actions->HideQuickButtons();
    // The posted command is aimed at the selected part, or at the board when none is selected,
    // with argument 4.
    Post(PostedCode(TCommandPoster::ArrowClickedAgain), SelectedPart() ? SelectedPart() : Actions->Board(), 4);
  } else if (tool == Eraser) {
    const int clearMode = Actions->EraserClearMode();
    // In clear modes 1 and 2, the panel command is posted only when the page had no drawing to
    // clear.
    if ((clearMode == 1 || clearMode == 2) && Actions->ClearPageDrawingIfAny()) return;
    Post(PostedCode(TCommandPoster::ToolClickedAgain));
  }
}
