// The board's keyboard shortcuts: key down, key up and characters. Keys from
// dialogs that forward theirs (sources 3 and 4) reach fewer of them.
#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "platform/VirtualKeys.h"
#include "script/RunSelection.h"

namespace {

using M = TMenuItemId;

// Commands are queued, not run here; PostCommand takes data and argument first and the code last.
void Post(TCommandCode code, TCommandValue data = nullptr, TCommandValue argument = nullptr) {
  EngineCommandQueue().PostCommand(std::move(data), std::move(argument), code);
}

// Characters of Ctrl with a letter.
constexpr char32_t kCtrlC = 3, kCtrlE = 5, kCtrlF = 6, kCtrlG = 7, kCtrlI = 9, kCtrlL = 12, kEnter = 13,
                   kCtrlP = 16, kCtrlR = 18, kCtrlS = 19, kCtrlT = 20, kCtrlU = 21, kCtrlV = 22, kCtrlX = 24,
                   kCtrlY = 25, kCtrlZ = 26, kEscape = 27;

// The tool button a function key presses: F4 magnifier, F5 record, F6
// scissors, F7 arrow, F8 eraser, F9 to F11 the first three pens.
ToolButtonCode FunctionKeyButton(int key) {
  // Used on key down and key up alike, so the key that pressed a tool button also releases it.
  switch (key) {
    case kVkF4: return ToolButtonCode::Magnifier;
    case kVkF5: return ToolButtonCode::Record;
    case kVkF6: return ToolButtonCode::Scissors;
    case kVkF7: return ToolButtonCode::Arrow;
    case kVkF8: return ToolButtonCode::Eraser;
    case kVkF9: return ToolButtonCode::Pen0;
    case kVkF10: return ToolButtonCode::Pen1;
    case kVkF11: return ToolButtonCode::Pen2;
    default: return ToolButtonCode::None;
  }
}

// The page of Ctrl with a digit (main keys or numeric pad), or -1.
int DigitPage(int key) {
  // Example: the main-row 3 and numeric-pad 3 both give page 3.
  if (key >= kVk0 && key <= kVk9) return key - kVk0;
  if (key >= kVkNumpad0 && key <= kVkNumpad9) return key - kVkNumpad0;
  return -1;
}

// Edit-panel requests of the part dialog command (1).
constexpr int kEditPanelInsert = 6;
constexpr int kEditPanelDelete = 5;

}  // namespace

// Answers true when the key is used up. F1 to F3 act for any source, F12, Insert and the tool keys
// only for sources up to 2, the rest only for sources 0 and 1. KeyShift is stored before any early
// return.
bool TTmExeDM::HandleShortcutKey(int key, std::uint16_t shift, int source, TObj* part) {
  KeyShift = shift;
  // Set when a tool key is pressed and cleared by HandleFunctionKey on key up, so repeated key
  // downs while held are not acted on.
  if (Pressed.FunctionKeyPress) return false;
  const bool ctrl = (shift & kCtrlKey) != 0, alt = (shift & kAltKey) != 0, shifted = (shift & kShiftKey) != 0;
  TWindowActions& host = WindowActions();
  TObj* selected = SelectedPart();
  if (key == kVkF1) {
    if (ctrl)
      HintWinMItemClick();
    else if (shifted)
      GridMItemClick();
    else
      Post(TCommandCode::ShowHelp);
    return true;
  }
  if (key == kVkF2 && !ctrl && !alt) {
    if (!selected) {
      // With nothing selected, F2 selects the given part if the board holds it, or else the board
      // itself.
      TObj* under = part && BoardPart && BoardPart->Contains(part) ? part : BoardPart;
      SelectPart(under);
      selected = under;
    }
    host.TogglePartInfoWindow(selected);
    return true;
  }
  if (key == kVkF3 && !ctrl && !alt) {
    // Once the user hides the bar it does not come back by itself.
    if (ToolBarShown.ToolButtonsVisible && ToolDisplay == 0)
      ToolDisplay = 1;
    else if (!ToolBarShown.ToolButtonsVisible && ToolDisplay == 1)
      ToolDisplay = 0;
    ToggleToolButtons();
    return true;
  }
  if (source > 2) return false;
  // Ctrl+F12 is used up with no action.
  if (key == kVkF12 && ctrl && !alt) return true;
  if (key == kVkInsert) {
    Post(TCommandCode::InsertOrEditPart, selected, kEditPanelInsert);
    return true;
  }
  if (const ToolButtonCode button = FunctionKeyButton(key); button != ToolButtonCode::None && !ctrl && !alt) {
    if (selected) selected->SetChangeFlags(selected->ChangeFlags | kChangedAll);
    Pressed.FunctionKeyPress = true;
    PointerSeen.WindowCursor.clear();
    // The key acts as a press on its tool button; the matching PointerUp comes from
    // HandleFunctionKey.
    PointerDown(CodeNumber(button), 0, 256, nullptr);
    return true;
  }
  if (source > 1) return false;
  if (key == kVkReturn && ctrl) {
    Post(TCommandCode::ShowPartEditor);
    return true;
  }
  if (key == 'R' && ctrl) {
    if (selected) {
      // Each later step runs only while self still holds the part; Shift keeps the scales and
      // resets only the angle. The notifications carry the old values.
      TObjRef self = selected;
      const double angle = selected->Angle, scaleX = selected->ScaleX, scaleY = selected->ScaleY;
      selected->SetAngle(0);
      if (self && !shifted) selected->SetScaleX(1.0);
      if (self && !shifted) selected->SetScaleY(1.0);
      if (self) selected->NotifyAngleChange(nullptr, angle);
      if (self) selected->NotifyScaleXChange(nullptr, scaleX);
      if (self) selected->NotifyScaleYChange(nullptr, scaleY);
    }
    return true;
  }
  if (key == 'M' && ctrl) {
    // Shift+Ctrl+M applies the angle as well as the magnification.
    Post(TCommandCode::ApplyMagnification, nullptr, MenuItemNumber(shifted ? M::ApplyMagAndAngle : M::ApplyMag));
    return true;
  }
  if (const int page = DigitPage(key); page >= 0 && ctrl && !alt) {
    // The key still goes on to the parts.
    if (TObj* target = MenuTargetPart(); target && target->PageCount() > 0)
      target->SetPagePositionFrom(nullptr, -1, page >= target->PageCount() - 1 ? target->PageCount() - 1 : page);
    return false;
  }
  return false;
}

