/*
 * Holds the animation editor's state: the values its window's controls show, filled from one
 * target part by RefreshEditor, and the handlers that write each user edit back into that part. A
 * handler that changes a part of the shown board wraps the change in HubBefore and HubAfter, so it
 * is reported and closed as one undo step, and the Refreshing flag keeps handlers fired by a
 * refill from being taken as edits. Calls that may delete the part (page turns, stopping its
 * animation, deleting pages) are followed by a check of a TObjRef before the part is used again.
 * Page times live either in DefaultPageTime alone or in the PageTimes list, and NormalizePageTimes
 * folds an all-equal list back into the default. A timer tick animates the preview between two
 * fixed pictures with the current page's effect.
 */
#include "ui/panels/AnimEditF.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Glyph.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/CommandCode.h"
#include "script/CommandPosters.h"
#include "script/PartAnimation.h"
#include "script/RunControl.h"
#include "ui/editors/AnimEffectDM.h"
#include "ui/panels/PageTimeText.h"

namespace {

// The single editor, made by the first AnimEditF() call and kept for the rest of the process.
std::unique_ptr<TAnimEditF> Instance;

// AddPage does nothing once the part has this many pages.
constexpr int kMaxPages = 1000;
// LoopCountIndex 0 to 15 equals AnimCount; a larger count gets an extra item appended after these.
constexpr int kLoopItems = 16;  // "連続" and 1 to 15 times
// JumpPageIndex is JumpPage plus this, so index 0 is JumpPage -7 and index 7 is page 0.
constexpr int kJumpOffset = 7;  // the jump list starts at -7
// The page time that means a stop: any negative typed time is stored as this, and the total shows
// it when no page has a time of zero or more.
constexpr int kStopTime = -1000;
constexpr int kPreviewSize = 80;
// The preview's page numbers: as high as the picture (the caption text is
// sized at twice the picture's pixels).
constexpr int kPreviewGlyphHeight = 2 * kPreviewSize;

// Set by SetAnimEditWindow; while null, ShowAnimEditor only loads the editor's state.
TAnimEditWindow* gAnimEditWindow = nullptr;
// Effect word: bits 0-7 the effect time (shown capped at 16), bits 8-15 the variant, bits 16-23
// the class; SetEffectWord copies just these bits into the page words.
constexpr std::uint32_t kEffectBits = 0x00FFFFFF;
// The background kind, kept per page by SetEffectWord and masked off when words are compared.
constexpr std::uint32_t kBackgroundBits = 0x0F000000;
// Marks a word set for one page only; set on the current page's word when EffectAtPageChecked.
constexpr std::uint32_t kPerPageBit = 0x80000000;
// The RunFlags bit ApplyRunIndicator reads for parts that start when shown.
constexpr std::uint8_t kShownFlag = 0x10;
// The low nibble of MouseFlags, the drag mode index.
constexpr std::uint8_t kMouseDragBits = 0x0F;
constexpr std::uint8_t kStepOnPassOver = 0x10;
// Mouse modes that need a second page.
constexpr int kClickToNextPage = 1;
// When a deletion leaves one page, DeleteSelectedPages clears these two modes from the low nibble
// of MouseModes.
constexpr int kClickRunsCount = 3;

// Position equals AnimCount; ShowLoopCount copies the list and may append one more item.
const char* const kLoopCountNames[kLoopItems] = {"連続", "１回", "２回", "３回", "４回", "５回", "６回", "７回",
                                                 "８回", "９回", "10回", "11回", "12回", "13回", "14回", "15回"};
// JumpPage -7 to -1 in order; JumpPageItems follows them with the parent's pages.
const char* const kJumpNames[kJumpOffset] = {"-7:ｸﾘｯｸで移動しない", "-6:ｱﾆﾒ効果なしで前", "-5:ｱﾆﾒ効果なしで次",
                                             "-4:前ﾍﾟｰｼﾞ(先頭まで)", "-3:次ﾍﾟｰｼﾞ(最後まで)", "-2:ひとつ前のﾍﾟｰｼﾞ",
                                             "-1:ひとつ次のﾍﾟｰｼﾞ"};

// Milliseconds as seconds with three decimals in seven characters: 1500 gives "  1.500", 50 gives
// "  0.050".
std::string Seconds(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%7.3f", ms * 0.001);
  return text;
}

// The board the presenter shows, else the engine's board part, else null.
TObj* ShownBoard() {
  if (TObj* board = BoardPresenter().ShownBoard()) return board;
  return TmExeDM ? TmExeDM->BoardPart : nullptr;
}

// Ors kChangedAll into the part's change flags, keeping any flags already set.
void MarkChanged(TObj& part) { part.SetChangeFlags(static_cast<std::uint8_t>(part.ChangeFlags | kChangedAll)); }

// Turns the part to a page as the user asks, not as its animation would:
// the running flag is held set for the call.
void TurnTo(TObj& part, double position) {
  const std::uint8_t running = part.AnimRunning;
  part.AnimRunning = 1;
  // SetPagePosition may remove the part; the running flag is put back only when the ref shows it
  // still exists.
  TObjRef alive = &part;
  part.SetPagePosition(position);
  if (alive) part.AnimRunning = running;
}

// The shown effect word: the current page's without the background kind when
// the part has a word per page, else the default word.
std::uint32_t ShownWord(const TObj& part) {
  return part.PageEffects ? part.GetPageEffect() & ~kBackgroundBits : part.DefaultPageEffect;
}

}  // namespace

