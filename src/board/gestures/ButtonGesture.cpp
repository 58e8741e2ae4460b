// The tool-button bar's gesture: the press on a button, the held button
// dragged away, and the release over the bar.
#include "board/gestures/ButtonGesture.h"

#include <algorithm>
#include <cmath>

#include "board/ButtonLayoutHost.h"
#include "board/EngineHost.h"
#include "board/NewParts.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "journal/RecTakeHost.h"
#include "journal/UndoHistory.h"
#include "model/Obj.h"
#include "script/CommandPosters.h"
#include "script/RunSelection.h"

namespace {


void Post(TCommandCode code, TCommandValue data = nullptr, TCommandValue argument = nullptr) {
  EngineCommandQueue().PostCommand(std::move(data), std::move(argument), code);
}

// A button let go off the bar becomes a button part where it was let go;
// let go on the bar, it stays a button.
void MakeButtonPart(TTmExeDM& e, ToolButtonCode code) {
  if (e.ToolButtonAt(static_cast<std::int32_t>(e.ReleasePoint.x), static_cast<std::int32_t>(e.ReleasePoint.y)) !=
      ToolButtonCode::None)
    return;
  const int slot = e.FindButtonSlot(code);
  const TImg* face = slot >= 0 ? e.ButtonFaces[static_cast<std::size_t>(2 * slot)].get() : nullptr;
  ButtonLayoutHost().MakeButtonPart(code, e.ReleasePoint.x, e.ReleasePoint.y, face);
}

}  // namespace

// ---- Press ----

void TButtonGesture::Press(const TPenSample& sample) {
  TTmExeDM& e = Engine;
  int slot = -1;
  if (sample.Buttons == TPenSample::kFunctionKeyButtons) {
    slot = e.FindButtonSlot(ToolButtonCodeFromNumber(static_cast<std::int32_t>(sample.X)));
  } else {
    const ToolButtonCode code = e.ToolButtonAt(sample.X, sample.Y);
    if (code != ToolButtonCode::None) slot = e.FindButtonSlot(code);
  }
  if (slot < 0) return;
  const ToolButtonCode code = e.SlotCode(slot);
  PressedButtonCode = code;
  if (code == ToolButtonCode::Record) {
    e.SetButtonDown(code, 1);
    e.PointerMode = TPointerMode::RecordButton;
  } else if (code == ToolButtonCode::Dialog) {
    e.SetButtonDown(code, 1);
    e.PointerMode = TPointerMode::DialogButton;
  } else if (code >= ToolButtonCode::PageUp && code <= ToolButtonCode::PageDown) {
    e.SetButtonDown(code, 1);
    e.PointerMode = PageButtonMode(code);
  } else if (code == ToolButtonCode::Undo || code == ToolButtonCode::Redo) {
    if (code == ToolButtonCode::Undo ? e.UndoAvailable : e.RedoAvailable) {
      e.SetButtonDown(code, 1);
      e.SetCurrentTool(code);
      e.PointerMode = TPointerMode::OtherButton;
    } else {
      e.PointerMode = TPointerMode::Handled;
    }
  } else if (code == e.CurrentTool) {
    if (IsPenSlot(code) && e.PressSelection) SelectPart(nullptr);
    e.Figure.Discard();
    e.PointerMode =
        (e.OptionFlags & 0x20) || e.FunctionKeyPress ? TPointerMode::OtherButton : TPointerMode::ButtonAction;
    e.SetButtonDown(code, 0);
    if (code == ToolButtonCode::Eraser && (e.SnapshotValid & 1)) EraserRestoreMarker = true;
    if (code >= ToolButtonCode::Scissors && e.IsZoomed()) ZoomedPressMarker = true;
  } else {
    e.SetButtonDown(e.CurrentTool, 0);
    if (code == ToolButtonCode::Eraser && e.EraserClearMode == 2) {
      e.ClearPageDrawingIfAny();
    } else {
      e.SetCurrentTool(code);
      e.SetButtonDown(code, 1);
    }
    e.PointerMode = TPointerMode::OtherButton;
  }
  e.InvalidateToolButton(code);
  e.InvalidateToolButton(e.CurrentTool);
}

// ---- Move ----

