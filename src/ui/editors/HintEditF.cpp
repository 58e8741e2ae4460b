/*
 * Runs the part information window: one process-wide instance shows a target part's kind, flags,
 * name list, page list, attribute boxes, message list, memo and statements. Every access goes
 * through HeldPart, which yields the target only while a run has started and the run's root
 * contains it; otherwise most handlers return at once. A timer keeps the fields in step with the
 * part and with the run engine's selection. The handlers write edits back into the part, several
 * of them bracketed by the change hub's before and after calls. Memo and statement text is stored
 * before the window moves to another part, and the registered view learns of each change through
 * Changed.
 */
#include "ui/editors/HintEditF.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "board/BoardMenu.h"
#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/PartName.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/CommandPosters.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"
#include "script/Values.h"
#include "ui/editors/ConnectorEditF.h"
#include "ui/editors/HintEditHost.h"
#include "ui/editors/HintMessageList.h"

namespace {

// Created by the first call to HintEditF.
std::unique_ptr<THintEditF> Instance;

// A message height this small, or leaving this little of the client, is
// replaced by the default.
constexpr int kMessageMargin = 32;
constexpr int kDefaultMessageHeight = 110;
// Change flags of a part whose memo, statements or flags changed.
constexpr std::uint8_t kChangedInfo = 0x73;
// Change flag that asks for the icon to be drawn again.
constexpr std::uint8_t kIconChanged = 0x20;
// The argument of command 1 that opens the edit panel rather than inserting.
constexpr std::int32_t kEditPanelArgument = 4;

// Drops trailing bytes at or below space (blanks, tabs, line breaks), so memos that differ only at
// their ends compare equal.
std::string TrimRight(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(0, end);
}

std::string Trim(const std::string& text) { return std::string(TrimText(text)); }

// Counts ancestors, so the root is 0 and its child is 1; used for the name list's indentation.
int Depth(const TObj* part) {
  int depth = 0;
  for (const TObj* p = part->Parent; p; p = p->Parent) ++depth;
  return depth;
}

// One space per level: a part named Lamp at depth 2 reads "  Lamp".
std::string Indented(const TObj* part, int depth) { return std::string(static_cast<std::size_t>(depth), ' ') + part->Name; }

// The parts on the part's current page, in stacking order.
std::vector<TObj*> PartsOnPage(const TObj* part) {
  std::vector<TObj*> parts;
  // Each state on the current page contributes its Child; a page without a state list gives an
  // empty vector.
  if (const TStateList* list = part->StatesOf(part->CurPage))
    for (const auto& state : *list) parts.push_back(state->Child);
  return parts;
}

// A page entry reads index(page id)/page count:name, for example "2(7)/5:Menu" for page 2 of five,
// whose id is 7.
std::string PageEntry(TObj& part, int page, const std::string& index) {
  return index + "(" + std::to_string(part.GetPageId(page)) + ")/" + std::to_string(part.PageCount()) + ":" +
         part.GetPageName(page);
}

// Decides whether the page box holds a position or only a name; a sign does not count, so "-1" is
// taken as a name.
bool StartsNumeric(const std::string& text) {
  return !text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '.');
}

}  // namespace

// Unregisters itself, so the watch host no longer refers to this window once it is destroyed.
THintEditF::~THintEditF() {
  if (WatchHost() == this) SetWatchHost(nullptr);
}

THintEditF& HintEditF() {
  if (!Instance) Instance = std::make_unique<THintEditF>();
  return *Instance;
}

// The help topic is the word at the statement memo's caret, and only while the window exists, is
// active and is visible.
std::string PartInfoHelpTopic() {
  if (!Instance || !Instance->Active || !Instance->Visible) return {};
  return Instance->GetWordAtCaret();
}

// With no run started there is no root, which makes HeldPart null and turns most handlers into
// no-ops.
TObj* THintEditF::HeldRoot() {
  TRunControl& run = RunControl();
  return run.IsRunStarted() ? run.GetRunRoot() : nullptr;
}

