// The runner of the button codes and the statements' by-id entries.

#include "ui/panels/TmBtnConfigF.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/ClearAction.h"
#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "journal/RecTakeHost.h"
#include "model/ChangeCode.h"
#include "model/Obj.h"
#include "parts/table/TableObjData.h"
#include "script/CommandPosters.h"
#include "script/PartAnimation.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"
#include "ui/camera/AddCameraImageF.h"
#include "ui/panels/ButtonCatalogue.h"
#include "ui/panels/CommandDialogHost.h"
#include "ui/panels/TmDialogF.h"
#include "ui/panels/TmExePanel3F.h"
#include "ui/panels/TmNewF.h"

namespace {

using C = ToolButtonCode;
using D = TDialogButton;

// The one runner for the process, made by TmBtnConfigF() on its first call; every later call
// returns the same object.
std::unique_ptr<TTmBtnConfigF> Instance;

// Option bit of the configuration: the page-number button turns the page.
constexpr std::uint16_t kPageNumberTurnsPage = 0x20;
// Mouse-drag modes: a part whose (mode - 1) has bit 2 set is fixed (modes 0
// and 5 to 8).
constexpr int kFixedBit = 4;
// Only the low four bits of MouseFlags hold the drag mode. IsFixed subtracts 1 from them, so mode
// 0 gives -1, whose bits are all set. Worked examples: mode 6 gives 5 (binary 101), bit 2 is set,
// so the part is fixed; mode 2 gives 1, so it is not.
constexpr std::uint8_t kDragModeBits = 0x0F;
// Edit-panel actions the runner chooses between.
constexpr int kMakeMovable = 18;
constexpr int kMakeFixed = 19;
constexpr int kInputOn = 24;
constexpr int kInputOff = 25;
constexpr int kPageToPart = 5;
// Pen option bits a hiding kind does not keep.
constexpr std::int32_t kAreaSizeBits = 0xFF00;
// The largest eraser and pen size indices.
constexpr std::int32_t kLargestEraserSize = 9;
constexpr std::int32_t kLargestPenSize = 7;

// The dialog buttons the runner presses, by code.
bool DialogButtonOf(ToolButtonCode code, D& button) {
  // Maps a tool-button code to the command-dialog button that does the same job, so
  // RunButtonCommand can press it through TmDialogF().Click. For any other code it returns false
  // and leaves button untouched.
  switch (code) {
    case C::New: button = D::New; return true;
    case C::Save: button = D::Save; return true;
    case C::SaveAs: button = D::SaveAs; return true;
    case C::Exit: button = D::Exit; return true;
    case C::Folder: button = D::Open; return true;
    case C::Mail: button = D::Send; return true;
    case C::Printer: button = D::Print; return true;
    case C::Config: button = D::Config; return true;
    case C::PageModeTm: button = D::PageBackTm; return true;
    case C::PageModePc: button = D::PageBackPC; return true;
    case C::PageModeFile: button = D::PageBackFile; return true;
    case C::PageModeCamera: button = D::PageBackCamera; return true;
    case C::NormalDisp: button = D::NormalWindow; return true;
    case C::TopmostDisp: button = D::TopMostWindow; return true;
    case C::FullDisp: button = D::FullScreen; return true;
    case C::Grid: button = D::GridDisp; return true;
    case C::Hint: button = D::HintDisp; return true;
    case C::ConnectToNet: button = D::SendToNet; return true;
    case C::Help: button = D::Help; return true;
    case C::HideToolBtn: button = D::HideOrShowTool; return true;
    default: return false;
  }
}

// The queue takes data and argument first and the code last, the reverse of this helper's order.
void Post(TCommandCode code, TCommandValue data = nullptr, TCommandValue argument = nullptr) {
  EngineCommandQueue().PostCommand(std::move(data), std::move(argument), code);
}

// Whether a part is fixed in place, and whether it answers the pointer.
bool IsFixed(const TObj& part) { return (((part.MouseFlags & kDragModeBits) - 1) & kFixedBit) != 0; }
// A part with any mouse mode answers the pointer. With mouse mode 0, only a table whose type data
// has input enabled counts; every other kind does not.
bool HasOperation(TObj& part) {
  if (part.GetMouseMode() != 0) return true;
  if (part.Kind != kKindTable) return false;
  const auto* table = part.GetTypeData<TTableObjData>();
  return table && table->IsInputEnabled();
}

// The parts an edit-panel action covers: the selected part, or the parts of
// the board's page that are no pen strokes or paint.
std::vector<TObj*> ActedOn(TObj* board, TObj* target) {
  // A selected part is acted on alone. Only when target is the board itself are the current page's
  // children gathered. A page with no state list yields an empty vector, so the action then runs
  // on nothing.
  if (target != board) return {target};
  std::vector<TObj*> parts;
  if (const TStateList* list = board->StatesOf(board->CurPage))
    for (const auto& state : *list)
      if (state->Child && state->Child->Kind != kKindPen && state->Child->Kind != kKindPaint)
        parts.push_back(state->Child);
  return parts;
}

void ApplyToEach(TObj* board, TObj* target, int action) {
  // Each part is held through a TObjRef before any action runs. Each ref is tested just before its
  // own action, so a part the ref no longer holds after an earlier action is skipped.
  std::vector<TObjRef> parts;
  for (TObj* part : ActedOn(board, target)) parts.emplace_back(part);
  for (TObjRef& part : parts)
    if (part) WindowActions().ApplyEditPanelAction(part.Get(), action);
}

// A switch button: when any part it covers is switched on, it switches them
// all off; otherwise all on.
template <class Test>
void SwitchEach(TObj* board, TObj* target, Test isOn, int switchOff, int switchOn) {
  const std::vector<TObj*> parts = ActedOn(board, target);
  // For example, if one of three covered parts is fixed, on is true and all three get switchOff
  // (for MoveSw that is kMakeMovable). Only when none is fixed do all three get switchOn.
  const bool on = std::any_of(parts.begin(), parts.end(), [&](TObj* part) { return isOn(*part); });
  ApplyToEach(board, target, on ? switchOff : switchOn);
}

// The run root's page animation stops on the page it shows.
bool SettleAnimation(TObj* root) {
  // Returns false when there is no root or no animation runs, so the page button goes on with its
  // own move. Otherwise it stops the animation, puts the page at the floor of PagePos (2.6 settles
  // on 2), and the button does nothing more.
  if (!root || !root->AnimRunning) return false;
  PartAnimation().StopPartAnimation(root, nullptr);
  root->SetPagePositionFrom(nullptr, -1, std::floor(root->PagePos));
  return true;
}

void PressRecordButton(TTmExeDM& engine) {
  // The cases are tried in order. With a negative recording clock, a recording starts. If the link
  // waits on its record button, it begins at once. Otherwise the record button is updated with -2
  // and a stop command is queued.
  if (RecTakeHost().RecordClock() < 0) {
    RecTakeHost().StartRecording();
  } else if (CommToBLinkF && CommToBLinkF->IsRecordButtonWaiting()) {
    CommToBLinkF->BeginRecordingNow();
  } else {
    engine.UpdateRecordButton(-2, true);
    Post(PostedCode(TCommandPoster::ButtonStopsRecording));
  }
}

std::string PagePositionText(double position) {
  // %g prints the shortest form, e.g. 3 for 3.0 and 2.5 for 2.5; 32 bytes hold any double printed
  // this way.
  char text[32];
  std::snprintf(text, sizeof text, "%g", position);
  return text;
}

}  // namespace

