// Keys and wheel of the main window. Keys go, in a fixed order, to the
// window's own keys, the board engine and the parts; a key set to 0 is
// consumed and goes no further. Dialogs forward their keys here with a source
// of their own, which keeps them away from the parts.

#include <algorithm>

#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "media/sound/MidiM.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"
#include "script/run/SimMain.h"

namespace {

constexpr int kSourceWindow = 0;
constexpr int kSourceDialog = 3;
constexpr int kSourceDialogFlagged = 4;
constexpr TChangeCode kChangeSpeed = TChangeCode::SimSpeed;

// Sources at most this far from the window take its full-screen keys.
constexpr int kLastWindowSource = 2;

bool Editing(const TMainForRunF& f) { return f.EditorMode && !f.PlayOnly; }

bool IsArrow(int key) { return key == kVkLeft || key == kVkUp || key == kVkRight || key == kVkDown; }

TObj* Selection() { return SelectedPart(); }

// The children of a part on its current page, in stacking order.
std::vector<TObj*> PageParts(const TObj* part) {
  std::vector<TObj*> parts;
  if (!part) return parts;
  if (const TStateList* states = part->StatesOf(part->CurPage))
    for (const auto& state : *states)
      if (state->Child) parts.push_back(state->Child);
  return parts;
}

}  // namespace

void TMainForRunF::FormKeyDown(int& key, std::uint16_t shift) {
  if (!RunActive || InputBlocked) return;
  HintMessage(TMyHintWindow::TMessage::KeyDown);
  // Any key but the one that ends the run begins the waiting first take.
  if (key != kVkF5 && CommToBLinkF && CommToBLinkF->IsRecordButtonWaiting()) CommToBLinkF->BeginRecordingNow();
  HandleKeyDown(key, shift, kSourceWindow);
  // While nothing is selected the arrows turn the board's pages.
  if (!Selection() && !(shift & kCtrlKey) && IsArrow(key) && SimMainF && BoardRoot) {
    int page = key == kVkLeft || key == kVkUp ? kVkPageUp : kVkPageDown;
    SimMainF->KeyDown(BoardRoot.get(), page, shift);
    if (page == 0) key = 0;
  }
  // Ctrl with the arrows sets volume and speed while nothing is selected.
  if (Selection() || !(shift & kCtrlKey)) return;
  if (!IsArrow(key)) return;
  const int step = (shift & kShiftKey) ? 1 : 10;
  if (Volume != -1 && (key == kVkUp || key == kVkDown)) {
    Volume = std::clamp(Volume + (key == kVkUp ? step : -step), 0, 100);
    // Sounds take the main volume in the mixer; MIDI is set anew.
    if (MidiM2) MidiM2->SetVolume(MidiM2->RequestedLeft, MidiM2->RequestedRight);
  }
  if (Speed != -1 && (key == kVkRight || key == kVkLeft)) {
    if (key == kVkRight)
      Speed += Speed < 10 ? 1 : step;
    else
      Speed -= Speed <= 10 ? 1 : step;
    Speed = std::clamp(Speed, 0, 500);
    if (Speed != RunControl().GetConfiguredRunSpeed()) {
      RunControl().SetSpeed(Speed, nullptr);
      if (CommToBLinkF && BoardRoot) CommToBLinkF->NotifyChange(BoardRoot.get(), kChangeSpeed, nullptr, {}, -1);
    }
  }
  UpdateCaption();
}

void TMainForRunF::FormKeyUp(int& key, std::uint16_t shift) {
  if (!RunActive || InputBlocked) return;
  HandleKeyUp(key, shift, kSourceWindow);
}

void TMainForRunF::FormKeyPress(char32_t& key) {
  if (!RunActive || InputBlocked || ListBoardMode) return;
  if (TmExeDM && TmExeDM->QuickButtons.Kind != TQuickKind::None) TmExeDM->HideQuickButtons();
  if (TmExeDM) TmExeDM->CloseSoftKeyboard();
  key = HandleKeyPress(key, kSourceWindow);
}

void TMainForRunF::ForwardDialogKeyDown(int& key, bool flag, std::uint16_t shift) {
  if (!RunActive || InputBlocked) return;
  HandleKeyDown(key, shift, flag ? kSourceDialogFlagged : kSourceDialog);
}

void TMainForRunF::ForwardDialogKeyPress(char32_t& key, bool flag) {
  if (!RunActive || InputBlocked || ListBoardMode) return;
  key = HandleKeyPress(key, flag ? kSourceDialogFlagged : kSourceDialog);
}