TObj* THintEditF::HeldPart() const {
  TObj* root = HeldRoot();
  TObj* part = TargetPart.Get();
  // A part outside the root's tree, or a reference that reads as none, gives null.
  return root && part && root->Contains(part) ? part : nullptr;
}

void THintEditF::Changed() {
  if (Window) Window->Changed();
}

void THintEditF::SetEditorFontSize(int size) {
  if (size == EditorFontSize) return;
  EditorFontSize = size;
  Changed();
}

void THintEditF::Show(bool nearCursor) {
  Visible = true;
  // The list is filled anew: a line that matches nothing forces it.
  MessageLines.emplace_back(std::string(), 0);
  if (Window) Window->ShowWindow(nearCursor);
  RefreshPartInfo();
}

void THintEditF::Hide() {
  Visible = false;
  if (Window) Window->HideWindow();
}

// A null part, or a part outside the run's tree, is replaced by the run root, or by the board the
// host shows when no run has started. Passing the same part again changes nothing, so memo text
// not yet stored is not reloaded.
void THintEditF::SetTargetPart(TObj* part) {
  TObj* root = HeldRoot();
  if (!part || (root && !root->Contains(part))) part = root ? root : BoardHost().ShownBoard();
  if (part == TargetPart.Get()) return;
  // What the window holds goes into the part shown before; the refresh
  // below belongs to the new part.
  StorePartMemo();
  StoreEquMemo();
  TargetPart = part;
  // Both memos and their loaded copies are reset together, so the new part starts with no pending
  // edit. The selection is cleared and marked as moved so that the view places the caret again.
  ObjMemoText = LoadedObjMemo = part ? part->Memo : std::string();
  EquMemoText = LoadedEquMemo = part ? MemoTextOf(part->Source) : std::string();
  EquSelection = {};
  EquSelectionMoved = true;
  RefreshPartInfo();
}

// Falls back to the root when the target has left the tree, then reloads both memos from the part
// and refills every field with keepTyping false, so focused boxes are overwritten too. Busy makes
// the change handlers that check it return early while the fields are being set.
void THintEditF::RefreshPartInfo() {
  TObj* root = HeldRoot();
  if (!root) return;
  if (!HeldPart()) TargetPart = root;
  TObj* part = TargetPart.Get();
  Busy = true;
  ObjMemoText = LoadedObjMemo = part->Memo;
  EquMemoText = LoadedEquMemo = MemoTextOf(part->Source);
  IconChanged = true;
  RefreshPartFields(*part, false);
  Busy = false;
  RefreshMessageList();
  // A list selection requested before the lines were built is applied once they exist.
  if (!PendingListSelection.empty()) ApplyPendingListSelection();
  Changed();
}

void THintEditF::UpdateDispTimerTimer() {
  // The window follows the run engine's selection.
  if (TObj* selected = SelectedPart(); HeldRoot() && !(LastSelection == selected)) {
    LastSelection = selected;
    SetTargetPart(selected);
  }
  TObj* part = HeldPart();
  if (!part || !RunControl().IsRunStarted()) {
    // The shown part left the board: the window falls back to the root.
    if (HeldRoot() && TargetPart.Get() != HeldRoot()) RefreshPartInfo();
    return;
  }
  Busy = true;
  if (part->ChangeFlags & kIconChanged) {
    // The icon flag is consumed here: it is cleared on the part and turned into IconChanged for
    // the view.
    part->ChangeFlags &= static_cast<std::uint8_t>(~kIconChanged);
    IconChanged = true;
  }
  // keepTyping true leaves the box being typed in untouched; likewise, the message list is not
  // rebuilt while it has focus.
  RefreshPartFields(*part, true);
  Busy = false;
  if (!MessageListFocused) RefreshMessageList();
  Changed();
}

