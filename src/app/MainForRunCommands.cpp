// The deferred command queue: commands posted by menus, dialogs, tools and
// statements wait here and run in the idle pass of the main loop, in the
// order they were posted.

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/Placement.h"
#include "board/RecordingToImage.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "media/camera/CaptureImageF.h"
#include "model/Obj.h"
#include "model/RunState.h"
#include "net/SendBoardHost.h"
#include "script/CommandHandlers.h"
#include "script/Prog.h"
#include "script/RunControl.h"
#include "script/RunServices.h"
#include "script/RunSelection.h"
#include "script/run/SimMain.h"
#include "ui/editors/ActionPageF.h"
#include "ui/editors/ChangeObjF.h"
#include "ui/editors/ColorEditDialogF.h"
#include "ui/editors/ConnectorEditF.h"
#include "ui/editors/EffectEditF.h"
#include "ui/editors/HintEditF.h"
#include "ui/editors/PartEditors.h"
#include "ui/editors/TextBkColorEditF.h"
#include "ui/editors/TextEditF.h"
#include "ui/panels/AnimEditF.h"
#include "ui/panels/DropObjPanel.h"
#include "ui/panels/OpenToolPanel.h"
#include "ui/panels/PageSelect.h"
#include "ui/panels/SendBoard.h"
#include "ui/panels/TmBtnConfigF.h"
#include "ui/panels/TmDialogF.h"
#include "ui/panels/TmExePanel3F.h"
#include "ui/panels/TmExePanel2F.h"
#include "ui/panels/TmNewF.h"

namespace {

// Codes that hold pointer and key input while they wait.
constexpr std::array<bool, 256> kBlockingCodes = [] {
  using C = TCommandCode;
  // The table is indexed by code number and starts all false; only the codes listed below are set.
  std::array<bool, 256> table{};
  for (C code : {C::ShowCommandDialog, C::InsertOrEditPart, C::ShowTextEditor, C::PageNumberHook, C::ShowColorDialog,
                 C::ShowAnimEditor, C::TogglePageList, C::Save, C::CloseWindow, C::DropAtPosition,
                 C::DropObjectFromPeer, C::EditEffect, C::EditTextBackground, C::LoadTextEditor,
                 C::ExitByAutoSaveMode, C::PrintBoard, C::OpenToolPanel, C::PasteFromClipboard, C::ShowSizeDialog,
                 C::SavePartInfoText, C::LoadPartInfoText, C::ShowEditPanel, C::OpenAndAddFiles,
                 C::RunButtonCommand, C::SaveMovie, C::MailBoard, C::ShowActionPage, C::ReplaceBoard})
    table[static_cast<std::size_t>(CodeNumber(code))] = true;
  // So do four codes without a name, which run as nothing.
  for (std::size_t code : {74, 75, 76, 77}) table[code] = true;
  return table;
}();

// Of the engine's options: switching a page's backdrop keeps the old page
// and adds one for the new backdrop.
constexpr std::uint16_t kBackdropAddsPage = 0x08;

// A code's number must stay below 256 to index the table.
bool IsBlockingCode(TCommandCode code) { return kBlockingCodes[static_cast<std::size_t>(CodeNumber(code))]; }

// Two values match on their part and number alone; a command's text plays no part.
bool SameValue(const TCommandValue& a, const TCommandValue& b) { return a.Part == b.Part && a.Number == b.Number; }

// The part takes the name (made unique); undo and sharing learn the old one.
void RenamePart(TObj& part, const std::string& name) {
  // The old name is kept first because Rename replaces it.
  const std::string old = part.Name;
  const TObjRef alive = &part;
  // Undo and sharing hear nothing when the rename fails, when the part is gone afterwards, or when
  // the name comes out the same.
  if (part.Rename(name, false) != 0 || !alive || part.Name == old) return;
  if (CommToBLinkF) CommToBLinkF->NotifyPartRename(old, &part, nullptr);
}

}  // namespace