// Draws the plain first-page picture so Preview holds a picture from the start.
TAnimEditF::TAnimEditF() { DrawPreview(0); }

TAnimEditF::~TAnimEditF() = default;

TAnimEditF& AnimEditF() {
  if (!Instance) Instance = std::make_unique<TAnimEditF>();
  return *Instance;
}

void SetAnimEditWindow(TAnimEditWindow* window) { gAnimEditWindow = window; }

// Loads the menu's part (the run root when it has none) with a forced refresh, which also covers
// the case where the target did not change, then shows the window if one is registered.
void ShowAnimEditor(TTmExeDM& engine) {
  TAnimEditF& editor = AnimEditF();
  editor.SetTargetPart(engine.MenuTargetPart());
  editor.RefreshEditor(true);
  if (gAnimEditWindow) gAnimEditWindow->ShowWindow();
}

void TAnimEditF::SetTargetPart(TObj* part) {
  // No part means the run root.
  if (!part) part = RunControl().GetRunRoot();
  // Same part: nothing to reload here.
  if (TargetPart == part) return;
  TargetPart = part;
  RefreshEditor(true);
}

TObj* TAnimEditF::Target() {
  TObj* part = TargetPart.Get();
  if (!part) return nullptr;
  // The part counts while it is, or lies inside, the shown board or the run root; a null board is
  // skipped.
  for (TObj* board : {ShownBoard(), RunControl().GetRunRoot()})
    if (board && (board == part || board->Contains(part))) return part;
  // Deleted by a script, undone or removed by a peer: no longer edited here.
  TargetPart = TObjRef();
  return nullptr;
}

// Only the shown board counts here, not the run root, so edits to a part found only in the run
// board are neither bracketed nor undo steps.
bool TAnimEditF::InMainBoard(TObj* part) const {
  TObj* board = ShownBoard();
  return board && (board == part || board->Contains(part));
}

void TAnimEditF::HubBefore(TObj* part) {
  if (InMainBoard(part)) ChangeBrackets().BeforePartInfoChange(part, nullptr);
}

void TAnimEditF::HubAfter(TObj* part) {
  if (!InMainBoard(part)) return;
  ChangeBrackets().AfterPartInfoChange(part, nullptr);
  // Each bracketed change closes one undo step.
  RunStepReports().MarkUndoStep();
}

// ---- Filling the controls ----

void TAnimEditF::RefreshEditor(bool force) {
  TObj* part = Target();
  if (!part) {
    // No target: GroupsShown false hides the groups, and the other fields keep whatever they last
    // held.
    Caption = "ｱﾆﾒｰｼｮﾝ設定 -";
    GroupsShown = false;
    return;
  }
  // Held while fields change so the handlers the view fires meanwhile do nothing.
  Refreshing = true;
  Caption = part->Parent ? "ｱﾆﾒｰｼｮﾝ設定 - " + part->GetPathBelowRoot() : "ｱﾆﾒｰｼｮﾝ設定 - (ボード)";
  GroupsShown = true;
  // A control part disables the run settings; a control parent disables the parent actions.
  const bool control = part->Kind == kKindControl;
  DeletePageEnabled = part->PageCount() > 1;
  MouseDragEnabled = part->Parent != nullptr;
  RunSettingsEnabled = !control;
  ParentActionsEnabled = part->Parent && part->Parent->Kind != kKindControl;
  RunStatusChecked = part->AnimRunning != 0;
  PauseDown = RunControl().IsRunPaused();
  StartAnimChecked = part->DispAnim != 0;
  AutoAnimChecked = part->LoopAnim != 0;
  // Each Shows check skips the focused control unless forced, so text being typed there is not
  // overwritten.
  if (Shows(TAnimControl::LoopCount, force)) ShowLoopCount(*part, force);
  if (Shows(TAnimControl::Time1, force)) Time1Text = Seconds(part->AnimMinWait);
  if (Shows(TAnimControl::Time2, force)) Time2Text = Seconds(part->AnimMaxWait);
  ShowPageGrid(*part, force);
  // The high nibble of MouseModes is the parent animation type.
  if (Shows(TAnimControl::ParentAnimType, force)) ParentAnimTypeIndex = part->MouseModes >> 4;
  if (Shows(TAnimControl::MouseDrag, force)) MouseDragIndex = part->MouseFlags & kMouseDragBits;
  // The low nibble is capped at 5 so the index stays within the list.
  if (Shows(TAnimControl::AnimType, force)) AnimTypeIndex = std::min(part->MouseModes & 0x0F, 5);
  if (Shows(TAnimControl::NextPageAtCursor, force)) NextPageAtCursorChecked = (part->MouseFlags & kStepOnPassOver) != 0;
  // JumpPage below -7 shows the first item; JumpPage 3 selects index 10.
  if (Shows(TAnimControl::JumpPage, force)) JumpPageIndex = std::max<int>(part->JumpPage, -kJumpOffset) + kJumpOffset;
  // A mode out of range is shown as none; the refresh writes nothing.
  ModeChecked = part->AnimMode >= 1 && part->AnimMode <= 3 ? part->AnimMode : 0;
  AutoZeroPageChecked = part->AutoZeroPage != 0;
  IntPageChecked = part->StepAnim != 0;
  ShowEffect(*part, force);
  Refreshing = false;
}