void THintEditF::RefreshPartFields(const TObj& part, bool keepTyping) {
  KindLabel = part.Parent ? part.GetKindName() : "ﾎﾞｰﾄﾞ";
  LockChkBox = part.Lock != 0;
  LocalChkBox = part.Local != 0;
  ClipChkBox = part.Clip != 0;
  RefreshPartNameList(keepTyping);
  RefreshPageList(keepTyping);
  RefreshAttributeEdits(keepTyping);
}

// Ancestors come first from the root down, then the siblings on the parent's current page, with
// the part's own children right below it. For example, B under root R with sibling A and child C
// gives "R", " A", " B", "  C". For the root itself the list is the root and then its children.
void THintEditF::RefreshPartNameList(bool keepTyping) {
  TObj* part = HeldPart();
  if (!part || NameListOpen) return;
  // While the user is typing a name different from the part's, the list is kept so the typed text
  // survives.
  if (keepTyping && NameBoxFocused && Trim(NameText) != part->Name) return;
  std::vector<std::pair<std::string, TObjRef>> entries;
  std::vector<TObj*> ancestors;
  for (TObj* p = part->Parent; p; p = p->Parent) ancestors.insert(ancestors.begin(), p);
  int depth = 0;
  for (TObj* ancestor : ancestors) entries.emplace_back(Indented(ancestor, depth++), ancestor);
  const auto addChildren = [&](TObj* of, int childDepth) {
    for (TObj* child : PartsOnPage(of)) entries.emplace_back(Indented(child, childDepth), child);
  };
  if (part->Parent) {
    for (TObj* sibling : PartsOnPage(part->Parent)) {
      entries.emplace_back(Indented(sibling, depth), sibling);
      if (sibling == part) addChildren(part, depth + 1);
    }
  } else {
    entries.emplace_back(part->Name, part);
    addChildren(part, 1);
  }
  NameEntries = std::move(entries);
  // NameIndex is -1 when the part is not on its parent's current page; the text is then built from
  // its depth.
  NameIndex = -1;
  for (std::size_t i = 0; i < NameEntries.size(); ++i)
    if (NameEntries[i].second == part) NameIndex = static_cast<int>(i);
  NameText = NameIndex >= 0 ? NameEntries[static_cast<std::size_t>(NameIndex)].first : Indented(part, Depth(part));
}

void THintEditF::RefreshPageList(bool keepFocused) {
  TObj* part = HeldPart();
  if (!part || PageListOpen || (keepFocused && PageBoxFocused)) return;
  std::vector<std::string> entries;
  for (int page = 0; page < part->PageCount(); ++page) entries.push_back(PageEntry(*part, page, std::to_string(page)));
  PageEntries = std::move(entries);
  if (part->PageCount() == 0) {
    PageText.clear();
    return;
  }
  // CurPage is clamped into range first. A fractional PagePos such as 1.5 replaces the index,
  // giving "1.50(id)/n:name".
  const int page = std::clamp(part->CurPage, 0, part->PageCount() - 1);
  char turning[32];
  std::snprintf(turning, sizeof turning, "%.2f", part->PagePos);
  // A page turn in progress shows where it is.
  const bool whole = part->PagePos == std::floor(part->PagePos);
  PageText = PageEntry(*part, page, whole ? std::to_string(page) : std::string(turning));
}

void THintEditF::RefreshAttributeEdits(bool keepFocused) {
  TObj* part = HeldPart();
  if (!part) return;
  LayerEnabled = part->Parent != nullptr;
  for (std::size_t i = 0; i < kHintBoxCount; ++i) {
    // The box being edited keeps its text unless keepFocused is false.
    if (keepFocused && FocusedBox == static_cast<int>(i)) continue;
    BoxTexts[i] = FormatBox(*part, static_cast<THintBox>(i), RadianDisplay);
  }
}