void TButtonGesture::Move(const TPenSample& sample) {
  TTmExeDM& e = Engine;
  const double dx = sample.X - e.PressPoint.x, dy = sample.Y - e.PressPoint.y;
  switch (e.PointerMode) {
    case TPointerMode::PageUpButton:
    case TPointerMode::PageNumberButton:
    case TPointerMode::PageDownButton:
    case TPointerMode::OtherButton:
      if (e.MovedFar) {
        e.PointerMode = DraggedMode(e.PointerMode);
        if (e.PointerMode == TPointerMode::PageUpDragged || e.PointerMode == TPointerMode::PageDownDragged)
          StartPageNumberDrag();
        DragHeldButton(dx, dy);
        if (e.PointerMode == TPointerMode::ButtonAction)
          e.SetButtonDown(e.CurrentTool, 1);
        else
          e.SetButtonDown(DraggedPageButton(e.PointerMode), 0);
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
  if (!Engine.BoardPart) return;
  PageNumberDrag = PageNumberTarget = Engine.BoardPart->CurPage;
}

void TButtonGesture::DragHeldButton(double dx, double dy) {
  TTmExeDM& e = Engine;
  const int n = std::max(0, static_cast<int>(std::trunc(std::sqrt(dx * dx + dy * dy) - 64)));
  // Dragging away from the undo or redo button scrubs through the history:
  // the distance beyond 64 pixels is the number of units from where the
  // drag began.
  const bool undo = e.CurrentTool == ToolButtonCode::Undo, redo = e.CurrentTool == ToolButtonCode::Redo;
  if (e.PointerMode == TPointerMode::ButtonAction && (undo || redo)) {
    if (TUndoHistory* history = UndoHistory(); history && n > 0) history->DragJump(undo ? -n : n);
    return;
  }
  if (PageNumberDrag < 0 || !e.BoardPart) return;
  int target = PageNumberTarget;
  if (e.PointerMode == TPointerMode::PageUpDragged) target = std::max(0, PageNumberDrag - n / 32);
  if (e.PointerMode == TPointerMode::PageDownDragged)
    target = std::min(e.BoardPart->PageCount() - 1, PageNumberDrag + n / 32);
  if (target != PageNumberTarget) {
    PageNumberTarget = target;
    e.InvalidateToolButton(ToolButtonCode::PageNumber);
  }
}

void TButtonGesture::CancelPageNumberDrag() {
  if (PageNumberDrag < 0) return;
  PageNumberDrag = -1;
  PageNumberTarget = Engine.BoardPart ? Engine.BoardPart->CurPage : -1;
  Engine.InvalidateToolButton(ToolButtonCode::PageNumber);
}

// ---- Release ----

void TButtonGesture::EndPageNumberDrag() {
  TObj* board = Engine.BoardPart;
  PageDragElsewhere = false;
  if (PageNumberDrag < 0 || !board) return;
  PageDragElsewhere = PageNumberTarget != board->CurPage;
  if (PageDragElsewhere && PageNumberTarget >= 0 && PageNumberTarget < board->PageCount())
    board->SetPagePositionFrom(nullptr, PageNumberTarget, PageNumberTarget);
  PageNumberDrag = -1;
}

bool TButtonGesture::ReleaseCommandButton() {
  TTmExeDM& e = Engine;
  if (e.CurrentTool < ToolButtonCode::New || e.QuickButtons.PressedIndex >= 0) return false;
  const ToolButtonCode code = e.CurrentTool;
  if (!e.MovedFar)
    Post(PostedCode(TCommandPoster::ToolButtonClicked), nullptr, CodeNumber(code));
  else
    MakeButtonPart(e, code);
  e.SetButtonDown(code, 0);
  e.CurrentTool = e.PreviousTool;
  e.SetButtonDown(e.CurrentTool, 1);
  e.PressState = 0;
  e.PointerMode = TPointerMode::None;
  return true;
}

bool TButtonGesture::ReleaseOnBar(const TPenSample& given) {
  TTmExeDM& e = Engine;
  if (e.IsButtonDown(ToolButtonCode::Dialog)) {
    if (!e.MovedFar) Post(PostedCode(TCommandPoster::DialogButtonReleased));
    e.PointerMode = TPointerMode::Handled;
  } else if (e.IsButtonDown(ToolButtonCode::Record)) {
    // A dragged button places a record part instead.
    if (!e.MovedFar)
      PressRecordButton();
    else
      DropRecordPart(e.BoardPart, BoardWindowMapping().Viewport(), e.ReleasePoint.x, e.ReleasePoint.y);
    e.PointerMode = TPointerMode::Handled;
  }
  const TPointerMode mode = e.PointerMode;
  if (mode == TPointerMode::None || mode == TPointerMode::Magnifier || mode == TPointerMode::Scissors) return false;
  const bool key = given.Buttons == TPenSample::kFunctionKeyButtons;
  const ToolButtonCode code =
      key ? ToolButtonCodeFromNumber(static_cast<std::int32_t>(given.X)) : e.ToolButtonAt(given.X, given.Y);
  if (code == ToolButtonCode::None || (key && e.FindButtonSlot(code) < 0)) return false;
  // A page button takes the pages back from the automatic page show.
  if (code >= ToolButtonCode::PageUp && code <= ToolButtonCode::PageDown) WindowActions().EndAutoPageShow();
  if (code == ToolButtonCode::PageUp && !PageDragElsewhere &&
      (mode == TPointerMode::PageUpButton || mode == TPointerMode::PageUpDragged))
    StepPageBack();
  if (code == ToolButtonCode::PageNumber)
    Post((e.OptionFlags & 0x20) ? PostedCode(TCommandPoster::PageNumberButtonTurnsPage) : PostedCode(TCommandPoster::PageListButtonReleased));
  if (code == ToolButtonCode::PageDown && !PageDragElsewhere &&
      (mode == TPointerMode::PageDownButton || mode == TPointerMode::PageDownDragged))
    Post(PostedCode(TCommandPoster::PageDownButtonReleased));
  if (code == ToolButtonCode::Eraser && e.PreviousTool != ToolButtonCode::Eraser && e.EraserClearMode == 2)
    e.ClearPageDrawingIfAny();
  if (mode == TPointerMode::OtherButton && EraserRestoreMarker) e.RestoreDrawSnapshot();
  return true;
}

void TButtonGesture::ShowCurrentToolPressed() {
  TTmExeDM& e = Engine;
  const int count = std::clamp(e.ButtonCount, 0, kMaxToolButtons);
  for (int i = 0; i < count; ++i) {
    const ToolButtonCode code = e.SlotCode(i);
    if (code == e.CurrentTool && e.PointerMode == TPointerMode::OtherButton && ZoomedPressMarker) continue;
    const std::int32_t down = code == e.CurrentTool ? 1 : 0;
    const auto slot = static_cast<std::size_t>(i);
    if (e.ButtonDown[slot] != down) {
      e.ButtonDown[slot] = down;
      e.InvalidateBoardRect(e.ButtonRects[slot]);
      e.InvalidateBoardRect(e.ButtonRectsAlt[slot]);
    }
  }
}

// The board goes one page back (a secondary click on the page-down button,
// the page-up button).
void TButtonGesture::StepPageBack() {
  TObj* board = Engine.BoardPart;
  if (!board) return;
  if (board->AnimRunning) {
    board->AnimRunning = 0;
    board->SetPagePosition(std::max(0.0, std::ceil(board->PagePos) - 1));
  } else if (board->PagePos > 0) {
    board->SetPagePosition(std::max(0.0, std::ceil(board->PagePos) - 1));
  }
}

void TButtonGesture::PressRecordButton() {
  if (RecTakeHost().RecordClock() < 0) {
    RecTakeHost().StartRecording();
  } else if (CommToBLinkF && CommToBLinkF->IsRecordButtonWaiting()) {
    CommToBLinkF->BeginRecordingNow();
  } else {
    Engine.UpdateRecordButton(-2, true);
    Post(PostedCode(TCommandPoster::RecordButtonStops));
  }
}

void TButtonGesture::Release(const TPenSample&) {
  TTmExeDM& e = Engine;
  if (e.PointerMode == TPointerMode::ButtonAction) {
    SecondClickOnTool();
  } else if (e.PointerMode == TPointerMode::PageNumberDragged) {
    e.SetButtonDown(ToolButtonCode::PageNumber, 0);
    if (!e.MovedFar) Post(PostedCode(TCommandPoster::PageListButtonReleased));
  }
}

void TButtonGesture::KeepMagnifierOfZoomedPress() {
  TTmExeDM& e = Engine;
  if (e.PointerMode == TPointerMode::OtherButton && ZoomedPressMarker && e.CurrentTool >= ToolButtonCode::Scissors &&
      e.IsButtonDown(ToolButtonCode::Magnifier)) {
    e.SetButtonDown(e.CurrentTool, 0);
    e.SetCurrentTool(ToolButtonCode::Magnifier);
  }
}

void TButtonGesture::SecondClickOnTool() {
  using enum ToolButtonCode;
  TTmExeDM& e = Engine;
  const ToolButtonCode pressed = PressedButtonCode;
  const bool fixedButton = pressed == Record || pressed == Dialog || pressed == Magnifier ||
                           (pressed >= PageUp && pressed <= PageDown) || pressed == Undo || pressed == Redo;
  // A button dragged onto the board becomes a button part there, and opens
  // nothing.
  if (e.MovedFar && !fixedButton) {
    MakeButtonPart(e, pressed);
    return;
  }
  if (pressed == Magnifier) {
    if (e.MovedFar) {
      e.GridOn = e.GridOn ? 0 : 1;
      e.WriteBoardConfig();
      e.UpdateGrid();
      if (e.BoardPart) e.BoardPart->SetChangeFlags(e.BoardPart->ChangeFlags | kChangedAll);
    } else if (e.IsZoomed()) {
      const TRect old = e.ViewRect;
      e.ViewRect = e.FrontImage->Bounds;
      if (CommToBLinkF) CommToBLinkF->NotifyZoomChange(e.ViewRect, e.BoardWidth, e.BoardHeight, e.BoardPart, old);
      e.InvalidateBoardRect(e.FrontImage->Bounds);
    }
    return;
  }
  const ToolButtonCode tool = e.CurrentTool;
  if (tool == Scissors || IsPenSlot(tool)) {
    Post(PostedCode(TCommandPoster::ToolClickedAgain));
  } else if (tool == Arrow) {
    e.HideQuickButtons();
    Post(PostedCode(TCommandPoster::ArrowClickedAgain), SelectedPart() ? SelectedPart() : e.BoardPart, 4);
  } else if (tool == Eraser) {
    if ((e.EraserClearMode == 1 || e.EraserClearMode == 2) && e.ClearPageDrawingIfAny()) return;
    Post(PostedCode(TCommandPoster::ToolClickedAgain));
  }
}