void TAnimEditF::ShowLoopCount(TObj& part, bool) {
  LoopCountItems.assign(std::begin(kLoopCountNames), std::end(kLoopCountNames));
  // A count of 16 or more appends its own item and selects it: AnimCount 20 adds "20回" as index
  // 16.
  if (part.AnimCount >= kLoopItems) {
    LoopCountItems.push_back(std::to_string(part.AnimCount) + "回");
    LoopCountIndex = kLoopItems;
  } else {
    LoopCountIndex = part.AnimCount;
  }
  LoopCountText = LoopCountItems[static_cast<size_t>(LoopCountIndex)];
}

void TAnimEditF::ShowPageGrid(TObj& part, bool force) {
  const int count = part.PageCount();
  // Rows are "index(id):name" with the time text; a negative page count gives an empty grid.
  GridRows.resize(static_cast<size_t>(std::max(count, 0)));
  int total = 0;
  bool anyTime = false;
  for (int i = 0; i < count; ++i) {
    const int ms = part.GetPageTime(i);
    GridRows[static_cast<size_t>(i)] = {std::to_string(i) + "(" + std::to_string(part.GetPageId(i)) +
                                            "):" + part.GetPageName(i),
                                        ::PageTimeText(ms)};
    // Stops are left out of the total: times 500, -1000 and 300 give 800.
    if (ms >= 0) total += ms, anyTime = true;
  }
  // All stops, or no pages, show the stop total.
  const int whole = anyTime ? total : kStopTime;
  if (Shows(TAnimControl::TotalTime, force)) TotalText = ::PageTimeText(whole);
  if (Shows(TAnimControl::TotalScroll, force)) TotalScrollPosition = ScrollForPageTime(whole);
  // A focused grid keeps its scroll and selection.
  if (!Shows(TAnimControl::PageGrid, force)) return;
  const int page = part.CurPage;
  // Keeps the current page among the seven rows from TopRow: page 10 with TopRow 0 moves TopRow to
  // 4.
  if (page < TopRow) TopRow = page;
  if (page > TopRow + 6) TopRow = page - 6;
  // A selection that starts at the current page keeps its extent, clamped to the pages; any other
  // collapses onto the current page.
  if (SelectionFirst == page) {
    SelectionLast = std::clamp(SelectionLast, SelectionFirst, std::max(count - 1, 0));
  } else {
    SelectionFirst = SelectionLast = std::max(page, 0);
  }
  ShowSelectedTotal(part);
}

int TAnimEditF::SelectedSum(TObj& part) {
  int sum = 0;
  // Sums the raw times, stops included, so pages 500 and -1000 give -500.
  for (int i = SelectionFirst; i <= SelectionLast && i < part.PageCount(); ++i) sum += part.GetPageTime(i);
  return sum;
}

void TAnimEditF::ShowSelectedTotal(TObj& part) {
  const int sum = SelectedSum(part);
  // While the page time edit has the focus its typed text stays; the scroll bar still follows.
  if (Focus != TAnimControl::PageTime) PageTimeText = ::PageTimeText(sum, true);
  TimeScrollPosition = ScrollForPageTime(sum);
}

void TAnimEditF::ShowEffect(TObj& part, bool force) {
  const std::uint32_t shown = ShownWord(part);
  // The checkbox shows true when the shown word has the per-page marker or any page's word,
  // background masked off, differs from it.
  bool differs = (shown & kPerPageBit) != 0;
  if (part.PageEffects)
    for (std::uint32_t word : *part.PageEffects) differs = differs || (word & ~kBackgroundBits) != shown;
  EffectAtPageChecked = differs;
  if (Shows(TAnimControl::EffectTime, force)) EffectTimePosition = std::min<int>(shown & 0xFF, 16);
  const int effectClass = static_cast<int>((shown >> 16) & 0xFF);
  if (Shows(TAnimControl::AnimEffect, force)) EffectClassIndex = std::min(effectClass, 5);
  if (!Shows(TAnimControl::AnimParam, force)) return;
  // Names are looked up by class minus one; when no list comes back the single item "なし" is shown.
  const std::vector<std::string>* names = AnimEffectDM().GetVariantNames(effectClass - 1);
  ParamItems = names ? *names : std::vector<std::string>{"なし"};
  const int variant = static_cast<int>((shown >> 8) & 0xFF);
  // A variant the list lacks shows the first item; the word is put right by
  // the next change of the class, never by a refresh.
  ParamIndex = variant < static_cast<int>(ParamItems.size()) ? variant : 0;
}