void THintEditF::RefreshMessageList() {
  TObj* part = HeldPart();
  if (!part || !Visible) return;
  Caption = "部品情報 - " + part->GetPathBelowRoot();
  std::vector<std::pair<std::string, std::uint32_t>> lines = BuildMessageLines(*part, Watches);
  // The same lines leave the list as it is (no flicker).
  if (lines != MessageLines) {
    MessageLines = std::move(lines);
    // The version changes only when the lines really change, which tells the view to redraw the
    // list.
    ++MessageListVersion;
  }
}

// The stored size packs the width in the high 16 bits and a signed height in the low 16 bits, each
// capped by the work area: 0x028001E0 gives 640 by 480. A split height at or within 32 pixels of
// either edge falls back to 110.
THintWindowSize THintEditF::FormShow(int workWidth, int workHeight, int clientHeight) const {
  THintWindowSize size;
  const std::int32_t stored = TmExeDM ? TmExeDM->InfoWindowSize : 0;
  size.Width = std::min(static_cast<int>(static_cast<std::uint32_t>(stored) >> 16), workWidth);
  size.Height = std::min(static_cast<int>(static_cast<std::int16_t>(stored & 0xFFFF)), workHeight);
  const int message = TmExeDM ? TmExeDM->InfoWindowSplit : 0;
  size.MessageHeight =
      message <= kMessageMargin || message >= clientHeight - kMessageMargin ? kDefaultMessageHeight : message;
  return size;
}

// Packs the size the way FormShow unpacks it: 640 by 480 becomes 0x028001E0.
void THintEditF::FormResize(int width, int height) {
  const std::int32_t packed = static_cast<std::int32_t>((static_cast<std::uint32_t>(width) << 16) +
                                                        static_cast<std::uint32_t>(height & 0xFFFF));
  if (TmExeDM) TmExeDM->Window().SetInfoWindowSize(packed);
}

void THintEditF::SplitterMoved(int messageHeight) {
  if (TmExeDM) TmExeDM->Window().SetInfoWindowSplit(messageHeight);
}

// A checkbox that already matches the flag returns before the change hub is told. Lock is written
// through SetAbsoluteScale, and Local and Clip are written directly.
void THintEditF::ChkBoxClick(TFlag flag, bool checked) {
  TObj* part = HeldPart();
  if (Busy || !part) return;
  std::uint8_t& field = flag == TFlag::Lock ? part->Lock : flag == TFlag::Local ? part->Local : part->Clip;
  if ((field != 0) == checked) return;
  ChangeHub().BeforePartInfoChange(part, nullptr);
  if (flag == TFlag::Lock)
    part->SetAbsoluteScale(checked);
  else
    field = checked ? 1 : 0;
  part->SetChangeFlags(part->ChangeFlags | kChangedInfo);
  ChangeHub().AfterPartInfoChange(part, nullptr);
  RefreshPartInfo();
}

// Writes on each edit whose trimmed text differs from the part's memo. LoadedObjMemo is updated
// with it, so a later StorePartMemo finds nothing pending.
void THintEditF::ObjMemoChange() {
  TObj* part = HeldPart();
  if (Busy || !part || TrimRight(ObjMemoText) == TrimRight(part->Memo)) return;
  ChangeHub().BeforePartInfoChange(part, nullptr);
  part->Memo = LoadedObjMemo = TrimRight(ObjMemoText);
  ChangeHub().AfterPartInfoChange(part, nullptr);
  part->SetChangeFlags(part->ChangeFlags | kChangedInfo);
  BoardHost().SetPending();
  HintEditHost().UpdateCaption();
}

void THintEditF::StorePartMemo() {
  TObj* part = HeldPart();
  // A memo the user left as it was loaded is not written back: the part may
  // have changed meanwhile (an undo), and the window would take that back.
  if (!part || TrimRight(ObjMemoText) == TrimRight(LoadedObjMemo) || TrimRight(ObjMemoText) == TrimRight(part->Memo))
    return;
  part->Memo = LoadedObjMemo = TrimRight(ObjMemoText);
  part->SetChangeFlags(part->ChangeFlags | kChangedInfo);
  BoardHost().SetPending();
}

