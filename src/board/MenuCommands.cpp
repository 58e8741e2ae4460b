// What the items of the board menu do: most post a command so that the work
// runs outside the menu; page items, tool items, toggles and zoom act at once.
#include <cmath>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "platform/VirtualKeys.h"
#include "script/PartAnimation.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"
#include "script/run/SimMain.h"

namespace {

using M = TMenuItemId;

// Takes the code first so that items without a payload pass only it; data and argument are moved
// through to the queue, which takes them in the other order.
void Post(TCommandCode code, TCommandValue data = nullptr, TCommandValue argument = nullptr) {
  EngineCommandQueue().PostCommand(std::move(data), std::move(argument), code);
}

// The function key each tool item presses and releases.
int ToolItemKey(TMenuItemId id) {
  // Only the tool cases of MenuItemClick call this, so the 0 of other items never reaches the key
  // handlers.
  switch (id) {
    case M::EraseClick: return kVkF8;
    case M::Pen0Click: return kVkF9;
    case M::Pen1Click: return kVkF10;
    case M::Pen2Click: return kVkF11;
    case M::ZoomClick: return kVkF4;
    case M::RecClick: return kVkF5;
    case M::CutterClick: return kVkF6;
    case M::ArrowClick: return kVkF7;
    default: return 0;
  }
}

// The hint level the hint item switches on.
constexpr int kHintsShown = 5;

}  // namespace

// Disabled items do nothing. The menu's target part and the selected part are read once here; page
// items act on the target, while info, calculation and connector items use the selection.
void TTmExeDM::MenuItemClick(const TMenuItem& item) {
  if (!item.Enabled) return;
  TWindowActions& host = WindowActions();
  TObj* target = MenuTargetPart();
  TObj* selected = SelectedPart();
  switch (item.Id) {
    case M::ZeroPage:
      if (target) target->SetPagePositionFrom(nullptr, -1, 0);
      break;
    case M::PrvPage:
      if (target) PartAnimation().StepPartPage(target, -1, nullptr);
      break;
    case M::NextPage: NextPageMItemClick(); break;
    case M::Page: PageMenuItemClick(item.Tag); break;
    case M::EraseClick:
    case M::Pen0Click:
    case M::Pen1Click:
    case M::Pen2Click:
    case M::ZoomClick:
    case M::RecClick:
    case M::CutterClick:
    case M::ArrowClick: {
      // A full press and release of the tool's button, as its key gives.
      const int key = ToolItemKey(item.Id);
      HandleShortcutKey(key, 0, 0, nullptr);
      HandleFunctionKey(key, 0, 0, nullptr);
      break;
    }
    case M::TmDialog: Post(TCommandCode::ShowCommandDialog); break;
    case M::PageDialog: PageDialogMItemClick(); break;
    case M::TextEdit: Post(TCommandCode::ShowPartEditor); break;
    case M::Cut:
    // Cut and Copy post the same command and differ only in the item number passed as its
    // argument.
    case M::Copy: Post(TCommandCode::CopyToClipboard, nullptr, MenuItemNumber(item.Id)); break;
    case M::Paste: Post(TCommandCode::PasteFromClipboard, nullptr, 1); break;
    case M::ObjInfo: host.TogglePartInfoWindow(selected); break;
    case M::Anim: Post(TCommandCode::ShowAnimEditor); break;
    case M::Grid: GridMItemClick(); break;
    case M::SimPause:
      RunControl().TogglePause();
      break;
    case M::ToolBtn: ToggleToolButtons(); break;
    case M::HintWin: HintWinMItemClick(); break;
    case M::Help: host.ShowHelp(); break;
    case M::Zoom100:
    case M::ZoomIn:
    case M::ZoomOut: ZoomMItemClick(item.Id); break;
    case M::FullScreen: host.FullScreenMItemClick(); break;
    case M::Save: Post(TCommandCode::Save); break;
    case M::Print: host.PrintMItemClick(); break;
    case M::Undo:
      if (CommToBLinkF) CommToBLinkF->RequestUndo();
      break;
    case M::Redo:
      if (CommToBLinkF) CommToBLinkF->RequestRedo();
      break;
    case M::ClearDrawData: ClearDrawing(TClearAction::Drawing); break;
    case M::ColorEdit: Post(TCommandCode::ShowColorDialog); break;
    case M::ObjCalcOrRun:
      if (SimMainF) SimMainF->MakeCalculationFromText(selected);
      break;
    // With nothing selected, the connector editor opens on the board part.
    case M::ConnectorEdit: Post(TCommandCode::EditConnector, nullptr, selected ? selected : BoardPart); break;
    case M::FindObj: host.ToggleFindWindow(true); break;
    default:
      // The layer, opacity, rotation and scale items.
      if (item.Children.empty() && item.Id != M::Separator && item.Id != M::None) ChangeMItemClick(item.Id);
      break;
  }
}

