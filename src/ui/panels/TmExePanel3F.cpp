/*
 * Runs the part and board edit panel and carries out the action it leaves in Choice. RunEditPanel
 * selects the target, runs the queued commands, shows the panel modally, and then does one of two
 * things: it queues an editor command for EditPart or MediaPart, or it passes Choice to
 * CarryOutEditAction. RunPresetEditAction skips the panel, and PresetEditAction maps tool buttons
 * to action codes for it. TObjRef handles are checked again after each step that can run other
 * commands, since those may delete the part or replace the board. After an action, the part it
 * produced is selected if it can be dragged; otherwise a selection that has left the board is
 * dropped.
 */
#include "ui/panels/TmExePanel3F.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "board/BoardMenu.h"
#include "board/EngineHost.h"
#include "board/ModalQueue.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "script/CommandPosters.h"
#include "script/PartAnimation.h"
#include "script/PartVisibility.h"
#include "script/RunSelection.h"
#include "ui/editors/ColorEditDialogF.h"
#include "ui/panels/AnimEditF.h"
#include "ui/panels/EditAction.h"
#include "ui/panels/OpenToolPanel.h"

namespace {

// The one panel of the process, made on the first call to TmExePanel3F() and reused by every later
// call.
std::unique_ptr<TTmExePanel3F> Instance;

// Placement codes the actions insert with.
constexpr int kPlaceDrawFront = 102;
constexpr int kPlaceDrawIntoParent = 103;
constexpr int kPlaceDrawChildrenToFront = 107;
constexpr int kPlaceFlatten = 108;
constexpr int kPlacePageToPart = 110;
constexpr int kPlaceChildren = 111;
// The low four bits of MouseFlags hold the drag mode. Zero there means the part cannot be dragged,
// and kDragMove is the mode that Movable and a duplicate of a fixed part get.
constexpr int kDragFixed = 0;
// The save command's kind for a part saved as a board file; the paste
// command's flag of a paste asked for from a menu.
constexpr int kSaveAsPart = 1;
constexpr int kPasteAsFromMenu = 1;
constexpr int kDragMove = 4;
// A duplicate lands this far right and down of its part (board units).
constexpr double kDuplicateOffset = 8;

// Parts of the board's current page, or the part alone.
std::vector<TObjRef> PartsActedOn(TObj* board, TObj* target) {
  // With the board as target this is each child in the current page's state list, which is empty
  // when the page has no list. Any other target gives just itself. Callers test every entry before
  // use.
  std::vector<TObjRef> parts;
  if (target != board) {
    parts.emplace_back(target);
  } else if (TStateList* list = board->StatesOf(board->CurPage)) {
    for (auto& state : *list) parts.emplace_back(state->Child);
  }
  return parts;
}

TObj* Duplicate(TObj* target) {
  // The copy goes under the same parent. c is tested before each later step because those calls
  // can delete the copy; then the remaining steps are skipped and null is returned. Example: a
  // part at (100, 50) gives a copy at (108, 42).
  TObj* copy = TObj::CreateCopy(target->Parent, target, true, -1);
  if (!copy) return nullptr;
  TObjRef c = copy;
  copy->RunFlags |= kRunShown;
  copy->DisconnectAll(nullptr);
  if (c) target->SetChangeFlags(target->ChangeFlags | kChangedAll);
  // y points up: the copy sits right of and below its part.
  if (c) copy->SetX(target->X + kDuplicateOffset);
  if (c) copy->SetY(target->Y - kDuplicateOffset);
  if (c && (copy->MouseFlags & 0x0F) == kDragFixed) copy->SetMouseDragMode(kDragMove, nullptr);
  if (c) {
    // The copy's own tree has its visibility reset and its animation set to its current page
    // before it is shown.
    PartVisibility().ResetPartTree(copy);
    PartAnimation().ChangePartPage(copy, copy->CurPage);
    PartVisibility().ShowPart(copy);
  }
  if (c && CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, copy, -1, nullptr);
  return c.Get();
}

// Places the part on the page after its parent's current one (nextOnly), or on every page of the
// parent. The journal hears of the parent-child change before and after.
void ShowOnPages(TTmExeDM& engine, TObj* target, bool nextOnly) {
  TObj* parent = target->Parent;
  TObjRef self = target, parentRef = parent;
  if (CommToBLinkF) CommToBLinkF->BeforeParentChildChange(target, nullptr);
  if (!self || !parentRef) return;
  if (nextOnly) {
    // Changed drawing on the board is written back before a page can be inserted.
    if (engine.DrawingChanged && parent == engine.BoardPart) {
      engine.Window().WriteDrawingBack();
    }
    // Example: a parent with 3 pages showing page 2 (0-based) gives n = 3, so a page is inserted
    // and the part takes its placement on the new page 3.
    const int n = parent->CurPage + 1;
    if (n >= parent->PageCount()) engine.InsertPage(parent, false, false, false);
    // At the page limit no page was added: nothing to show the part on.
    if (!self || !parentRef || n >= parent->PageCount()) return;
    TakePlacement(StateOnParentPage(target, n), target);
    if (CommToBLinkF) CommToBLinkF->AfterParentChildChange(target, nullptr);
    if (parentRef) parent->SetPagePositionFrom(nullptr, -1, n);
    return;
  }
  // The loop stops early if the part or its parent disappears during a placement.
  for (int i = 0; i < parent->PageCount() && self && parentRef; ++i)
    TakePlacement(StateOnParentPage(target, i), target);
  if (self && CommToBLinkF) CommToBLinkF->AfterParentChildChange(target, nullptr);
  if (parentRef) parent->SetChangeFlags(parent->ChangeFlags | kChangedAll);
}

// Carries out an action of the panel on the target (the board or one of its
// parts).
void CarryOutEditAction(TTmExeDM& engine, TObj* board, TObj* target, int choice) {
  // boardRef lets the ending tell whether the board still exists. result gathers the part an
  // action produced, if any.
  TObjRef targetRef = target, boardRef = board;
  TObjRef result;
  // Each insertion first clears the selection and the transparency options; the part InsertObjects
  // returns becomes result.
  const auto insert = [&](TObj* source, TObj* into, int placement) {
    SelectPart(nullptr);
    WindowActions().ClearTransparencyOptions();
    result = WindowActions().InsertObjects(source, into, placement);
  };
  using A = TEditAction;
  TObj* parent = target->Parent;
  switch (static_cast<A>(choice)) {
    case A::DeletePage: engine.DeleteCurrentPage(); break;
    case A::DrawPartsToFront: insert(board, board, kPlaceDrawChildrenToFront); break;
    case A::DrawPartsToBackground:
    // Both choices flatten the target into itself.
    case A::ConvertToImage: insert(target, target, kPlaceFlatten); break;
    case A::CopyPage: engine.InsertPage(board, true, true, false); break;
    case A::NewPage: engine.InsertPage(board, false, true, false); break;
    case A::PageToPart: insert(board, board, kPlacePageToPart); break;
    case A::DeletePart:
      // The part leaves only the page its parent currently shows (PagePos).
      if (parent) target->DeleteFromPage(static_cast<int>(parent->PagePos), nullptr);
      break;
    case A::DrawToFrontAndDelete: insert(target, target->Root, kPlaceDrawFront); break;
    case A::DrawToParentAndDelete:
      // A part without a parent is flattened into itself instead.
      if (parent)
        insert(target, parent, kPlaceDrawIntoParent);
      else
        insert(target, target, kPlaceFlatten);
      break;
    case A::Duplicate:
      if (parent) result = Duplicate(target);
      break;
    case A::PlaceChildren:
      if (target != board && parent) insert(target, parent, kPlaceChildren);
      break;
    case A::ShowOnNextPage:
      if (parent) {
        ShowOnPages(engine, target, true);
        result = targetRef;
      }
      break;
    case A::DeleteFromAllPages:
      if (target != board && CommToBLinkF) CommToBLinkF->BeforeParentChildChange(target, nullptr);
      // Page -1 takes the part off every page of its parent.
      if (target != board && targetRef) target->DeleteFromPage(-1, nullptr);
      break;
    case A::ShowOnAllPages:
      if (target != board && parent) ShowOnPages(engine, target, false);
      break;
    case A::Movable:
    case A::Fixed:
      // On the board, the drag mode is set on each part of the current page.
      for (TObjRef& p : PartsActedOn(board, target))
        if (p) p->SetMouseDragMode(choice == static_cast<int>(A::Movable) ? kDragMove : kDragFixed, nullptr);
      break;
    case A::ApplyScale:
      for (TObjRef& p : PartsActedOn(board, target)) {
        // The journal is told of the scale change before the transform is baked into each part.
        if (p && CommToBLinkF) CommToBLinkF->NotifyTextChange(p.Get(), TChangeCode::SendApplyMag, "1", nullptr, -1, "");
        if (p) p->BakeTransform(true, nullptr);
      }
      break;
    case A::InputOn:
    case A::InputOff:
      for (TObjRef& p : PartsActedOn(board, target))
        if (p) WindowActions().ApplyEditPanelAction(p.Get(), choice);
      break;
    // The windows open on the selected part, which the target is.
    case A::EditColours: ShowColorDialog(engine); break;
    case A::PartInformation:
      // An open information window is toggled off first, so the second toggle opens it afresh for
      // this target.
      if (WindowActions().PartInfoVisible()) WindowActions().TogglePartInfoWindow(target);
      if (targetRef) WindowActions().TogglePartInfoWindow(target);
      break;
    case A::Animation: ShowAnimEditor(engine); break;
    case A::SavePart:
      // Saving as a part file is queued, and does not happen in the run-time program.
      if (!WindowState().RunTimeExe()) EngineCommandQueue().PostCommand(kSaveAsPart, target, PostedCode(TCommandPoster::EditPanelSaveAs));
      break;
    case A::FindParts: WindowActions().ToggleFindWindow(true); break;
    case A::EditConnectors: EngineCommandQueue().PostCommand(nullptr, target, PostedCode(TCommandPoster::EditPanelConnectors)); break;
    case A::CopyToClipboard:
      EngineCommandQueue().PostCommand(nullptr, MenuItemNumber(TMenuItemId::Copy), PostedCode(TCommandPoster::EditPanelCopy));
      break;
    case A::PasteFromClipboard:
      EngineCommandQueue().PostCommand(nullptr, kPasteAsFromMenu, PostedCode(TCommandPoster::EditPanelPaste));
      break;
    default: break;
  }
  // A produced part is selected unless its drag mode is fixed. Otherwise a selection that the
  // board no longer contains, as after a deletion, is cleared.
  if (result && (result->MouseFlags & 0x0F) != kDragFixed) {
    SelectPart(result.Get());
  } else if (SelectedPart() && boardRef && !board->Contains(SelectedPart())) {
    SelectPart(nullptr);
  }
  BoardPresenter().SetPartsChanged();
}

}  // namespace