// Takes the part from the selected list row, or the shown part when there is none or it is gone. A
// changed name is sanitized, made unique and posted as a command instead of being set directly.
void THintEditF::ObjNameCBoxEnter() {
  TObj* shown = HeldPart();
  if (!shown) return;
  TObj* part = NameIndex >= 0 && NameIndex < static_cast<int>(NameEntries.size())
                   ? NameEntries[static_cast<std::size_t>(NameIndex)].second.Get()
                   : shown;
  if (!part) part = shown;
  const std::string typed = Trim(NameText);
  if (typed != part->Name) {
    RenameText = part->MakeUniqueName(SanitizePartName(typed, true), false);
    HintEditHost().PostCommandText(nullptr, part, RenameText, PostedCode(TCommandPoster::PartInfoRename));
    // The substr keeps only the part's indentation, which is put in front of the new name.
    NameText = Indented(part, Depth(part)).substr(0, static_cast<std::size_t>(Depth(part))) + RenameText;
  }
  Changed();
}

void THintEditF::ObjNameCBoxSelect(int index) {
  if (Busy || index < 0 || index >= static_cast<int>(NameEntries.size())) return;
  TObj* part = NameEntries[static_cast<std::size_t>(index)].second.Get();
  if (!part || part == HeldPart()) return;
  SelectPart(part);
  // The window follows the selection.
  SetTargetPart(part);
}

// AnimRunning is forced to 1 around SetPagePosition and then restored; the notifier receives the
// previous position and target page.
void THintEditF::PageCBoxSelect(int index) {
  TObj* part = HeldPart();
  if (Busy || !part || index < 0 || index >= part->PageCount()) return;
  const double old = part->PagePos;
  const int oldTarget = part->TargetPage;
  const std::uint8_t running = part->AnimRunning;
  part->AnimRunning = 1;
  part->SetPagePosition(index);
  part->AnimRunning = running;
  part->NotifyPageChange(nullptr, old, oldTarget);
  RefreshPartInfo();
}

// Text that starts with a digit or point moves the page to its leading number ("2(7)/5:Menu" goes
// to 2) and then renames the current page to what follows the colon. Without a colon it stops
// after the move, and any other text is taken as a new name for the current page.
void THintEditF::PageCBoxEnter() {
  TObj* part = HeldPart();
  if (!part) return;
  const std::string text = Trim(PageText);
  std::string name = text;
  if (StartsNumeric(text)) {
    const double position = LeadingNumber(text);
    if (position != part->PagePos) {
      const double old = part->PagePos;
      const int oldTarget = part->TargetPage;
      part->SetPagePosition(position);
      part->NotifyPageChange(nullptr, old, oldTarget);
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
      RefreshPartInfo();
      return;
    }
    name = text.substr(colon + 1);
  }
  // With no pages there is nothing to rename, and an unchanged name is neither written nor
  // notified.
  if (part->PageCount() > 0 && name != part->GetPageName(part->CurPage)) {
    const std::string old = part->GetPageName(part->CurPage);
    part->SetPageName(part->CurPage, name);
    part->NotifyPageNameChange(nullptr, old);
  }
  RefreshPartInfo();
}

void THintEditF::ApplyEditValue(THintBox box, const std::string& text) {
  TObj* part = HeldPart();
  if (!part) return;
  ApplyBoxValue(*part, box, LeadingNumber(text), RadianDisplay);
  // Whatever ApplyBoxValue refused, the refresh puts the part's real value back into the box.
  RefreshPartInfo();
}