// ---- Settings ----

void TAnimEditF::CBoxClick(TAnimControl sender) {
  TObj* part = Target();
  // Ignored during a refresh; Refreshing is then held across the write so events it triggers are
  // ignored too.
  if (Refreshing || !part) return;
  Refreshing = true;
  TObjRef alive = part;
  HubBefore(part);
  using C = TAnimControl;
  // The current page's word, read once; the effect cases build the new word from it.
  const std::uint32_t word = part->GetPageEffect();
  switch (sender) {
    case C::AutoZeroPage: part->AutoZeroPage = AutoZeroPageChecked; break;
    case C::StartAnim: part->DispAnim = StartAnimChecked; break;
    case C::AutoAnim: part->LoopAnim = AutoAnimChecked; break;
    case C::LoopCount: {
      int count = LoopCountIndex;
      // An index outside the fixed items is read from the text; atoi gives 0, continuous, for text
      // without a number.
      if (LoopCountIndex < 0 || LoopCountIndex >= kLoopItems) count = std::atoi(LoopCountText.c_str());
      // The count is a byte: 256 must not become 0, continuous.
      part->SetRepeatCount(std::clamp(count, 0, 255));
      ShowLoopCount(*part, true);
      break;
    }
    case C::IntPage:
      part->StepAnim = IntPageChecked;
      // Turning integer pages on snaps the position down, 2.7 to page 2.
      if (IntPageChecked) part->SetPagePosition(std::floor(part->PagePos));
      break;
    case C::MouseDrag:
      // Only the low nibble is replaced; the NextPageAtCursor bit stays.
      part->MouseFlags = static_cast<std::uint8_t>((part->MouseFlags & ~kMouseDragBits) | (MouseDragIndex & 0x0F));
      break;
    case C::AnimType:
      part->MouseModes = static_cast<std::uint8_t>((part->MouseModes & 0xF0) | (AnimTypeIndex & 0x0F));
      break;
    case C::ParentAnimType:
      // The parent type goes into the high nibble, the part's own type stays in the low one.
      part->MouseModes = static_cast<std::uint8_t>((part->MouseModes & 0x0F) | (ParentAnimTypeIndex & 0x0F) << 4);
      break;
    case C::NextPageAtCursor:
      part->MouseFlags = static_cast<std::uint8_t>(NextPageAtCursorChecked ? part->MouseFlags | kStepOnPassOver
                                                                           : part->MouseFlags & ~kStepOnPassOver);
      break;
    case C::JumpPage:
      // The index is clamped to 0 to 1007, giving JumpPage -7 to 1000.
      part->JumpPage = static_cast<std::int16_t>(std::clamp(JumpPageIndex, 0, 1000 + kJumpOffset) - kJumpOffset);
      break;
    // Replaces the low byte with the effect time, clamped to 0 to 16.
    case C::EffectTime: SetEffectWord((word & ~0xFFu) | std::uint32_t(std::clamp(EffectTimePosition, 0, 16))); break;
    case C::AnimEffect: {
      const int effectClass = std::clamp(EffectClassIndex, 0, 5);
      std::uint32_t next = (word & ~0x00FF0000u) | std::uint32_t(effectClass) << 16;
      // A variant the new class lacks (and any for no class or a random
      // one) starts again from the first.
      const int variant = static_cast<int>((word >> 8) & 0xFF);
      // Items counts the variants plus one; old variant 3 with a class of two variants gives 3
      // items, so the variant is reset to 0.
      const int items = EffectVariantCount(effectClass) + 1;
      if (EffectVariantCount(effectClass) == 0 || variant >= items) next &= ~0xFF00u;
      SetEffectWord(next);
      break;
    }
    case C::AnimParam: SetEffectWord((word & ~0xFF00u) | std::uint32_t(std::clamp(ParamIndex, 0, 255)) << 8); break;
    // Rewrites the current word, so toggling the checkbox moves it between one page and all pages.
    case C::EffectAtPage: SetEffectWord(word); break;
    default: break;
  }
  // Runs after every control while a valid mode is checked; modes 2 and 3 pull a position beyond
  // the last page back onto it.
  if (alive && ModeChecked >= 1 && ModeChecked <= 3) {
    part->AnimMode = static_cast<std::uint8_t>(ModeChecked);
    const int last = part->PageCount() - 1;
    if (ModeChecked >= 2 && part->PagePos > last) part->SetPagePosition(last);
  }
  if (alive) ApplyRunIndicator(*part, sender);
  if (alive) MarkChanged(*part);
  // Cleared before any return so the next refresh is not blocked.
  Refreshing = false;
  if (!alive) return;
  HubAfter(part);
  // Not forced, so a focused control keeps its text.
  RefreshEditor(false);
  BoardPresenter().SetPending();
}

