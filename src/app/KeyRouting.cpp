// Keys and wheel of the main window. Keys go, in a fixed order, to the
// window's own keys, the board engine and the parts; a key set to 0 is
// consumed and goes no further. Dialogs forward their keys here with a source
// of their own, which keeps them away from the parts.

#include "app/KeyRouting.h"

#include <algorithm>

#include "app/BoardMenus.h"
#include "app/BoardRepaint.h"
#include "app/CommandQueue.h"
#include "app/MainForRun.h"
#include "app/PointerRouting.h"
#include "app/WindowHints.h"
#include "app/WindowTitle.h"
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

bool TKeyRouting::Editing() const { return Main.EditorMode() && !Main.PlayOnly(); }

// Keys wait while the run takes no input or a blocking command waits.
bool TKeyRouting::InputTaken() const { return Main.RunActive() && !Main.Commands().InputBlocked(); }

void TKeyRouting::FormKeyDown(int& key, std::uint16_t shift) {
  if (!InputTaken()) return;
  Main.Hints().HintMessage(TMyHintWindow::TMessage::KeyDown);
  // Any key but the one that ends the run begins the waiting first take.
  if (key != kVkF5 && CommToBLinkF && CommToBLinkF->IsRecordButtonWaiting()) CommToBLinkF->BeginRecordingNow();
  HandleKeyDown(key, shift, kSourceWindow);
  // While nothing is selected the arrows turn the board's pages.
  if (!Selection() && !(shift & kCtrlKey) && IsArrow(key) && SimMainF && Main.BoardRoot()) {
    int page = key == kVkLeft || key == kVkUp ? kVkPageUp : kVkPageDown;
    SimMainF->KeyDown(Main.BoardRoot(), page, shift);
    if (page == 0) key = 0;
  }
  // Ctrl with the arrows sets volume and speed while nothing is selected.
  if (Selection() || !(shift & kCtrlKey)) return;
  if (!IsArrow(key)) return;
  const int step = (shift & kShiftKey) ? 1 : 10;
  if (Main.Volume() != -1 && (key == kVkUp || key == kVkDown)) {
    Main.SetVolume(std::clamp(Main.Volume() + (key == kVkUp ? step : -step), 0, 100));
    // Sounds take the main volume in the mixer; MIDI is set anew.
    if (MidiM2) MidiM2->SetVolume(MidiM2->RequestedLeft, MidiM2->RequestedRight);
  }
  if (Main.Speed() != -1 && (key == kVkRight || key == kVkLeft)) {
    int speed = Main.Speed();
    if (key == kVkRight)
      speed += speed < 10 ? 1 : step;
    else
      speed -= speed <= 10 ? 1 : step;
    speed = std::clamp(speed, 0, 500);
    Main.SetSpeed(speed);
    if (speed != RunControl().GetConfiguredRunSpeed()) {
      RunControl().SetSpeed(speed, nullptr);
      if (CommToBLinkF && Main.BoardRoot()) CommToBLinkF->NotifyChange(Main.BoardRoot(), kChangeSpeed, nullptr, {}, -1);
    }
  }
  Main.Title().UpdateCaption();
}

void TKeyRouting::FormKeyUp(int& key, std::uint16_t shift) {
  if (!InputTaken()) return;
  HandleKeyUp(key, shift, kSourceWindow);
}

void TKeyRouting::FormKeyPress(char32_t& key) {
  if (!InputTaken() || Main.ListBoardMode()) return;
  if (TTmExeDM* engine = Main.Engine(); engine && engine->QuickButtons.Kind != TQuickKind::None) engine->HideQuickButtons();
  if (TTmExeDM* engine = Main.Engine()) engine->CloseSoftKeyboard();
  key = HandleKeyPress(key, kSourceWindow);
}

void TKeyRouting::ForwardDialogKeyDown(int& key, bool flag, std::uint16_t shift) {
  if (!InputTaken()) return;
  HandleKeyDown(key, shift, flag ? kSourceDialogFlagged : kSourceDialog);
}

void TKeyRouting::ForwardDialogKeyPress(char32_t& key, bool flag) {
  if (!InputTaken() || Main.ListBoardMode()) return;
  key = HandleKeyPress(key, flag ? kSourceDialogFlagged : kSourceDialog);
}

void TKeyRouting::HandleKeyDown(int& key, std::uint16_t shift, int source) {
  TObj* target = source == kSourceWindow ? Main.ShownBoard() : nullptr;
  const bool noModifier = (shift & (kShiftKey | kCtrlKey | kAltKey)) == 0;
  if (source <= kLastWindowSource &&
      ((key == kVkReturn && (shift & kAltKey)) || (Main.PlayOnly() && key == kVkF11 && noModifier))) {
    Main.Menus().FullScreenMItemClick();
    key = 0;
    return;
  }
  if (key == kVkPause) {
    RunControl().TogglePause();
    key = 0;
    return;
  }
  if (Editing() && key != 0 && Main.Engine() && Main.Engine()->HandleShortcutKey(key, shift, source, target)) {
    key = 0;
    return;
  }
  if (Main.ListBoardMode() && key == kVkF1) Main.Commands().PostCommand(nullptr, nullptr, TCommandCode::ShowHelp);
  // Ctrl+Enter opens the editor of the selected part.
  const bool ctrlEnter = key == kVkReturn && (shift & kCtrlKey);
  if (ctrlEnter && source == kSourceWindow && !Main.ListBoardMode())
    Main.Commands().PostCommand(nullptr, Selection(), TCommandCode::ShowPartEditor);
  if (target && key != 0 && !ctrlEnter && SimMainF) SimMainF->KeyDown(target, key, shift);
}

void TKeyRouting::HandleKeyUp(int& key, std::uint16_t shift, int source) {
  TObj* target = source == kSourceWindow ? Main.ShownBoard() : nullptr;
  if (target && key != 0 && SimMainF) SimMainF->KeyUp(target, key);
  if (Editing() && key != 0 && Main.Engine() && Main.Engine()->HandleFunctionKey(key, shift, source, target)) {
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
  Main.Repaint().RefreshPointerSoon();
}

char32_t TKeyRouting::HandleKeyPress(char32_t key, int source) {
  TObj* target = source == kSourceWindow ? Main.ShownBoard() : nullptr;
  if (target && key != 0 && SimMainF) {
    TMessagePumpBlock pumpBlocked;
    SimMainF->KeyPress(target, key);
  }
  if (Editing() && key != 0 && Main.Engine() && Main.Engine()->DoMenuCommand(key, source)) return 0;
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

}  // namespace

bool TKeyRouting::WheelNotch(bool in, std::int32_t x, std::int32_t y) {
  if (!Main.RunActive() || (Main.Engine() && Main.Engine()->NoSpaceKeyPaging)) return false;
  if (Main.EditorMode()) {
    // Each notch is a user step of its own.
    if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
    if (TTmExeDM* engine = Main.Engine()) engine->ZoomStep(in, x, y, false);
    TPointerRouting& pointer = Main.Pointer();
    pointer.FormMouseMove(TPointerSender::Window, pointer.SavedShift(), x, y);
    return true;
  }
  if (Main.ListBoardMode()) {
    TurnListPage(Main.BoardRoot(), !in);
    return true;
  }
  return false;
}

bool TKeyRouting::FormMouseWheelDown(std::uint16_t, std::int32_t x, std::int32_t y) { return WheelNotch(false, x, y); }

bool TKeyRouting::FormMouseWheelUp(std::uint16_t, std::int32_t x, std::int32_t y) { return WheelNotch(true, x, y); }