void THintEditF::StepBox(THintBox box, bool up, bool key, bool ctrl, bool shift) {
  const std::string& text = BoxTexts[static_cast<std::size_t>(box)];
  const double step = BoxStep(box, text, key, ctrl, shift);
  // Snaps the shown value to the step grid before adding one step: "  12.5" steps by 1, rounds to
  // 13 and becomes 14, or 12 when going down.
  const double value = std::floor(LeadingNumber(text) / step + 0.5) * step + (up ? step : -step);
  char typed[64];
  std::snprintf(typed, sizeof typed, "%.10g", value);
  ApplyEditValue(box, typed);
}

// The display entries only switch between degrees and radians. SizeApply and SizeAdjust select the
// part and hand off to the menu command or the data module, and all the other entries go to
// ApplyMenuEntry.
void THintEditF::ChangeMItemClick(THintMenuEntry entry) {
  using E = THintMenuEntry;
  if (entry == E::DegreeDisplay || entry == E::RadianDisplay) {
    RadianDisplay = entry == E::RadianDisplay;
    RefreshPartInfo();
    return;
  }
  TObj* part = HeldPart();
  if (!part) return;
  if (entry == E::SizeApply) {
    SelectPart(part);
    EngineCommandQueue().PostCommand(nullptr, MenuItemNumber(TMenuItemId::ApplyMag), PostedCode(TCommandPoster::PartInfoMagnification));
  } else if (entry == E::SizeAdjust) {
    SelectPart(part);
    if (TmExeDM) TmExeDM->ChangeMItemClick(TMenuItemId::ResizeUsedRect);
  } else {
    ApplyMenuEntry(*part, entry);
  }
  RefreshPartInfo();
}

void THintEditF::IconImgPaintBoxClick() {
  TObj* part = HeldPart();
  if (!part) return;
  SelectPart(part);
  // The part is selected before the edit-panel command is posted.
  EngineCommandQueue().PostCommand(part, kEditPanelArgument, PostedCode(TCommandPoster::PartInfoEditPanel));
}

// ---- Statement memo ----

void THintEditF::PostBuild(TObj* part) {
  EngineCommandQueue().PostCommand(nullptr, part, PostedCode(TCommandPoster::PartInfoRecompile));
}

// Source and LoadedEquMemo are set together, so the text counts as loaded. Only when build is set
// are the change flags raised and a rebuild posted.
void THintEditF::StoreAndBuild(TObj* part, bool build) {
  ChangeHub().BeforePartInfoChange(part, nullptr);
  part->Source = LoadedEquMemo = EquMemoText;
  if (build) {
    part->SetChangeFlags(part->ChangeFlags | kChangedInfo);
    PostBuild(part);
  }
  ChangeHub().AfterPartInfoChange(part, nullptr);
  // The statements are a step of their own: an undo of a later change (an
  // angle typed next) does not take them back with it.
  ChangeHub().MarkUndoStep();
}

void THintEditF::StoreEquMemo() {
  TObj* part = HeldPart();
  if (!part) return;
  // Trims the memo in place, then stores it only when it differs from both the loaded copy and the
  // part's source; a rebuild is posted only when the two still differ after Trim.
  EquMemoText = TrimRight(EquMemoText);
  // As with the part's memo: statements the user left as loaded are not
  // written back over what changed the part meanwhile.
  if (EquMemoText == TrimRight(LoadedEquMemo)) return;
  if (EquMemoText != part->Source) StoreAndBuild(part, Trim(EquMemoText) != Trim(part->Source));
}

void THintEditF::EquMemoExit() {
  if (!HeldPart()) return;
  StoreEquMemo();
  RefreshPartInfo();
}

bool THintEditF::EquMemoCtrlEnterPress() {
  if (!HeldPart()) return false;
  // Ctrl+Enter only raises a flag; the store and the build happen on key release.
  PendingBuild = true;
  return true;
}