// Input is held only when a blocking code arrives at an empty queue; a blocking code posted behind
// others leaves the hold as it is. The returned item lets a caller fill in more fields, as
// PostCommandText does with the text.
TEventData& TMainForRunF::PostCommand(TCommandValue data, TCommandValue argument, TCommandCode code) {
  if (CommandQueue.empty() && IsBlockingCode(code)) InputBlocked = true;
  TEventData& item = CommandQueue.emplace_back();
  item.Code = code;
  item.Data = std::move(data);
  item.Argument = std::move(argument);
  WorkPending = true;
  return item;
}

TEventData& TMainForRunF::PostCommandText(TCommandValue data, TCommandValue argument, const std::string& text,
                                          TCommandCode code) {
  TEventData& item = PostCommand(std::move(data), std::move(argument), code);
  item.Text = text;
  return item;
}

// An item counts when its code, its data part and number, and its argument part all match; the
// argument number and the text are not compared.
int TMainForRunF::CountQueuedCommands(TCommandValue data, TObj* part, TCommandCode code) const {
  return static_cast<int>(std::count_if(CommandQueue.begin(), CommandQueue.end(), [&](const TEventData& item) {
    return item.Code == code && SameValue(item.Data, data) && item.Argument.Part == part;
  }));
}

// The message-pump guard, the progress restore count and the busy depth go to zero. Buttons,
// shift, a pending double click and the axis lock are forgotten, so a failure in the middle of a
// gesture leaves no stuck state.
void TMainForRunF::ResetInputState() {
  ResetMessagePumpGuard();
  ResetProgressRestoreCount();
  Busy.SetDepth(0);
  ExecutingCommands = false;
  ButtonsDown = 0;
  SavedShift = 0;
  PendingDoubleClick = false;
  AxisLockState = AxisLockMode = 0;
  AxisLockStart = {};
}

// While the run is not live, nothing runs and nothing is repainted.
void TMainForRunF::RunPending() {
  if (RunLive()) ProcessPending();
}

// Any one of these holds the pass: a busy guard, an engine paint in progress, the simulation's
// main loop, or a guarded message pump.
bool TMainForRunF::PassHeld() const {
  return Busy.Depth() > 0 || (TmExeDM && TmExeDM->PaintNesting != 0) || (SimMainF && SimMainF->InMainLoop) ||
         MessagePumpGuardCount() > 0;
}

bool TMainForRunF::TickHeldBack() const {
  return ProgressRestoreCount() != 0 || (RunControl().IsOfflineStepping());
}

// With no shown board, or with a close under way, the pass does nothing and no work is marked
// pending.
void TMainForRunF::ProcessPending() {
  if (!ShownBoard || Closing) return;
  // A held pass marks work pending, so the next tick tries again rather than losing the commands.
  if (PassHeld()) {
    WorkPending = true;
    return;
  }
  // Repainting happens only in a pass that has no commands to run.
  if (CommandQueue.empty()) {
    RunRepaintPass();
    // The list board's tile pictures fill in while nothing else waits.
    if (ListBoardMode) UpdateThumbnailCache();
    return;
  }
  ExecutingCommands = true;
  // Commands posted while these run wait for the next pass.
  const std::size_t count = CommandQueue.size();
  try {
    for (std::size_t i = 0; i < count && !CommandQueue.empty(); ++i) {
      // The item is taken off the queue before it runs, so a command that throws is not run again.
      TEventData item = std::move(CommandQueue.front());
      CommandQueue.pop_front();
      ExecuteCommand(item);
    }
  } catch (...) {
    // The failed command is gone; the rest stay queued for the next pass.
    ResetInputState();
  }
  // The hold on input ends after any pass that ran commands. WorkPending is set so the next pass
  // repaints, or runs what was left or newly posted.
  InputBlocked = false;
  WorkPending = true;
  ExecutingCommands = false;
}

