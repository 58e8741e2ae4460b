// The pointer release on the board: bar buttons, page buttons, the gesture's
// ending, and the clean-up of the press state.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "journal/RecTakeHost.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/PointerState.h"
#include "script/RunControl.h"
#include "script/RunPointer.h"
#include "script/RunSelection.h"

namespace {

bool BoardEdited() { return WindowState().EditorMode() && EditToolsOn; }

void Post(TCommandCode code, TCommandValue data = nullptr, TCommandValue argument = nullptr) {
  EngineCommandQueue().PostCommand(std::move(data), std::move(argument), code);
}

}  // namespace

void TTmExeDM::PressRecordButton() {
  if (RecTakeHost().RecordClock() < 0) {
    RecTakeHost().StartRecording();
  } else if (CommToBLinkF && CommToBLinkF->IsRecordButtonWaiting()) {
    CommToBLinkF->BeginRecordingNow();
  } else {
    UpdateRecordButton(-2, true);
    Post(TCommandCode::StopRecording);
  }
}

ToolButtonCode TTmExeDM::ToolButtonAt(double x, double y) const {
  // The selected part lies over the bar where it covers it.
  if (!ToolButtonsVisible || IsOnSelectedPart(x, y, 0)) return ToolButtonCode::None;
  auto inside = [x, y](const TRect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  const int count = std::clamp(ButtonCount, 0, kMaxToolButtons);
  for (int i = 0; i < count; ++i)
    if (inside(ButtonRects[static_cast<std::size_t>(i)]) || inside(ButtonRectsAlt[static_cast<std::size_t>(i)]))
      return SlotCode(i);
  return ToolButtonCode::None;
}

// The board goes one page back (a secondary click on the page-down button,
// the page-up button).
void TTmExeDM::StepPageBack() {
  if (!BoardPart) return;
  if (BoardPart->AnimRunning) {
    BoardPart->AnimRunning = 0;
    BoardPart->SetPagePosition(std::max(0.0, std::ceil(BoardPart->PagePos) - 1));
  } else if (BoardPart->PagePos > 0) {
    BoardPart->SetPagePosition(std::max(0.0, std::ceil(BoardPart->PagePos) - 1));
  }
}

// The part a secondary click selects: with the arrow the part the pointer
// rests on as the parts see it, else (and with other tools) the part the
// arrow would take there.
TObj* TTmExeDM::PartUnderAsArrow(double x, double y) {
  TObj* shown = BoardPresenter().ShownBoard();
  if (!shown) return nullptr;
  if (CurrentTool == ToolButtonCode::Arrow) {
    TObj* hovered = RunPointer().ActivePointer()->HoveredPart.Get();
    if (hovered && hovered != shown && shown->Contains(hovered)) return hovered;
  }
  const ToolButtonCode tool = CurrentTool;
  CurrentTool = ToolButtonCode::Arrow;
  THitZone zone = THitZone::None;
  TObj* found = PartHitTest().HitTestParts(x + BoardWindowMapping().BoardOriginX(),
                                           y + BoardWindowMapping().BoardOriginY(), zone);
  CurrentTool = tool;
  return found;
}

bool TTmExeDM::PointerUp(const TPenSample& given, TObj* part) {
  double x = given.X, y = given.Y;
  const int flags = given.Buttons;
  if (!BoardEdited() || !FrontImage || !SanePointerPosition(x, y)) return false;
  TObj* selected = SelectedPart();
  if (CurrentTool == ToolButtonCode::Scissors && selected && QuickButtons.Kind != TQuickKind::None &&
      QuickButtons.PressedIndex >= 0)
    PressState = 1;

  const auto now = static_cast<int>(given.Time);
  if (PressState == 1) Stroke.RunInkTail(x, y, given.Time);

  ReleasePoint = {x, y};
  UpdateGrid();
  // A function key names the button it released by its code.
  std::optional<ToolButtonCode> requestedCode;
  if (flags == 256) {
    requestedCode = ToolButtonCodeFromNumber(static_cast<std::int32_t>(x));
    x = LastPointerPos.x;
    y = LastPointerPos.y;
    ReleasePoint = {x, y};
  }
  if (!FrontImage) {
    PointerMode = TPointerMode::None;
    return false;
  }

  // A page-number drag ends on its target page.
  bool pageDragElsewhere = false;
  if (PageNumberDrag >= 0 && BoardPart) {
    pageDragElsewhere = PageNumberTarget != BoardPart->CurPage;
    if (pageDragElsewhere && PageNumberTarget >= 0 && PageNumberTarget < BoardPart->PageCount())
      BoardPart->SetPagePositionFrom(nullptr, PageNumberTarget, PageNumberTarget);
    PageNumberDrag = -1;
  }

  if (TObj* copy = CarriedCopy.Get()) {
    Post(TCommandCode::JoinCarriedConnectors, copy, CarriedSource.Get());
    CarriedCopy = CarriedSource = TObjRef();
    CarriedOnPages = false;
  }
  if (PointerMode == TPointerMode::DropSelection) SelectPart(nullptr);

  // A bar command button is current only while it is held.
  if (CurrentTool >= ToolButtonCode::New && QuickButtons.PressedIndex < 0) {
    const ToolButtonCode code = CurrentTool;
    if (!MovedFar) Post(TCommandCode::RunButtonCommand, nullptr, CodeNumber(code));
    SetButtonDown(code, 0);
    CurrentTool = PreviousTool;
    SetButtonDown(CurrentTool, 1);
    PressState = 0;
    PointerMode = TPointerMode::None;
    return true;
  }

  const TPenSample sample = given.At(x, y);
  bool result = PointerMove(sample.Holding(PressState), part);
  if (ReportDrawingDirtyRect()) DirtyStamp = RunControl().GetStepCount();

  if (PressState == 0) {
    PointerMode = TPointerMode::None;
    return result;
  }

  ClosedQuickKind = TQuickKind::None;
  if (PressState == 1 && QuickButtons.Kind != TQuickKind::None) {
    if (QuickButtons.PressedIndex < 0) {
      ClosedQuickKind = QuickButtons.Kind;
      HideQuickButtons();
    } else {
      // A figure being drawn point by point ends with the button's action.
      DiscardFigureInProgress();
      ReleaseQuickButton();
      result = true;
      PressState = 0;
      PointerMode = TPointerMode::None;
    }
  }

  if (FigureInProgress) {
    bool endRelease = false;
    FinishFigure(x, y, now, endRelease);
    if (endRelease) return EndPress(true);
  }

  // Tool strokes into the brush plane leave at least a small closed loop.
  const double pdx = x - PressPoint.x, pdy = y - PressPoint.y;
  const auto d2 = static_cast<std::int64_t>(pdx * pdx + pdy * pdy);
  if (!BrushTarget.empty() && (CurrentTool != ToolButtonCode::Scissors || d2 < 2304)) {
    static constexpr int kLoop[6][2] = {{0, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (const auto& o : kLoop) PointerMove(sample.At(PressPoint.x + o[0], PressPoint.y + o[1]).Holding(PressState), part);
  }

  if (PressState == 2 && (PointerMode == TPointerMode::None || PointerMode == TPointerMode::PartDrag)) {
    if (ToolButtonAt(x, y) == ToolButtonCode::PageDown) {
      StepPageBack();
      return EndPress(true);
    }
    if (!FigureInProgress && !(OptionFlags & 0x10)) {
      const bool hadSelection = selected != nullptr;
      TObj* target = PartUnderAsArrow(x, y);
      if (target) SelectPart(target);
      if (hadSelection || !target) Post(TCommandCode::PopupMenu);
      if (!SelectedPart()) ShowQuickButtons(TQuickKind::Page, x, y);
      return EndPress(true);
    }
    if (OptionFlags & 0x10) {
      const ToolButtonCode tool = CurrentTool;
      if ((tool == ToolButtonCode::Eraser && selected) || tool == ToolButtonCode::Magnifier ||
          tool == ToolButtonCode::Scissors || tool == ToolButtonCode::Arrow) {
        Post(TCommandCode::PopupMenu);
        return EndPress(true);
      }
    }
  }

  if (IsButtonDown(ToolButtonCode::Dialog)) {
    if (!MovedFar) Post(TCommandCode::ShowCommandDialog);
    PointerMode = TPointerMode::Handled;
  } else if (IsButtonDown(ToolButtonCode::Record)) {
    // A dragged button places a record part instead.
    if (!MovedFar) PressRecordButton();
    PointerMode = TPointerMode::Handled;
  }

  if (PointerMode != TPointerMode::None && PointerMode != TPointerMode::Magnifier &&
      PointerMode != TPointerMode::Scissors) {
    const ToolButtonCode code = requestedCode ? *requestedCode : ToolButtonAt(x, y);
    if (code != ToolButtonCode::None && (!requestedCode || FindButtonSlot(code) >= 0)) {
      if (code == ToolButtonCode::PageUp && !pageDragElsewhere &&
          (PointerMode == TPointerMode::PageUpButton || PointerMode == TPointerMode::PageUpDragged))
        StepPageBack();
      if (code == ToolButtonCode::PageNumber)
        Post((OptionFlags & 0x20) ? TCommandCode::NextPage : TCommandCode::TogglePageList);
      if (code == ToolButtonCode::PageDown && !pageDragElsewhere &&
          (PointerMode == TPointerMode::PageDownButton || PointerMode == TPointerMode::PageDownDragged))
        Post(TCommandCode::NextPage);
      if (code == ToolButtonCode::Eraser && PreviousTool != ToolButtonCode::Eraser && EraserClearMode == 2)
        ClearPageDrawingIfAny();
      if (PointerMode == TPointerMode::OtherButton && EraserRestoreMarker) RestoreDrawSnapshot();
      result = true;
    }
  }

  PressState = 0;
  const int count = std::clamp(ButtonCount, 0, kMaxToolButtons);
  for (int i = 0; i < count; ++i) {
    const ToolButtonCode code = SlotCode(i);
    if (code == CurrentTool && PointerMode == TPointerMode::OtherButton && ZoomedPressMarker) continue;
    const std::int32_t down = code == CurrentTool ? 1 : 0;
    if (ButtonDown[static_cast<std::size_t>(i)] != down) {
      ButtonDown[static_cast<std::size_t>(i)] = down;
      InvalidateBoardRect(ButtonRects[static_cast<std::size_t>(i)]);
      InvalidateBoardRect(ButtonRectsAlt[static_cast<std::size_t>(i)]);
    }
  }

  if (Swipe.GivenBack()) result = true;
  Swipe.Release(sample);

  switch (PointerMode) {
    case TPointerMode::Eraser:
    case TPointerMode::Pen0:
    case TPointerMode::Pen1:
    case TPointerMode::Pen2:
    case TPointerMode::Pen3:
    case TPointerMode::Pen4:
      Stroke.Release(sample);
      break;
    case TPointerMode::Magnifier:
      FinishMagnifier(x, y);
      break;
    case TPointerMode::Scissors:
      if (CurrentTool == ToolButtonCode::Scissors && !BrushTarget.empty())
        FinishScissors(x, y);
      else if (CurrentPenKind() == TPenKind::Bucket)
        FinishBucket(x, y, now);
      break;
    case TPointerMode::ButtonAction:
      SecondClickOnTool();
      break;
    case TPointerMode::PageNumberDragged:
      SetButtonDown(ToolButtonCode::PageNumber, 0);
      if (!MovedFar) Post(TCommandCode::TogglePageList);
      break;
    default:
      break;
  }
  if (PointerMode == TPointerMode::OtherButton && ZoomedPressMarker && CurrentTool >= ToolButtonCode::Scissors &&
      IsButtonDown(ToolButtonCode::Magnifier)) {
    SetButtonDown(CurrentTool, 0);
    SetCurrentTool(ToolButtonCode::Magnifier);
  }
  return EndPress(result);
}

// A second click on the current tool's button opens its panel or clears.
void TTmExeDM::SecondClickOnTool() {
  using enum ToolButtonCode;
  const ToolButtonCode pressed = PressedButtonCode;
  const bool fixedButton = pressed == Record || pressed == Dialog || pressed == Magnifier ||
                           (pressed >= PageUp && pressed <= PageDown) || pressed == Undo || pressed == Redo;
  // A button dragged onto the board becomes a button part there, and opens
  // nothing.
  if (MovedFar && !fixedButton) return;
  if (pressed == Magnifier) {
    if (MovedFar) {
      GridOn = GridOn ? 0 : 1;
      WriteBoardConfig();
      UpdateGrid();
      if (BoardPart) BoardPart->SetChangeFlags(BoardPart->ChangeFlags | kChangedAll);
    } else if (IsZoomed()) {
      const TRect old = ViewRect;
      ViewRect = FrontImage->Bounds;
      if (CommToBLinkF) CommToBLinkF->NotifyZoomChange(ViewRect, BoardWidth, BoardHeight, BoardPart, old);
      InvalidateBoardRect(FrontImage->Bounds);
    }
    return;
  }
  const ToolButtonCode tool = CurrentTool;
  if (tool == Scissors || IsPenSlot(tool)) {
    Post(TCommandCode::OpenToolPanel);
  } else if (tool == Arrow) {
    HideQuickButtons();
    Post(TCommandCode::InsertOrEditPart, SelectedPart() ? SelectedPart() : BoardPart, 4);
  } else if (tool == Eraser) {
    if ((EraserClearMode == 1 || EraserClearMode == 2) && ClearPageDrawingIfAny()) return;
    Post(TCommandCode::OpenToolPanel);
  }
}

// Clean-up of every release: the changed-pixel flags of the stroke are
// cleared, the per-press state ends.
bool TTmExeDM::EndPress(bool result) {
  PressState = 0;
  // The stroke's rectangle is in window pixels: the snapshot and the changed
  // plane are in drawing-plane pixels, and the brush reaches beyond the
  // centre line.
  TRect plane = WindowRectToPlane(StrokeBounds);
  if (!plane.IsEmpty()) {
    const std::int32_t grow = std::max(Stroke.BrushBox, 0) + 1;
    plane = IntersectRects({plane.left - grow, plane.top - grow, plane.right + grow, plane.bottom + grow},
                           {0, 0, DrawWidth, DrawHeight});
    SnapshotDirtyRect = UniteRects(SnapshotDirtyRect, plane);
    if (DrawBuffer)
      for (std::int32_t y = plane.top; y < plane.bottom; ++y)
        std::memset(DrawBuffer + ChangedPlaneOffset + static_cast<std::int64_t>(y) * DrawWidth + plane.left, 0,
                    static_cast<std::size_t>(plane.Width()));
  }
  StrokeBounds = {};
  EraserRestoreMarker = ZoomedPressMarker = false;
  PointerMode = TPointerMode::None;
  // What the tool drew into its own plane is shown over the board.
  if (!BrushTarget.empty() && FrontImage) InvalidateBoardRect(FrontImage->Bounds);
  BrushTarget.clear();
  Stroke.StrokeMask.clear();
  return result;
}