void TAnimEditF::ApplyRunIndicator(TObj& part, TAnimControl sender) {
  // The animation is started or stopped only while a run is going.
  if (!RunControl().IsRunStarted()) return;
  if (sender == TAnimControl::StartAnim || sender == TAnimControl::AutoAnim)
    RunStatusChecked = part.DispAnim ? (part.RunFlags & kShownFlag) != 0 : part.LoopAnim != 0;
  if (RunStatusChecked == (part.AnimRunning != 0)) return;
  if (RunStatusChecked) {
    // Starts with the part's own repeat count.
    PartAnimation().StartPartAnimation(&part, part.AnimCount, 0, nullptr);
  } else {
    TObjRef alive = &part;
    PartAnimation().StopPartAnimation(&part, nullptr);
    // After stopping, the position snaps to the current page if the part still exists.
    if (alive) part.SetPagePosition(part.CurPage);
  }
}

void TAnimEditF::SetEffectWord(std::uint32_t word) {
  TObj* part = Target();
  if (!part) return;
  const size_t count = static_cast<size_t>(std::max(part->PageCount(), 0));
  // The per-page list starts without effects, each page keeping the
  // background kind it had.
  if (!part->PageEffects) part->PageEffects.emplace(count, part->DefaultPageEffect & kBackgroundBits);
  std::vector<std::uint32_t>& words = *part->PageEffects;
  // A list shorter than the page count is padded with the default's background kind.
  if (words.size() < count) words.resize(count, part->DefaultPageEffect & kBackgroundBits);
  // Only the effect and the per-page marker change: every page keeps its
  // background kind (white, transparent, file, camera).
  auto with = [&](std::uint32_t old, bool perPage) {
    return (old & kBackgroundBits) | (word & kEffectBits) | (perPage ? kPerPageBit : 0);
  };
  // Per page: only the current page's word changes and gets the marker; otherwise every page's
  // word is rewritten with the marker cleared.
  if (EffectAtPageChecked) {
    if (part->CurPage >= 0 && static_cast<size_t>(part->CurPage) < words.size())
      words[static_cast<size_t>(part->CurPage)] = with(words[static_cast<size_t>(part->CurPage)], true);
  } else {
    for (std::uint32_t& w : words) w = with(w, false);
  }
}

void TAnimEditF::EditExit(TAnimControl edit) {
  TObj* part = Target();
  if (Refreshing || !part || (edit != TAnimControl::Time1 && edit != TAnimControl::Time2)) return;
  const bool first = edit == TAnimControl::Time1;
  // The typed seconds as milliseconds, stored in a 16-bit field.
  const auto ms = static_cast<std::uint16_t>(ReadWaitTime(first ? Time1Text : Time2Text));
  std::uint16_t& stored = first ? part->AnimMinWait : part->AnimMaxWait;
  // Only parts of the shown board are written; for others the forced refresh below puts the stored
  // value back into the edit.
  if (InMainBoard(part) && ms != stored) {
    HubBefore(part);
    stored = ms;
    MarkChanged(*part);
    HubAfter(part);
  }
  // Forced so both edits show the stored values in the standard format.
  RefreshEditor(true);
}

void TAnimEditF::UpDownClick(TAnimControl edit, bool up, bool ctrl, bool shift) {
  if (edit != TAnimControl::Time1 && edit != TAnimControl::Time2) return;
  std::string& text = edit == TAnimControl::Time1 ? Time1Text : Time2Text;
  // Steps of 0.01 s with Ctrl, 1 s with Shift, else 0.1 s.
  const double step = ctrl ? 0.01 : shift ? 1.0 : 0.1;
  double value = std::atof(text.c_str()) + (up ? step : -step);
  // Rounded to a multiple of the step and kept within 0 to 600 s: "1.234" up by 0.1 gives 1.3.
  value = std::clamp(std::floor(value / step + 0.5) * step, 0.0, 600.0);
  text = Seconds(static_cast<int>(std::lround(value * 1000)));
  EditExit(edit);
}

// ---- Page times ----

void TAnimEditF::PageTimeGridClick(int first, int last) {
  TObj* part = Target();
  if (!part) return;
  const int count = part->PageCount();
  // Orders and clamps the rows: first 5, last 2 with four pages gives 2 to 3.
  SelectionFirst = std::clamp(std::min(first, last), 0, std::max(count - 1, 0));
  SelectionLast = std::clamp(std::max(first, last), SelectionFirst, std::max(count - 1, 0));
  TObjRef alive = part;
  // Selecting rows turns the part to the first of them.
  if (SelectionFirst != part->CurPage) {
    TurnTo(*part, SelectionFirst);
    if (!alive) return;
    MarkChanged(*part);
    // The turn may land on another page; a forced refresh then resyncs the grid.
    if (part->CurPage != SelectionFirst) RefreshEditor(true);
  }
  if (alive) ShowSelectedTotal(*part);
}

