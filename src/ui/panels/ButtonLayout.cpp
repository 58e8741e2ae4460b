// The layout dialog of the tool-button bar: which buttons, in which order,
// and the key strings bound to them.

#include <algorithm>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "script/Values.h"
#include "ui/panels/ButtonCatalogue.h"
#include "ui/panels/TmBtnConfigF.h"

namespace {

using C = ToolButtonCode;

// The catalogue's size: every code numbered below None is a catalogue entry, so valid codes run
// from 0 to kCatalogueSize - 1.
constexpr int kCatalogueSize = CodeNumber(C::None);
// The code whose key string shows when none was chosen: the first pen.
constexpr int kFirstKeyStringCode = CodeNumber(C::Pen0);

// Trims, then strips any CR or LF left at either end, then trims again, so "  ab\r\n " ends as
// "ab" whether or not TrimText itself removes line breaks.
std::string Trimmed(const std::string& text) {
  std::string out(TrimText(text));
  while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
  while (!out.empty() && (out.front() == '\r' || out.front() == '\n')) out.erase(0, 1);
  return std::string(TrimText(out));
}

// True when the numeric code already sits in a slot; this keeps Add from placing a code twice.
bool InSlots(const std::vector<ToolButtonCode>& slots, int code) {
  return std::find(slots.begin(), slots.end(), static_cast<ToolButtonCode>(code)) != slots.end();
}

}  // namespace

void ShowButtonLayoutDialog() {
  TTmBtnConfigF& dialog = TmBtnConfigF();
  dialog.StartTimerTimer();
  dialog.ShowModal();
}

// Loads the dialog's working copy from the engine. It clears the selection and the key-string
// editor, copies the slot codes while skipping None, and keeps only key strings whose text is not
// blank and whose code lies in the catalogue. Without an engine the lists stay empty and the
// button states are not refreshed. ShowButtonLayoutDialog runs this before ShowModal.
void TTmBtnConfigF::StartTimerTimer() {
  CloseRequested = false;
  Slots.clear();
  KeyStrings.clear();
  KeyStringCode = -1;
  KeyStringText.clear();
  SelectedSlot = SelectedCode = -1;
  if (!TmExeDM) return;
  const TTmExeDM& engine = *TmExeDM;
  // The engine's count is clamped to 0..kMaxToolButtons, so a negative or oversized count never
  // reads past the slot table.
  const int count = std::clamp(engine.ButtonCount, 0, kMaxToolButtons);
  for (int slot = 0; slot < count; ++slot) {
    const ToolButtonCode code = engine.SlotCode(slot);
    if (code != C::None) Slots.push_back(code);
  }
  for (const TKeyString& entry : engine.KeyStrings)
    if (!std::string(TrimText(entry.Text)).empty() && entry.Code >= 0 && entry.Code < kCatalogueSize)
      KeyStrings.push_back(entry);
  KeyStringsOn = engine.KeyStringsOn != 0;
  UpdateButtons();
}

// Derives the four enablements from Slots, SelectedSlot and SelectedCode, first dropping a slot
// selection that lies past the end. Add needs room on the bar, a catalogue code, and a code not
// yet placed.
void TTmBtnConfigF::UpdateButtons() {
  const int count = static_cast<int>(Slots.size());
  if (SelectedSlot >= count) SelectedSlot = -1;
  AddEnabled = count < kMaxToolButtons && SelectedCode >= 0 && SelectedCode < kCatalogueSize &&
               !InSlots(Slots, SelectedCode);
  DelEnabled = SelectedSlot >= 0;
  MoveUpEnabled = SelectedSlot > 0;
  // Down needs a slot that is not the last; with a single slot, count - 1 is 0, so Down stays off.
  MoveDownEnabled = SelectedSlot >= 0 && SelectedSlot < count - 1;
}

void TTmBtnConfigF::BtnListBoxClick(int code) {
  SelectedCode = code >= 0 && code < kCatalogueSize ? code : -1;
  UpdateButtons();
  // Switching commits the text edited for the previous code before the new code's text is shown.
  SwitchKeyString(SelectedCode);
}

void TTmBtnConfigF::DispBtnListBoxClick(int slot) {
  SelectedSlot = slot >= 0 && slot < static_cast<int>(Slots.size()) ? slot : -1;
  UpdateButtons();
  SwitchKeyString(SelectedSlot >= 0 ? CodeNumber(Slots[static_cast<std::size_t>(SelectedSlot)]) : -1);
}

void TTmBtnConfigF::AddBtnClick() {
  // Recomputes AddEnabled first, so a stale flag cannot let a duplicate or a full bar through.
  UpdateButtons();
  if (!AddEnabled) return;
  // Inserts after the selected slot, or appends when none is selected. For example, with [A,B,C]
  // and slot 0 selected, the code lands at index 1 and becomes the selection.
  const int at = SelectedSlot >= 0 ? SelectedSlot + 1 : static_cast<int>(Slots.size());
  Slots.insert(Slots.begin() + at, static_cast<ToolButtonCode>(SelectedCode));
  SelectedSlot = at;
  // Repeated clicks add consecutive codes.
  SelectedCode = SelectedCode + 1 < kCatalogueSize ? SelectedCode + 1 : -1;
  UpdateButtons();
}