// Nothing is changed at click time: the part and the item number are posted, and the change runs
// later from the command queue.
void TTmExeDM::ChangeMItemClick(TMenuItemId item) {
  TObj* part = MenuTargetPart();
  if (!part) return;
  if (item == M::ResizeUsedRect)
    Post(TCommandCode::ShowSizeDialog, part);
  else
    Post(TCommandCode::ApplyMenuChange, part, MenuItemNumber(item));
}

void TTmExeDM::PageMenuItemClick(int page) {
  TObj* part = MenuTargetPart();
  // Page numbers outside 0 .. PageCount() - 1 are ignored.
  if (part && page >= 0 && page < part->PageCount()) part->SetPagePositionFrom(nullptr, -1, page);
}

void TTmExeDM::NextPageMItemClick() {
  TObj* part = MenuTargetPart();
  if (!part || part->PageCount() == 0) return;
  // Before the last page the part steps forward one page through the part animation.
  if (part->PagePos < part->PageCount() - 1) {
    PartAnimation().StepPartPage(part, 1, nullptr);
    return;
  }
  // On the last page, only editor mode goes further: the board part gets a posted NextPage
  // command, and any other part gets a new page inserted at once, followed by an undo step mark.
  if (!WindowState().EditorMode()) return;
  if (part == BoardPart) {
    Post(TCommandCode::NextPage);
    return;
  }
  InsertPage(part, true, true, false);
  if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
}

void TTmExeDM::PageDialogMItemClick() {
  // The board's running animation is stopped first; the ref checks that the board still exists
  // after the stop before it settles on its current page.
  if (BoardPart && BoardPart->AnimRunning) {
    TObjRef board = BoardPart;
    PartAnimation().StopPartAnimation(BoardPart, nullptr);
    if (board) BoardPart->SetPagePosition(BoardPart->CurPage);
  }
  Post(TCommandCode::TogglePageList);
}

void TTmExeDM::ZoomMItemClick(TMenuItemId item) {
  if (item == M::Zoom100)
    ZoomToWholeBoard();
  else if (item == M::ZoomIn || item == M::ZoomOut)
    ZoomStep(item == M::ZoomIn, PointerSeen.PointerX, PointerSeen.PointerY, true);
}

void TTmExeDM::GridMItemClick() {
  // Written to the board config before the grid is redrawn, so the saved value matches what is
  // shown.
  GridOn = GridOn ? 0 : 1;
  WriteBoardConfig();
  UpdateGrid();
}

void TTmExeDM::ToggleToolButtons() {
  const bool show = !ToolBarShown.ToolButtonsVisible;
  ShowToolButtons(show, true);
  UpdateToolCursor(true, SelectedPart());
  // The active time is stamped only when the buttons are shown, not when they are hidden.
  if (show) ToolBarShown.ToolButtonsActiveTime = MillisecondsOfDay();
}

void TTmExeDM::HintWinMItemClick() {
  TWindowSettings& host = WindowSettings();
  // Any nonzero hint level turns hints off; zero turns them on at kHintsShown.
  host.SetHintLevel(host.HintLevel() != 0 ? 0 : kHintsShown);
}