void TMainForRunF::ExecuteCommand(TEventData& item) {
  // Codes without a handler return here.
  if (!CommandHasHandler(item.Code)) return;
  // inBoard accepts only parts inside the shown board's root, so a command on a part that has left
  // it does nothing. The root itself is admitted explicitly wherever a case allows it.
  TObj* board = ShownBoard ? ShownBoard->Root : nullptr;
  const auto inBoard = [board](TObj* part) { return board && part && board->Contains(part); };
  TObj* argumentPart = item.Argument.Part.Get();
  TObj* dataPart = item.Data.Part.Get();
  using C = TCommandCode;
  switch (item.Code) {
    // With a part, the save is done only if the part is still in the board. Without a part, a
    // save-overwrite target together with a nonzero number asks the run to stop instead.
    case C::Save:
      if (argumentPart) {
        if (inBoard(argumentPart)) SaveAs(item.Data.Number, argumentPart);
      } else if (!SaveOverwrite().empty() && item.Data.Number != 0) {
        RunControl().RequestStop();
      }
      break;
    case C::DropObjectFromPeer:
      DropObjectFromPeer();
      break;
    case C::EndDragOut:
      DragOutEnd();
      // A borderless window also closes the other forms once the drag out ends.
      if (View && View->Borderless()) CloseOtherForms();
      break;
    case C::DragPartOut:
      if (inBoard(argumentPart) || argumentPart == board) DragPartOut(argumentPart);
      break;
    case C::ShowToolButtons:
      if (TmExeDM) {
        TmExeDM->ShowToolButtons(true, false);
        TmExeDM->UpdateToolCursor(false, SelectedPart());
      }
      break;
    case C::CutClosedStroke:
    case C::CutOpenStroke:
      if (!TmExeDM) break;
      // The engine is checked again after the cut before the quick buttons pop up at the last
      // pointer point.
      if (item.Code == C::CutClosedStroke)
        TmExeDM->CutClosedStroke(item.Argument.Number);
      else
        TmExeDM->CutOpenStroke(item.Argument.Number);
      // The next step is offered for what the cut selected.
      if (TmExeDM && SelectedPart()) TmExeDM->PopUpQuickButtons(SelectedPart(), LastPoint.x, LastPoint.y);
      break;
    case C::NextPage:
      if (TmExeDM) TmExeDM->NextPage();
      break;
    case C::SetPageBackdrop:
      // Option bit 0x08 decides whether a new page is added for the backdrop or the current one is
      // switched.
      SetPageBackdrop(item.Argument.Number, TmExeDM && (TmExeDM->OptionFlags & kBackdropAddsPage));
      break;
    case C::ReplaceBoard:
      // The loose board posted is handed over with the command.
      if (argumentPart && !argumentPart->Parent && argumentPart != BoardRoot.get()) {
        std::unique_ptr<TObj> received(argumentPart);
        const bool fromPeer = item.Data.Number == kBoardFromPeer;
        // A board that could not be kept is not replaced by one nobody here
        // asked for.
        if (fromPeer && !KeepBoardBeforePeerReplace()) {
          PrintPartMessage(nullptr, "ボードを保存できなかったため、受信したボードを受け取りませんでした。");
          break;
        }
        ReplaceBoard(std::move(received), false);
        if (fromPeer) {
          // Its container is a scratch file, no file of the user's: a save
          // asks for a name.
          DocumentPath.clear();
          UpdateCaption();
          BoardFromPeer = true;
        }
      }
      break;
    case C::AddNamedTextPart:
      AddNamedTextPart(argumentPart, item.Text);
      break;
    case C::RunButtonText:
      if (inBoard(argumentPart) || argumentPart == board) RunPartMessage(argumentPart, item.Text);
      break;
    case C::ShowDialogQuickButtons:
      // The dialog's quick buttons appear at the bottom centre of the board area: with an 800 ×
      // 600 area, that is (400, 600).
      if (TmExeDM) TmExeDM->ShowQuickButtons(TQuickKind::Dialog, Viewport.ClientW / 2.0, Viewport.ClientH);
      break;
    case C::ShowEditPanel: {
      // The new-board panel, with the sizes of the monitors.
      std::vector<TBoardSize> monitors;
      if (View)
        for (const TMonitor& m : View->Monitors()) monitors.push_back({m.Bounds.Width(), m.Bounds.Height()});
      ShowNewBoardPanel(monitors);
      break;
    }
    case C::BeginAutoPageShow:
      BeginAutoPageShow();
      break;
    case C::ShowCommandDialog:
      if (TmExeDM) ShowCommandDialog(*TmExeDM);
      // A window set to stay on top is raised again after the dialog.
      if (StayOnTop) KeepOnTop();
      break;
    case C::InsertOrEditPart: {
      if (TmExeDM) TmExeDM->HideQuickButtons();
      // With no data part, the shown root is used. Numbers 0 to 3 are insert kinds. From 5 upward,
      // an edit-panel choice is Number − 5, so 5 gives 0 and 7 gives 2; 4 gives −1.
      TObj* part = dataPart ? dataPart : board;
      if (inBoard(part)) {
        if (item.Argument.Number < 4)
          AskInsertObject(part, item.Argument.Number);
        else if (TmExeDM)
          RunEditPanel(*TmExeDM, part, item.Argument.Number - 5);
      }
      // The panel's choice is cleared even when the part was no longer in the board.
      TmExePanel3F().ClearChoice();
      break;
    }
    case C::DrawToFront:
    case C::DrawToBack:
    case C::PlaceChildren: {
      if (!inBoard(dataPart) || !inBoard(argumentPart)) break;
      // The three codes map one-to-one to placements.
      const TPlacement code = item.Code == C::DrawToFront  ? TPlacement::DrawFrontAndDelete
                              : item.Code == C::DrawToBack ? TPlacement::DrawIntoParentAndDelete
                                                           : TPlacement::PlaceChildren;
      InsertObjects(dataPart, argumentPart, PlacementNumber(code), CursorInClient());
      // After children are placed, the dialog's quick buttons are shown again at the same anchor.
      if (item.Code == C::PlaceChildren && TmExeDM && TmExeDM->QuickButtons.Kind == TQuickKind::Dialog) {
        const auto at = TmExeDM->QuickButtons.Anchor;
        TmExeDM->HideQuickButtons();
        TmExeDM->ShowQuickButtons(TQuickKind::Dialog, at.x, at.y);
      }
      break;
    }
    case C::InsertAtDropPoint:
      // The dropped part may be in the board or loose, with no parent. The target must be in the
      // board.
      if (dataPart && inBoard(argumentPart) && (inBoard(dataPart) || !dataPart->Parent))
        InsertObjects(dataPart, argumentPart, PlacementNumber(TPlacement::AddChild), DropPoint);
      break;
    case C::ReplacePart:
      // The selected part is replaced by the argument part, at the cursor.
      if (SelectedPart() && inBoard(argumentPart))
        InsertObjects(argumentPart, SelectedPart(), PlacementNumber(TPlacement::ReplacePart),
                      CursorInClient());
      break;
    case C::AddHidingPage:
      if (SelectedPart())
        InsertObjects(SelectedPart(), nullptr, PlacementNumber(TPlacement::AddHidingPage), CursorInClient());
      break;
    case C::ReplacePageImage:
    case C::AddPage: {
      if (!SelectedPart()) break;
      const TPlacement code = item.Code == C::AddPage ? TPlacement::AddAsClickPage : TPlacement::ReplaceImage;
      if (inBoard(argumentPart)) {
        InsertObjects(argumentPart, SelectedPart(), PlacementNumber(code), CursorInClient());
      } else {
        // A plain picture part stands in for what is not on the board.
        std::unique_ptr<TObj> picture = std::make_unique<TObj>(nullptr, "Image", kKindImage, 0);
        InsertObjects(picture.get(), SelectedPart(), PlacementNumber(code), CursorInClient());
      }
      break;
    }
    case C::ShowTextEditor:
      if (TmExeDM) ShowTextEditor(*TmExeDM);
      break;
    case C::CopyToClipboard:
      CopyToClipboard(MenuItemFromNumber(item.Argument.Number));
      break;
    case C::PasteFromClipboard:
      // A nonzero number means the paste came from the menu.
      PasteFromClipboard(item.Argument.Number != 0);
      break;
    case C::LoadTextEditor:
      ApplyTextEditorChange(item.Data.Number);
      break;
    case C::EditTextBackground:
      if (inBoard(argumentPart)) ShowTextBackgroundEditor(argumentPart);
      break;
    case C::EditEffect:
      if (inBoard(argumentPart)) ShowEffectEditor(argumentPart);
      break;
    case C::ApplyTextAndClose:
      if (TextEditFExists()) TextEditF().CommitAndClose();
      break;
    case C::ApplyTextSelectAndClose:
      if (TextEditFExists()) TextEditF().CommitAndCalculate();
      break;
    case C::ColorDialogHook:
    case C::ShowColorDialog:
      if (TmExeDM) ShowColorDialog(*TmExeDM);
      break;
    case C::TogglePageList:
      PageSelectF().Toggle();
      break;
    case C::ShowAnimEditor:
      if (TmExeDM) ShowAnimEditor(*TmExeDM);
      break;
    case C::DeleteSelectedPageTimes:
      AnimEditF().DeleteSelectedPages();
      break;
    case C::PopupMenu:
      PopupBoardMenu(argumentPart);
      break;
    case C::ListBoardSettings:
      RunListSettingsCommand();
      break;
    case C::OpenAndAddFiles:
      OpenFilesToAdd();
      break;
    case C::DropAtPosition:
      // Only the page-list number selects the page list; any other number drops on the main
      // window.
      DropAtPosition(item.Data.Number == static_cast<std::int32_t>(TDropWindow::PageList) ? TDropWindow::PageList
                                                                                         : TDropWindow::Main,
                     false);
      break;
    case C::ShowHelp:
      ShowHelp();
      break;
    case C::ApplyMenuChange:
      if (inBoard(dataPart) && TmExeDM) TmExeDM->ApplyMenuChange(MenuItemFromNumber(item.Argument.Number), dataPart);
      break;
    case C::ShowSizeDialog:
      if (inBoard(dataPart) && TmExeDM) ShowSizeDialog(*TmExeDM, dataPart);
      break;
    case C::ShowActionPage:
      if (TmExeDM) ShowActionPage(*TmExeDM);
      break;
    case C::ApplyMagnification:
      if (TmExeDM) TmExeDM->ApplyMagnification(MenuItemFromNumber(item.Argument.Number));
      break;
    case C::ShowPartEditor:
      if (TmExeDM) ShowPartEditor(*TmExeDM, argumentPart);
      break;
    case C::EditConnector:
      if (inBoard(argumentPart)) EditConnector(argumentPart);
      break;
    case C::EditTextPart:
      if (TmExeDM) TmExeDM->EditTextPart(item.Data.Number);
      break;
    case C::CarryPartToNextPage:
      if (TmExeDM) TmExeDM->CarryPartToNextPage(dataPart, argumentPart);
      break;
    case C::CloseWindow:
      // Setting Closing first makes every later pass return at once. Commands already taken into
      // this pass still run.
      Closing = true;
      Close();
      break;
    case C::RenamePart:
      if (inBoard(argumentPart)) RenamePart(*argumentPart, item.Text);
      break;
    case C::ExitByAutoSaveMode:
      ExitByAutoSaveMode();
      break;
    case C::PrintBoard:
      PrintBoard();
      break;
    case C::SetWindowMode:
      SetWindowMode(item.Argument.Number);
      break;
    case C::ExeToImage:
      if (inBoard(argumentPart)) TurnRecordingIntoImagePart(argumentPart);
      break;
    case C::SplitPartsAlongLine:
      if (TmExeDM) TmExeDM->SplitPartsAlongLine();
      if (TmExeDM && TmExeDM->FrontImage) TmExeDM->InvalidateBoardRect(TmExeDM->FrontImage->Bounds);
      break;
    case C::StopRecording:
      SelectPart(nullptr);
      StopRecording();
      break;
    case C::DeleteFromPage:
      // Only the given page of the part is deleted, and only while the part is in the board.
      if (inBoard(dataPart)) dataPart->DeleteFromPage(item.Argument.Number, nullptr);
      break;
    case C::TurnPageBySwipe:
      if (TmExeDM) TmExeDM->TurnPageBySwipe(item.Argument.Number != 0);
      break;
    case C::DeleteShownPage:
      // The selected part loses the page it is showing.
      if (SelectedPart()) SelectedPart()->DeletePage(SelectedPart()->CurPage, nullptr);
      break;
    case C::RecordPartHook:
    case C::RecompileAround:
      // The order is the part, then its parent, then the parent's children (the part itself among
      // them, with false), then the part's own children. Each child is skipped if compiling
      // removed it.
      if (inBoard(argumentPart) && ProgF) {
        TObj* parent = argumentPart->Parent;
        ProgF->CompilePart(argumentPart, true);
        if (parent) {
          ProgF->CompilePart(parent, true);
          // Compiling may change the lists; walk copies of them.
          const std::vector<TObj*> siblings = parent->Children;
          for (TObj* child : siblings)
            if (parent->Contains(child)) ProgF->CompilePart(child, false);
        }
        const std::vector<TObj*> children = argumentPart->Children;
        for (TObj* child : children)
          if (argumentPart->Contains(child)) ProgF->CompilePart(child, false);
      }
      // The build's messages and the values it left show at once.
      if (HintEditF().Visible) HintEditF().RefreshPartInfo();
      break;
    case C::SavePartInfoText:
      HintEditF().SaveToFileMItemClick(true);
      break;
    case C::LoadPartInfoText:
      HintEditF().LoadFromFileMItemClick(true);
      break;
    case C::ReselectPart:
      if (inBoard(dataPart)) {
        SelectPart(dataPart);
        // The point comes packed as y x 65536 + x.
        const std::int32_t packed = item.Argument.Number;
        // −1 means the last pointer point. Otherwise 196618 = 3 × 65536 + 10 gives x = 10 and y =
        // 3.
        const double x = packed == -1 ? LastPoint.x : packed % 65536;
        const double y = packed == -1 ? LastPoint.y : packed / 65536;
        // The quick buttons show only if the selection actually took the part.
        if (TmExeDM && SelectedPart() == dataPart) TmExeDM->PopUpQuickButtons(dataPart, x, y);
      }
      break;
    case C::OpenToolPanel:
      if (TmExeDM) OpenToolPanel(*TmExeDM);
      break;
    case C::RunButtonCommand: {
      // Undo and redo go straight to the change hub; the others through the
      // button runner.
      const ToolButtonCode button = ToolButtonCodeFromNumber(item.Argument.Number);
      // The number decides which route a button command takes.
      if (button == ToolButtonCode::Undo) {
        if (CommToBLinkF) CommToBLinkF->RequestUndo();
      } else if (button == ToolButtonCode::Redo) {
        if (CommToBLinkF) CommToBLinkF->RequestRedo();
      } else {
        TmBtnConfigF().RunButtonCommand(button);
      }
      break;
    }
    case C::MailBoard:
      // For a see-through page with no backdrop pictures of its own, the page picture is composed
      // first, so the mail carries what the window shows.
      if (RunActive && SeeThrough.On() && !PageHasBackdropPictures(-1, false)) ComposePageImage(-1, BoardRoot.get());
      if (TmExeDM && board) {
        TSendRequest request;
        request.Engine = TmExeDM;
        request.Board = board;
        request.DocumentPath = DocumentPath;
        // The mail goes through a folder under the user's data folder.
        request.MailFolder = DataFolder + "/メール送信用";
        request.Stamp = LocalMailStamp();
        SendBoard(request);
      }
      break;
    case C::RunQueuedButtonCommand:
      TmBtnConfigF().RunQueuedButtonCommand(item.Text);
      break;
    case C::StartBoardCamera:
      // The board camera belongs to the instance's camera client.
      if (CaptureImageF && TmExeDM && ShownBoard)
        BoardCameraPart = CaptureImageF->StartBoardCamera(TmExeDM->CameraDefaults, ShownBoard->Width, ShownBoard->Height);
      break;
    // The codes without a handler do not come here.
    default:
      break;
  }
}