TTmBtnConfigF::TTmBtnConfigF() = default;
TTmBtnConfigF::~TTmBtnConfigF() = default;

TTmBtnConfigF& TmBtnConfigF() {
  if (!Instance) Instance = std::make_unique<TTmBtnConfigF>();
  return *Instance;
}

void TTmBtnConfigF::RunButtonCommand(ToolButtonCode code) {
  // Rejects the code when there is no engine, or when the code does not map back through its
  // number to a known code; this is how codes outside the catalogue run nothing.
  if (!TmExeDM || ToolButtonCodeFromNumber(CodeNumber(code)) == C::None) return;
  TTmExeDM& engine = *TmExeDM;
  // Modes chosen by earlier runs are cleared first, so the checks at the end post only what this
  // code chose.
  engine.Window().ClearChosenModes();
  TObj* board = engine.BoardPart;
  TObj* selected = SelectedPart();
  // A selection outside the current board is dropped. target then falls back to the board, and the
  // board-wide actions apply.
  if (board && selected && !board->Contains(selected)) selected = nullptr;
  TObj* target = selected ? selected : board;
  TObj* root = RunControl().GetRunRoot();
  D button{};
  // The branches are tried in order and the first that claims the code runs: dialog buttons, clear
  // actions, preset edit actions (which may depend on whether a part is selected), the new-and-add
  // buttons, then the switch.
  if (DialogButtonOf(code, button)) {
    // The grid button is marked down exactly when the grid is off now, the state it takes once
    // pressed. Click gets fromDialog false, so it presses buttons the dialog would show disabled.
    if (code == C::Grid) TmDialogF().Down[static_cast<std::size_t>(D::GridDisp)] = engine.GridOn == 0;
    TmDialogF().Click(button, false);
  } else if (const auto clear = ClearActionOfButton(code)) {
    engine.ClearDrawing(*clear);
  } else if (const auto preset = PresetEditAction(code, selected != nullptr)) {
    RunPresetEditAction(engine, *preset);
  } else if (RunNewDialogButton(code)) {
    // The new and add dialog's buttons, run without showing it.
  } else {
    switch (code) {
      case C::Record: PressRecordButton(engine); break;
      case C::Dialog: Post(PostedCode(TCommandPoster::ButtonOpensDialog), nullptr, 0); break;
      case C::Magnifier:
      case C::Scissors:
      case C::Arrow:
      case C::Eraser:
      case C::Pen0:
      case C::Pen1:
      case C::Pen2:
      case C::Pen3:
      case C::Pen4: engine.SelectTool(code); break;
      case C::PageUp:
        // Steps one page back only from a position above 0; on the first page it does nothing.
        if (!SettleAnimation(root) && root && root->PagePos > 0) PartAnimation().StepPartPage(root, -1, nullptr);
        break;
      case C::PageDown:
        // Queues the next-page command with no check for the last page here.
        if (!SettleAnimation(root)) Post(PostedCode(TCommandPoster::ButtonNextPage));
        break;
      case C::PageNumber:
        if (SettleAnimation(root)) break;
        // Where the page number does not turn the page, it opens the page
        // list, as the bar's own page-number button does.
        if ((root && root->PageMoveRunning) || (engine.OptionFlags & kPageNumberTurnsPage))
          Post(PostedCode(TCommandPoster::ButtonNextPage));
        else
          Post(PostedCode(TCommandPoster::ButtonPageList));
        break;
      case C::CaptureImage: engine.AddNewPart(TTmExeDM::TNewPartKind::ScreenRecording, true); break;
      case C::CutDrawData: engine.ConvertDrawingToPart(true); break;
      case C::CutImageData: engine.ConvertBackgroundToPart(); break;
      case C::CutPageData:
        // The whole page, whatever is selected.
        SelectPart(nullptr);
        RunPresetEditAction(engine, kPageToPart);
        break;
      case C::EditObj:
        // target is the selection or else the board, so with nothing selected the board itself is
        // edited; it is null only without a board.
        if (target) Post(PostedCode(TCommandPoster::ButtonEditsPart), nullptr, target);
        break;
      case C::Color: Post(PostedCode(TCommandPoster::ButtonColor)); break;
      case C::AddHidePage:
        // Needs a selected part; the board alone gets no hiding page.
        if (selected) Post(PostedCode(TCommandPoster::ButtonHidingPage), nullptr, selected);
        break;
      case C::Info: WindowActions().TogglePartInfoWindow(target); break;
      case C::Anim: Post(PostedCode(TCommandPoster::ButtonAnimation)); break;
      case C::MoveSw:
        if (board) SwitchEach(board, target, IsFixed, kMakeMovable, kMakeFixed);
        break;
      case C::ActionSw:
        if (board) SwitchEach(board, target, HasOperation, kInputOff, kInputOn);
        break;
      case C::FindObj: WindowActions().ToggleFindWindow(false); break;
      case C::EditConnector:
        if (selected) Post(PostedCode(TCommandPoster::ButtonConnectors), nullptr, selected);
        break;
      case C::Undo:
        if (CommToBLinkF) CommToBLinkF->RequestUndo();
        break;
      case C::Redo:
        if (CommToBLinkF) CommToBLinkF->RequestRedo();
        break;
      case C::NewPage:
      case C::SamePage:
        // NewPage and SamePage differ only in the second argument, true for SamePage.
        if (board) engine.InsertPage(board, code == C::SamePage, true, false);
        break;
      case C::DeletePage: engine.DeleteCurrentPage(); break;
      case C::SendPageToNet:
        // The page position goes to the link as text, e.g. "4", or "4.5" while between pages.
        if (board && CommToBLinkF)
          CommToBLinkF->NotifyTextChange(board, TChangeCode::SendPageNoToBoard, PagePositionText(board->PagePos),
                                         nullptr, -1, "");
        break;
      case C::NewCamera: ShowAddCameraImage(engine); break;
      default: break;
    }
  }
  // A window or page mode chosen during this run, for instance by a dialog button pressed above,
  // is posted with the mode as argument. It is then reset to -1 so that it is posted once.
  if (engine.ChosenWindowMode != -1) {
    Post(PostedCode(TCommandPoster::ButtonWindowMode), nullptr, engine.ChosenWindowMode);
    engine.Window().ChooseWindowMode(-1);
  }
  if (engine.ChosenPageMode != -1) {
    Post(PostedCode(TCommandPoster::ButtonPageMode), nullptr, engine.ChosenPageMode);
    engine.Window().ChoosePageMode(-1);
  }
}