// The key-up side of the tool keys. The held flag is cleared first so the next key down works even
// when this returns early. Delete posts its request but still returns false.
bool TTmExeDM::HandleFunctionKey(int key, std::uint16_t shift, int source, TObj*) {
  Pressed.FunctionKeyPress = false;
  if (source >= 4) return false;
  const bool ctrl = (shift & kCtrlKey) != 0, alt = (shift & kAltKey) != 0;
  if (key == kVkDelete && !ctrl && !alt) {
    Post(TCommandCode::InsertOrEditPart, SelectedPart(), kEditPanelDelete);
    return false;
  }
  if (ctrl || alt) return false;
  const ToolButtonCode button = FunctionKeyButton(key);
  if (button == ToolButtonCode::None) return false;
  PointerUp(CodeNumber(button), 0, 256, nullptr);
  // The pointer is looked at again where it is, as if it had moved.
  TWindowActions& host = WindowActions();
  host.RefreshPointer(shift);
  UpdateToolCursor(true, SelectedPart());
  host.ActivateWindow();
  // Empty-area catching is on for every tool but the arrow.
  host.SetCatchEmptyArea(CurrentTool != ToolButtonCode::Arrow);
  return true;
}

// Ctrl+S saves from any source; the dialog keys below act for sources up to 3, and the edit keys
// only for sources 0 and 1.
bool TTmExeDM::DoMenuCommand(char32_t character, int source) {
  if (character == kCtrlS) {
    Post(TCommandCode::Save);
    return true;
  }
  if (source > 3) return false;
  TObj* selected = SelectedPart();
  switch (character) {
    case kCtrlF:
      WindowActions().ToggleFindWindow(false);
      return true;
    case kCtrlG: PageDialogMItemClick(); return true;
    case kCtrlI: Post(TCommandCode::ShowColorDialog); return true;
    // The connector editor opens on the selected part, or on the board when none is selected.
    case kCtrlL: Post(TCommandCode::EditConnector, nullptr, selected ? selected : BoardPart); return true;
    case kCtrlP:
      WindowActions().PrintMItemClick();
      return true;
    case kCtrlU: Post(TCommandCode::ShowAnimEditor); return true;
    case kEscape: Post(TCommandCode::ShowCommandDialog); return true;
    default: break;
  }
  if (source > 1) return false;
  switch (character) {
    case kCtrlC: Post(TCommandCode::CopyToClipboard, nullptr, MenuItemNumber(M::Copy)); return true;
    case kCtrlX: Post(TCommandCode::CopyToClipboard, nullptr, MenuItemNumber(M::Cut)); return true;
    case kCtrlE: ClearDrawing(TClearAction::Drawing); return true;
    case kCtrlT: ApplyMagnification(M::ResizeUsedRect); return true;
    case kCtrlV: Post(TCommandCode::PasteFromClipboard, nullptr, 0); return true;
    case kCtrlY:
      // Without the journal link, Ctrl+Y and Ctrl+Z are used up with no effect.
      if (CommToBLinkF) CommToBLinkF->RequestRedo();
      return true;
    case kCtrlZ:
      if (CommToBLinkF) CommToBLinkF->RequestUndo();
      return true;
    case kEnter:
    // Used up with no action here; Ctrl+R's reset happens in HandleShortcutKey on key down.
    case kCtrlR: return true;
    default: return false;
  }
}