void THintEditF::EquMemoKeyRelease() {
  TObj* part = HeldPart();
  if (!PendingBuild || !part) return;
  PendingBuild = false;
  // An unchanged text still posts a rebuild, so Ctrl+Enter always builds.
  if (EquMemoText != part->Source)
    StoreAndBuild(part, true);
  else
    PostBuild(part);
}

void THintEditF::EquMemoDragDrop() {
  TObj* part = HeldPart();
  if (!part) return;
  // What the memo holds goes into the part first: the editor may bind its
  // variables, and the memo is shown again from the part afterwards.
  StoreEquMemo();
  EditConnectorsModally(part);
  // The memo from the part's statements as they are now (the root when the
  // part went away meanwhile).
  RefreshPartInfo();
}

void THintEditF::ExecMItemClick() {
  if (TObj* part = HeldPart()) StoreAndBuild(part, true);
}

void THintEditF::EquResetMItemClick() {
  // Discards the edit by reloading from the part's source.
  if (TObj* part = HeldPart()) EquMemoText = LoadedEquMemo = MemoTextOf(part->Source);
  RefreshPartInfo();
}

void THintEditF::ShowEquationPosition(TObj* part, int line, int column) {
  // Memos are stored while the target is still the part they belong to, before the view moves on.
  if (part != TargetPart.Get()) {
    StorePartMemo();
    StoreEquMemo();
  }
  if (!part || !HeldPart()) return;
  SetTargetPart(part);
  RefreshPartInfo();
  const TMemoSelection selection = LineSelection(EquMemoText, line, column);
  // A negative length from LineSelection leaves the caret where it is.
  if (selection.Length >= 0) {
    EquSelection = selection;
    EquSelectionMoved = true;
  }
  Changed();
}

std::string THintEditF::GetWordAtCaret() const {
  if (!TargetPart) return {};
  return WordAtCaret(EquMemoText, EquSelection);
}

// A click only posts a command; the queued call, with fromQueue true, stores the statements and
// then saves.
void THintEditF::SaveToFileMItemClick(bool fromQueue) {
  if (!fromQueue) {
    EngineCommandQueue().PostCommand(nullptr, nullptr, PostedCode(TCommandPoster::PartInfoSaveText));
    return;
  }
  EquMemoExit();
  if (TObj* part = HeldPart(); part && ProgF) ProgF->SaveAllExpressions(part);
}

void THintEditF::LoadFromFileMItemClick(bool fromQueue) {
  if (!fromQueue) {
    EngineCommandQueue().PostCommand(nullptr, nullptr, PostedCode(TCommandPoster::PartInfoLoadText));
    return;
  }
  TObj* part = HeldPart();
  if (!part || !ProgF) return;
  ProgF->LoadAllExpressions(part);
  // The memo is refreshed only when loading changed the target's source.
  if (HeldPart() && EquMemoText != MemoTextOf(TargetPart->Source)) RefreshPartInfo();
  BoardHost().SetPending();
}

// The target changes first. A hidden window is then shown near the cursor, while a visible one is
// refreshed and hidden.
void TogglePartInfoWindow(TObj* part) {
  THintEditF& window = HintEditF();
  window.SetTargetPart(part);
  if (!window.Visible) {
    window.Show(true);
  } else {
    window.RefreshPartInfo();
    window.Hide();
  }
}

// Returns false when the line names no part or editing is not allowed. Otherwise it shows the
// window on that part, selects the part in the run engine if needed, and places the caret on the
// line.
bool FollowMessageLine(TObj* board, bool editable, const std::string& line) {
  int lineNumber = 0;
  TObj* part = TPrintF::FindLinePart(board, line, lineNumber);
  if (!part || !editable) return false;
  THintEditF& window = HintEditF();
  window.SetTargetPart(part);
  if (!window.Visible) window.Show(false);
  if (SelectedPart() != part) RunSelection().SelectAndRevealPart(part);
  window.ShowEquationPosition(part, lineNumber, 0);
  return true;
}