void TAnimEditF::ScaleSelectedTimes(TObj& part, int total) {
  const int count = part.PageCount();
  const int last = std::min(SelectionLast, count - 1);
  if (SelectionFirst > last) return;
  const int sum = SelectedSum(part);
  // The per-page list is made from the default time when the part has none.
  if (!part.PageTimes) part.PageTimes.emplace(static_cast<size_t>(count), part.DefaultPageTime);
  part.PageTimes->resize(static_cast<size_t>(count), part.DefaultPageTime);
  std::vector<std::int32_t>& times = *part.PageTimes;
  const int n = last - SelectionFirst + 1;
  for (int i = SelectionFirst; i <= last; ++i) {
    std::int32_t& t = times[static_cast<size_t>(i)];
    // Proportional when the old sum is not zero: 200 and 300 scaled to a total of 1000 become 400
    // and 600; with a zero sum each gets an equal share, 1000 over three pages giving 333.
    if (total < 0)
      t = kStopTime;  // a stop stays a stop on every selected page
    else if (sum != 0)
      t = static_cast<std::int32_t>(std::trunc(static_cast<double>(t) * total / sum + 0.5));
    else
      t = total / n;
  }
  MarkChanged(part);
}

void TAnimEditF::PageTimeEditExit() {
  TObj* part = Target();
  if (Refreshing || !part) return;
  int typed = ReadPageTime(PageTimeText);
  // Any negative entry becomes the stop value.
  if (typed < 0) typed = kStopTime;
  // An unchanged total stores nothing and makes no undo step.
  if (typed != SelectedSum(*part)) {
    HubBefore(part);
    ScaleSelectedTimes(*part, typed);
    NormalizePageTimes();
    HubAfter(part);
  }
  // Focus is dropped so the refresh rewrites the edit.
  Focus = Focus == TAnimControl::PageTime ? TAnimControl::None : Focus;
  RefreshEditor(false);
}

void TAnimEditF::PageTimeEditKeyDown(bool up, bool ctrl, bool shift) {
  TObj* part = Target();
  if (Refreshing || !part) return;
  // Steps of 10 ms with Ctrl, 1000 ms with Shift, else 100 ms.
  const int step = ctrl ? 10 : shift ? 1000 : 100;
  int value = std::max(ReadPageTime(PageTimeText) + (up ? step : -step), 0);
  // Rounded to a multiple of the step: 250 up by 100 gives 350, then 400.
  value = static_cast<int>(std::floor(static_cast<double>(value) / step + 0.5)) * step;
  const int count = part->PageCount();
  HubBefore(part);
  // A selection over all pages sets the default and fills the list; otherwise only the selected
  // pages are set in the list.
  if (SelectionFirst == 0 && SelectionLast >= count - 1) {
    SetAllTimes(*part, value);
  } else {
    if (!part->PageTimes) part->PageTimes.emplace(static_cast<size_t>(count), part->DefaultPageTime);
    part->PageTimes->resize(static_cast<size_t>(count), part->DefaultPageTime);
    for (int i = SelectionFirst; i <= SelectionLast && i < count; ++i) (*part->PageTimes)[static_cast<size_t>(i)] = value;
    MarkChanged(*part);
  }
  NormalizePageTimes();
  HubAfter(part);
  RefreshEditor(true);
}

void TAnimEditF::SetAllTimes(TObj& part, int ms) {
  // Fills the list when there is one, so both forms agree.
  part.DefaultPageTime = ms;
  if (part.PageTimes) std::fill(part.PageTimes->begin(), part.PageTimes->end(), ms);
  MarkChanged(part);
}

void TAnimEditF::ApplyTotal(TObj& part, int total) {
  const int count = part.PageCount();
  if (count <= 0) return;
  if (part.PageTimes) part.PageTimes->resize(static_cast<size_t>(count), part.DefaultPageTime);
  std::int64_t r = 0;
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (const int t = part.GetPageTime(i); t >= 0) r += t, ++n;
  // All stops: every time becomes 0 and all pages share the total.
  if (n == 0) {
    n = count;
    SetAllTimes(part, 0);
  }
  if (total < 0) {
    SetAllTimes(part, kStopTime);
  } else if (!part.PageTimes) {
    part.DefaultPageTime = total / n;
  } else if (total == 0) {
    SetAllTimes(part, 0);
  } else {
    // Each time grows by its share of the difference, rounded up when the
    // total grows and down when it shrinks, in exact integers.
    const std::int64_t delta = std::int64_t{total} - r;
    // Rounds away from zero in the direction of delta: times 100 and 200 with r 300 and total 400
    // grow by 34 and 67, giving 134 and 267.
    auto divide = [&](std::int64_t a, std::int64_t b) {
      const std::int64_t q = a / b, rest = a % b;
      if (rest == 0) return q;
      return delta >= 0 ? (rest > 0 ? q + 1 : q) : (rest < 0 ? q - 1 : q);
    };
    for (std::int32_t& t : *part.PageTimes) {
      if (t < 0) continue;
      // When every counted time is 0, each grows by an equal share of delta.
      const std::int64_t grow = r == 0 ? divide(delta, n) : divide(delta * t, r);
      // Each result is kept within 0 to 2000000000; stops were skipped above.
      t = static_cast<std::int32_t>(std::clamp<std::int64_t>(t + grow, 0, 2000000000));
    }
  }
  MarkChanged(part);
}