void TTmBtnConfigF::DelBtnClick() {
  if (SelectedSlot < 0 || SelectedSlot >= static_cast<int>(Slots.size())) return;
  Slots.erase(Slots.begin() + SelectedSlot);
  // Deleting the last slot clears the selection rather than moving it to the new last slot.
  if (SelectedSlot >= static_cast<int>(Slots.size())) SelectedSlot = -1;
  UpdateButtons();
}

void TTmBtnConfigF::MoveUpBtnClick() {
  if (SelectedSlot <= 0 || SelectedSlot >= static_cast<int>(Slots.size())) return;
  std::swap(Slots[static_cast<std::size_t>(SelectedSlot)], Slots[static_cast<std::size_t>(SelectedSlot - 1)]);
  --SelectedSlot;
  UpdateButtons();
}

void TTmBtnConfigF::MoveDownBtnClick() {
  if (SelectedSlot < 0 || SelectedSlot + 1 >= static_cast<int>(Slots.size())) return;
  std::swap(Slots[static_cast<std::size_t>(SelectedSlot)], Slots[static_cast<std::size_t>(SelectedSlot + 1)]);
  ++SelectedSlot;
  UpdateButtons();
}

// Restores the layout of a fresh BoardConfig's defaults, and discards every key string and
// switches them off.
void TTmBtnConfigF::Button1Click() {
  KeyStringsOn = false;
  KeyStrings.clear();
  KeyStringCode = -1;
  KeyStringText.clear();
  BoardConfig defaults;
  defaults.SetDefaultButtonLayout();
  Slots.clear();
  for (int slot = 0; slot < defaults.ButtonCount; ++slot) Slots.push_back(defaults.SlotCode(slot));
  SelectedSlot = -1;
  UpdateButtons();
}

void TTmBtnConfigF::KeyStrCBoxClick(bool checked) {
  KeyStringsOn = checked;
  SwitchKeyString(-1);
}

// First commits: the text being edited for KeyStringCode is trimmed and stored, replacing that
// code's entry, erasing it when blank, or adding a new entry. Then it switches: code, or the first
// pen when -1 is passed and nothing was chosen yet, becomes the edited code, and its stored text
// is loaded. With key strings off, it only clears the text and commits nothing.
void TTmBtnConfigF::SwitchKeyString(int code) {
  if (!KeyStringsOn) {
    KeyStringText.clear();
    return;
  }
  if (KeyStringCode != -1) {
    const std::string text = Trimmed(KeyStringText);
    const auto entry = std::find_if(KeyStrings.begin(), KeyStrings.end(),
                                    [this](const TKeyString& k) { return k.Code == KeyStringCode; });
    if (text.empty()) {
      if (entry != KeyStrings.end()) KeyStrings.erase(entry);
    } else if (entry != KeyStrings.end()) {
      entry->Text = text;
    } else {
      KeyStrings.push_back({KeyStringCode, text});
    }
  }
  // Passing -1 keeps the current code; KeyStrCBoxClick and OKBtnClick rely on this to commit
  // without changing which code is edited.
  if (code != -1)
    KeyStringCode = code;
  else if (KeyStringCode == -1)
    KeyStringCode = kFirstKeyStringCode;
  const auto shown = std::find_if(KeyStrings.begin(), KeyStrings.end(),
                                  [this](const TKeyString& k) { return k.Code == KeyStringCode; });
  KeyStringText = shown != KeyStrings.end() ? shown->Text : std::string();
}

// Commits pending key-string text, then writes the slots and key strings into the board settings.
// Without an engine it only marks the dialog to close.
void TTmBtnConfigF::OKBtnClick() {
  SwitchKeyString(-1);
  CloseRequested = true;
  if (!TmExeDM) return;
  TTmExeDM& engine = *TmExeDM;
  engine.Window().EditSettings([this](BoardConfig& settings) {
    settings.ButtonCount = static_cast<std::int32_t>(std::min<std::size_t>(Slots.size(), kMaxToolButtons));
    // Every entry past ButtonCount is zeroed, so no earlier code stays in the table.
    for (int slot = 0; slot < kMaxToolButtons; ++slot)
      settings.ButtonCodes[static_cast<std::size_t>(slot)] =
          slot < settings.ButtonCount ? CodeNumber(Slots[static_cast<std::size_t>(slot)]) : 0;
    settings.KeyStringsOn = KeyStringsOn ? 1 : 0;
    settings.KeyStrings.clear();
    // With key strings off, the settings get an empty list, even though the dialog's own list is
    // kept.
    if (KeyStringsOn)
      for (const TKeyString& entry : KeyStrings)
        if (!Trimmed(entry.Text).empty()) settings.KeyStrings.push_back(entry);
  });
  // After the settings change, the bar is redrawn and placed again, and the whole board is marked
  // changed and invalidated.
  engine.RenderToolButtons();
  engine.PlaceToolButtons();
  if (engine.BoardPart) engine.BoardPart->SetChangeFlags(engine.BoardPart->ChangeFlags | kChangedAll);
  if (engine.FrontImage) engine.InvalidateBoardRect(engine.FrontImage->Bounds);
}