void TMainForRunF::HandleKeyDown(int& key, std::uint16_t shift, int source) {
  TObj* target = source == kSourceWindow ? ShownBoard : nullptr;
  const bool noModifier = (shift & (kShiftKey | kCtrlKey | kAltKey)) == 0;
  if (source <= kLastWindowSource &&
      ((key == kVkReturn && (shift & kAltKey)) || (PlayOnly && key == kVkF11 && noModifier))) {
    FullScreenMItemClick();
    key = 0;
    return;
  }
  if (key == kVkPause) {
    RunControl().TogglePause();
    key = 0;
    return;
  }
  if (Editing(*this) && key != 0 && TmExeDM && TmExeDM->HandleShortcutKey(key, shift, source, target)) {
    key = 0;
    return;
  }
  if (ListBoardMode && key == kVkF1) PostCommand(nullptr, nullptr, TCommandCode::ShowHelp);
  // Ctrl+Enter opens the editor of the selected part.
  const bool ctrlEnter = key == kVkReturn && (shift & kCtrlKey);
  if (ctrlEnter && source == kSourceWindow && !ListBoardMode)
    PostCommand(nullptr, Selection(), TCommandCode::ShowPartEditor);
  if (target && key != 0 && !ctrlEnter && SimMainF) SimMainF->KeyDown(target, key, shift);
}

void TMainForRunF::HandleKeyUp(int& key, std::uint16_t shift, int source) {
  TObj* target = source == kSourceWindow ? ShownBoard : nullptr;
  if (target && key != 0 && SimMainF) SimMainF->KeyUp(target, key);
  if (Editing(*this) && key != 0 && TmExeDM && TmExeDM->HandleFunctionKey(key, shift, source, target)) {
    key = 0;
    return;
  }
  if (!target || key != kVkTab || !SimMainF) return;
  TObj* selected = Selection();
  const TObj* holder = selected && selected->Parent ? selected->Parent : target;
  const std::vector<TObj*> parts = PageParts(holder);
  const bool back = (shift & kShiftKey) != 0;
  TObj* next = nullptr;
  if (!selected) {
    if (!parts.empty()) next = back ? parts.back() : parts.front();
  } else {
    const auto found = std::find(parts.begin(), parts.end(), selected);
    if (found != parts.end()) {
      if (back && found != parts.begin()) next = *(found - 1);
      if (!back && found + 1 != parts.end()) next = *(found + 1);
    }
  }
  SelectPart(next);
  PointerRefresh = true;
}

char32_t TMainForRunF::HandleKeyPress(char32_t key, int source) {
  TObj* target = source == kSourceWindow ? ShownBoard : nullptr;
  if (target && key != 0 && SimMainF) {
    TMessagePumpBlock pumpBlocked;
    SimMainF->KeyPress(target, key);
  }
  if (Editing(*this) && key != 0 && TmExeDM && TmExeDM->DoMenuCommand(key, source)) return 0;
  return key;
}

// ---- Wheel ----

namespace {

bool TurnListPage(TObj* root, bool forward) {
  if (!root) return false;
  const int page = root->CurPage + (forward ? 1 : -1);
  if (page < 0 || page >= root->PageCount()) return false;
  root->SetPagePosition(page);
  return true;
}

// One wheel notch: while the board is edited it zooms (or turns pages, as the
// wheel mode says) and the pointer's hover follows the view; the file-list
// board turns its pages.
bool WheelNotch(TMainForRunF& form, bool in, std::int32_t x, std::int32_t y) {
  if (!form.RunActive || (TmExeDM && TmExeDM->NoSpaceKeyPaging)) return false;
  if (form.EditorMode) {
    // Each notch is a user step of its own.
    if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
    if (TmExeDM) TmExeDM->ZoomStep(in, x, y, false);
    form.FormMouseMove(TPointerSender::Window, form.SavedShift, x, y);
    return true;
  }
  if (form.ListBoardMode) {
    TurnListPage(form.BoardRoot.get(), !in);
    return true;
  }
  return false;
}

}  // namespace

bool TMainForRunF::FormMouseWheelDown(std::uint16_t, std::int32_t x, std::int32_t y) {
  return WheelNotch(*this, false, x, y);
}

bool TMainForRunF::FormMouseWheelUp(std::uint16_t, std::int32_t x, std::int32_t y) {
  return WheelNotch(*this, true, x, y);
}