void TAnimEditF::TotalPageTimeEditExit() {
  TObj* part = Target();
  if (Refreshing || !part) return;
  HubBefore(part);
  ApplyTotal(*part, ReadPageTime(TotalText));
  NormalizePageTimes();
  HubAfter(part);
  Focus = Focus == TAnimControl::TotalTime ? TAnimControl::None : Focus;
  RefreshEditor(false);
}

void TAnimEditF::TimeScrollBarChange(TAnimControl bar, int position) {
  TObj* part = Target();
  if (Refreshing || !part) return;
  // The position is clamped to the stop position and turned into milliseconds.
  const int value = PageTimeAtScroll(std::clamp(position, 0, kStopPosition));
  HubBefore(part);
  if (bar == TAnimControl::TimeScroll) {
    // The selection bar scales only when it moved off the position for the current sum.
    if (ScrollForPageTime(SelectedSum(*part)) != position) ScaleSelectedTimes(*part, value);
  } else {
    // The total bar at 0 zeroes the list first, then applies the total.
    if (position == 0 && part->PageTimes) std::fill(part->PageTimes->begin(), part->PageTimes->end(), 0);
    ApplyTotal(*part, value);
  }
  NormalizePageTimes();
  HubAfter(part);
  RefreshEditor(true);
}

void TAnimEditF::NormalizePageTimes() {
  TObj* part = Target();
  if (!part || !part->PageTimes) return;
  std::vector<std::int32_t>& times = *part->PageTimes;
  // An all-equal list folds into the default: 300, 300, 300 becomes a default of 300 and no list.
  if (!times.empty() && std::all_of(times.begin(), times.end(), [&](std::int32_t t) { return t == times.front(); })) {
    part->DefaultPageTime = times.front();
    part->PageTimes.reset();
  } else {
    // A mixed list stays and the default becomes 0.
    part->DefaultPageTime = 0;
  }
}

// ---- Pages ----

void TAnimEditF::AddPage(bool copyShown) {
  TObj* part = Target();
  // Needs the engine and a page count below the limit.
  if (!part || !TmExeDM || part->PageCount() >= kMaxPages) return;
  TmExeDM->InsertPage(part, copyShown, true, copyShown);
  RunStepReports().MarkUndoStep();
  RefreshEditor(true);
}

void TAnimEditF::AddNewPageBtnClick() { AddPage(false); }

void TAnimEditF::AddSamePageBtnClick() { AddPage(true); }

void TAnimEditF::DeletePageBtnClick() {
  // Posted to the engine's command queue instead of deleting here.
  EngineCommandQueue().PostCommand(nullptr, nullptr, PostedCode(TCommandPoster::AnimEditDeleteButton));
}

void TAnimEditF::DeleteSelectedPages() {
  TObj* part = Target();
  // Deleting keeps a second deletion out while the progress window pumps events.
  if (!part || Deleting) return;
  Deleting = true;
  DeletePageEnabled = false;
  const int count = part->PageCount();
  const int first = std::max(SelectionFirst, 0);
  int last = std::max(SelectionLast, first);
  // One page always stays.
  if (first == 0 && last >= count - 1) last = count - 2;
  TObjRef alive = part;
  const bool board = TmExeDM && part == TmExeDM->BoardPart;
  // The progress pumps: the guard flag above keeps a second deletion out,
  // and each page is looked up again after it.
  SetProgressTitle("ﾍﾟｰｼﾞ削除中", false);
  // From the last page down so lower indices stay valid; stops when the part is gone.
  for (int i = last; i >= first && alive; --i) {
    // The percentage done: three pages give 0, 33 and 66.
    UpdateProgress("", (last - i) * 100 / (last - first + 1));
    if (i >= part->PageCount()) continue;
    // The board part is turned to the page and its current page deleted by the engine; any other
    // part deletes the page by index.
    if (board) {
      TurnTo(*part, i);
      if (alive) TmExeDM->DeleteCurrentPage();
    } else {
      part->DeletePage(i, nullptr);
    }
  }
  SetProgressTitle("", false);
  Deleting = false;
  if (!alive) return;
  DeletePageEnabled = part->PageCount() >= 2;
  const int mode = part->MouseModes & 0x0F;
  // A single page left clears the modes that need a second page.
  if (part->PageCount() == 1 && (mode == kClickToNextPage || mode == kClickRunsCount))
    part->MouseModes = static_cast<std::uint8_t>(part->MouseModes & 0xF0);
  RunStepReports().MarkUndoStep();
  // The selection collapses onto the current page.
  SelectionFirst = SelectionLast = std::clamp(part->CurPage, 0, part->PageCount() - 1);
  RefreshEditor(true);
  BoardPresenter().SetPending();
}