// Only the finishing panel (Mode 8) has a fixed list: ten codes 0 to 9 and -1 for the cancel that
// does not save. Every other mode answers an empty list.
std::vector<TPanelButton> TTmExePanel3F::Buttons() const {
  if (Mode == 8) {
    // The picture-only buttons of the finishing panel carry symbols.
    return {{1, "動画"},   {2, "保存"},     {3, "GIF"},      {0, "▶"},      {4, "残す"},
            {5, "自動"},   {6, "ｸﾘｯｸ"},     {7, "⟳ ‖"},      {8, "繰返し"}, {9, "⟳ ‖ ×"},
            {-1, "ｷｬﾝｾﾙ(保存しない)"}};
  }
  return {};
}

TTmExePanel3F& TmExePanel3F() {
  if (!Instance) Instance = std::make_unique<TTmExePanel3F>();
  return *Instance;
}

// The target is the part, or else the board, and the board itself is never left selected.
void RunEditPanel(TTmExeDM& engine, TObj* part, int focus) {
  TObj* board = engine.BoardPart;
  // While the pen panel's choice is open the two would take the same
  // pointer: the edit panel does not come.
  if (!board || ToolPanelVisible()) return;
  TTmExePanel3F& panel = TmExePanel3F();
  TObj* target = part ? part : board;
  TObjRef targetRef = target, boardRef = board;
  SelectPart(target == board ? nullptr : target);
  RunQueuedCommandsFromModal();
  // The commands that ran may have taken the part or the board away.
  if (!targetRef || !boardRef || engine.BoardPart != board) return;
  // ClearChoice sets Mode to 0, so Mode 6 is set after it, together with the target, the focus
  // value and the pointer position at show.
  panel.ClearChoice();
  panel.Mode = 6;
  panel.TargetPart = target;
  panel.SubMode = focus;
  panel.CursorAtShow = CurrentDesktop().CursorPos();
  panel.ShowModal();
  // A target deleted while the panel was open ends the run with no action.
  if (!targetRef) return;
  // The current drawing is saved before any queued command or action changes the board.
  engine.SaveCurrentDrawData();
  // The editor button takes priority over any choice: EditPart, or else MediaPart, is queued for
  // its editor and Choice is not read.
  if (TObj* edit = panel.EditPart ? panel.EditPart.Get() : panel.MediaPart.Get()) {
    EngineCommandQueue().PostCommand(nullptr, edit, PostedCode(TCommandPoster::EditPanelEditPart));
    return;
  }
  const int choice = panel.Choice;
  // Choice goes back to -1 so that the shared panel does not carry this action into a later read.
  panel.Choice = -1;
  if (boardRef && engine.BoardPart == board) CarryOutEditAction(engine, board, target, choice);
}