void TTmBtnConfigF::RunQueuedButtonCommand(const std::string& id) {
  // An id that names no code gives None and is ignored.
  const ToolButtonCode code = ButtonCodeOfId(id);
  if (code != C::None) RunButtonCommand(code);
}

void TTmBtnConfigF::RunButtonCommandById(const std::string& id) {
  const ToolButtonCode code = ButtonCodeOfId(id);
  // The tool panel is queued only after RunButtonCommand has selected the tool. For PageNumber
  // this always opens the page list, whatever the page-number option says.
  if (IsEraserOrPen(code)) {
    RunButtonCommand(code);
    Post(PostedCode(TCommandPoster::ButtonToolPanel), nullptr, CodeNumber(code));
  } else if (code == C::PageNumber) {
    Post(PostedCode(TCommandPoster::ButtonPageList));
  }
}

void TTmBtnConfigF::SlotChanged(TTmExeDM& engine) { engine.RenderToolButtons(); }

void TTmBtnConfigF::SetPenTypeById(const std::string& id, const std::string& value) {
  const ToolButtonCode code = ButtonCodeOfId(id);
  if (!IsPenSlot(code) || !TmExeDM) return;
  TTmExeDM& engine = *TmExeDM;
  TPenKind kind{};
  // Only the integer the value starts with picks the kind. If that integer is no known script
  // type, the slot is left unchanged and the bar is not redrawn.
  if (!PenKindOfScriptType(LeadingInteger(value), kind)) return;
  const std::size_t slot = PenSlotIndex(code);
  std::int32_t options = engine.PenOptions[slot];
  // Hiding kinds drop the area-size bits from the slot's current options. An options number after
  // the first blank replaces the options outright, so this clearing matters only when the value
  // has no such number.
  if (IsHidingPen(kind)) options &= ~kAreaSizeBits;
  if (const std::size_t blank = value.find(' '); blank != std::string::npos)
    options = LeadingInteger(std::string_view(value).substr(blank + 1));
  // Setting the kind always resets the size to the kind's default and keeps the slot's colour.
  engine.Window().SetPenSlot(slot, KindNumber(kind), DefaultSizeOfPenKind(kind), engine.PenColor[slot], options);
  SlotChanged(engine);
}

void TTmBtnConfigF::SetToolSizeById(const std::string& id, const std::string& value) {
  const ToolButtonCode code = ButtonCodeOfId(id);
  if (!IsEraserOrPen(code) || !TmExeDM) return;
  // Values are clamped to the limit for the tool. For example, 12 becomes 9 for the eraser and 7
  // for a pen, and a negative value becomes 0.
  const std::int32_t largest = code == C::Eraser ? kLargestEraserSize : kLargestPenSize;
  TmExeDM->Window().SetPenSize(PenSlotIndex(code), std::clamp(LeadingInteger(value), 0, largest));
  SlotChanged(*TmExeDM);
}

void TTmBtnConfigF::SetToolColorById(const std::string& id, const std::string& value) {
  const ToolButtonCode code = ButtonCodeOfId(id);
  if (!IsPenSlot(code) || !TmExeDM) return;
  // The integer is a palette index that PaletteColor turns into a colour; no range is checked
  // here.
  TmExeDM->Window().SetPenColor(PenSlotIndex(code), PaletteColor(LeadingInteger(value)));
  SlotChanged(*TmExeDM);
}