void TAnimEditF::MoveBtnClick(bool toPrevious) {
  TObj* part = Target();
  // Only parts of the shown board can move pages.
  if (!part || !InMainBoard(part)) return;
  const int count = part->PageCount();
  const int first = SelectionFirst, last = std::max(SelectionLast, SelectionFirst);
  // The neighbour page moves across the selection: moving rows 2 to 3 back moves page 1 to 3;
  // moving them on moves page 4 to 2.
  const int moved = toPrevious ? first - 1 : last + 1;
  const int to = toPrevious ? last : first;
  // A selection at either end leaves nothing to move.
  if (moved < 0 || moved >= count || to < 0 || to >= count) return;
  TObjRef alive = part;
  const bool board = TmExeDM && part == TmExeDM->BoardPart;
  if (board) {
    // The page's drawing moves with it: the engine renames the drawing
    // streams through a free name, from the gap on.
    TmExeDM->ApplyPageEdit(0, moved, moved, to);
  } else {
    part->MovePage(moved, to, nullptr);
  }
  if (!alive) return;
  // The selection follows its pages one row back or on.
  const int position = toPrevious ? first - 1 : first + 1;
  SelectionFirst = position;
  SelectionLast = position + (last - first);
  TurnTo(*part, position);
  if (!alive) return;
  if (board) TmExeDM->SelectPageDrawData();
  MarkChanged(*part);
  RunStepReports().MarkUndoStep();
  RefreshEditor(true);
}

// ---- Preview ----

void TAnimEditF::DrawPreview(std::uint32_t word) {
  // The pictures: red with a white "０" for the first page, blue with a
  // white "１" for the second.
  auto picture = [](std::uint32_t colour, const char* digit) {
    auto image = std::make_unique<TImg>(kPreviewSize, kPreviewSize);
    image->Fill(colour);
    DrawCaptionText(*image, digit, kPreviewGlyphHeight, 0xFFFFFF, true);
    return image;
  };
  std::unique_ptr<TImg> red = picture(0xFFFF0000, "０");
  std::unique_ptr<TImg> blue = picture(0xFF0000FF, "１");
  // Word 0: the first picture alone, without effect.
  if (word == 0) {
    Preview = std::move(red);
    return;
  }
  // Phase below 1 runs the effect from red to blue at that phase; phase 1 to 2 runs it from blue
  // to red at phase minus 1.
  const bool first = PreviewPhase < 1;
  TImg& target = first ? *red : *blue;
  TImg& source = first ? *blue : *red;
  AnimEffectDM().ApplyEffect(target, &source, word, first ? PreviewPhase : PreviewPhase - 1, nullptr);
  Preview = first ? std::move(red) : std::move(blue);
}

void TAnimEditF::AnimTimerTimer() {
  // A progress window (a deletion here or elsewhere) holds the preview.
  if (InPreview || IsProgressShown()) return;
  TObj* part = Target();
  if (!part) {
    // A part that left the board leaves the editor empty.
    if (GroupsShown) RefreshEditor(true);
    return;
  }
  InPreview = true;
  // During a run the non-forced refresh may drop the target, so it is looked up again.
  if (RunControl().IsRunStarted()) RefreshEditor(false);
  part = Target();
  if (!part || RunControl().IsRunPaused()) {
    InPreview = false;
    return;
  }
  const std::uint32_t word = part->GetPageEffect();
  // Class 0: the first tick after an effect resets the phase and draws the plain picture once;
  // later ticks return early.
  if (((word >> 16) & 0xFF) == 0) {
    if (!EffectShown) {
      InPreview = false;
      return;
    }
    EffectShown = false;
    PreviewPhase = 0;
  } else {
    EffectShown = true;
  }
  // Keeps the phase cycling through 0 to 2: 2.1 becomes 0.1.
  if (PreviewPhase > 2) PreviewPhase -= 2;
  DrawPreview(((word >> 16) & 0xFF) == 0 ? 0 : word);
  const int quarters = static_cast<int>(word & 0xFF);
  // Effect time 4 adds 0.2 per tick, so two pictures take ten ticks; time 0 adds 0.1.
  PreviewPhase += quarters != 0 ? 0.8 / quarters : 0.1;
  InPreview = false;
}

void TAnimEditF::PauseBtnClick() {
  RunControl().TogglePause();
  PauseDown = RunControl().IsRunPaused();
}

std::vector<std::string> TAnimEditF::JumpPageItems() {
  std::vector<std::string> items(std::begin(kJumpNames), std::end(kJumpNames));
  TObj* part = Target();
  if (!part) return items;
  const TObj* parent = part->Parent;
  // A part without parent lists one page.
  const int pages = parent ? parent->PageCount() : 1;
  // The list reaches at least the current JumpPage, capped at 1000, so it stays selectable: three
  // parent pages and JumpPage 5 add six rows, the last three as "(3):" to "(5):".
  const int count = std::max(pages, std::min<int>(part->JumpPage, 1000) + 1);
  for (int i = 0; i < count; ++i)
    items.push_back(parent && i < pages ? std::to_string(i) + ":" + parent->GetPageName(i)
                                        : "(" + std::to_string(i) + "):");
  return items;
}

void TAnimEditF::FormHide() {
  // The run does not stay paused behind a closed editor.
  if (PauseDown && RunControl().IsRunPaused()) RunControl().TogglePause();
  PauseDown = false;
  // The target is dropped, so the next show loads its part afresh.
  TargetPart = TObjRef();
  Focus = TAnimControl::None;
}