// No panel is shown. The target is the selected part if the board contains it, else the board, and
// the same queue run and liveness checks as in RunEditPanel come before the action.
void RunPresetEditAction(TTmExeDM& engine, int action) {
  TObj* board = engine.BoardPart;
  if (!board) return;
  TObj* selected = SelectedPart();
  TObj* target = selected && board->Contains(selected) ? selected : board;
  TObjRef targetRef = target, boardRef = board;
  RunQueuedCommandsFromModal();
  if (!targetRef || !boardRef || engine.BoardPart != board) return;
  engine.SaveCurrentDrawData();
  if (targetRef) CarryOutEditAction(engine, board, target, action);
}

// Only these tool buttons map to actions. Draw and DrawToBack share one action, and Delete depends
// on whether a part is selected.
std::optional<int> PresetEditAction(ToolButtonCode button, bool partSelected) {
  using A = TEditAction;
  using B = ToolButtonCode;
  const auto action = [](A a) { return std::optional<int>(static_cast<int>(a)); };
  switch (button) {
    case B::Delete: return action(partSelected ? A::DeletePart : A::DeletePage);
    case B::DrawToFront: return action(A::DrawToFrontAndDelete);
    case B::DrawToBack:
    case B::Draw: return action(A::DrawToParentAndDelete);
    case B::Copy: return action(A::Duplicate);
    case B::Put: return action(A::PlaceChildren);
    case B::CopyToNextPage: return action(A::ShowOnNextPage);
    case B::DeleteFromAllPage: return action(A::DeleteFromAllPages);
    case B::CopyToAllPage: return action(A::ShowOnAllPages);
    case B::ApplyMag: return action(A::ApplyScale);
    case B::SaveObj: return action(A::SavePart);
    default: return std::nullopt;
  }
}
