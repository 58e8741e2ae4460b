// Applying journal entries: a group of entries is stored first and notified
// in a second pass, through the part operations a user or a statement would
// use, with the record part as the source of the change.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/TextRules.h"
#include "journal/BoardPageLayer.h"
#include "journal/CommToBLink.h"
#include "journal/DrawingDiff.h"
#include "journal/JournalHost.h"
#include "journal/PartBox.h"
#include "journal/RecObjData.h"
#include "journal/UndoHistory.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/PartTreeHosts.h"
#include "model/BoxText.h"
#include "model/ProgramFormat.h"
#include "model/RunState.h"
#include "model/ValData.h"
#include "script/PartAnimation.h"
#include "script/RunControl.h"
#include "script/RunPointer.h"
#include "script/run/SimMain.h"

namespace {

using C = TChangeCode;

// Set while any journal's group is applied: a statement that an applied
// change runs cannot apply another group inside it.
bool ApplyGuard = false;

// An on-page or between code minus its offset gives the matching plain placement code, so XOnPage
// maps to X. This holds only while both runs of codes keep the order of PagePos through Height.
constexpr int kOnPageOffset = CodeNumber(C::PagePosOnPage) - CodeNumber(C::PagePos);
constexpr int kBetweenOffset = CodeNumber(C::PagePosBetween) - CodeNumber(C::PagePos);
// The click values a record part takes from its journal.
constexpr int kClickRecorded = 11, kClickPlay = 12, kClickPause = 13;
// A replayed click and a replayed long press.
constexpr std::int32_t kReplayedClick = -1, kReplayedHold = -2;
// Run speeds a journal may set.
constexpr int kMinSpeed = 1, kMaxSpeed = 99999;

// The word is tested as unsigned. A set variable bit means the entry's reference names a variable,
// not a part.
bool IsVariableWord(std::int32_t word) { return (static_cast<std::uint32_t>(word) & kVariableBit) != 0; }
bool InRange(int code, C first, C last) { return code >= CodeNumber(first) && code <= CodeNumber(last); }
// A placement code is any code from PagePos through Height inclusive, so adding a code inside that
// run of the enum makes it a placement code too.
bool IsPlacement(int code) { return InRange(code, C::PagePos, C::Height); }
// PagePosTarget lies outside the on-page run, and PagePosTwoPages outside the between run; each is
// added by name to its group.
bool IsOnPageCode(int code) { return InRange(code, C::PagePosOnPage, C::HeightOnPage) || code == CodeNumber(C::PagePosTarget); }
bool IsBetweenCode(int code) {
  return InRange(code, C::PagePosBetween, C::HeightBetween) || code == CodeNumber(C::PagePosTwoPages);
}

// The page an entry concerns: its own page bits in a sharing journal, else
// the parent's current page; kNoPageIndex without one.
int EntryPage(const TObj* part, std::uint32_t word, bool usePageIds) {
  // In a sharing journal the page sits in bits 8 to 23 of the word: word 0x00000300 gives page 3.
  if (usePageIds) return static_cast<int>((word >> 8) & 0xFFFF);
  // A parentless part gives kNoPageIndex, which the callers read as "the shown page".
  return part->Parent ? part->Parent->CurPage : kNoPageIndex;
}

// The index of the part's page with the id, plus the fraction; -1 when the
// part has no such page.
double PageValueById(TObj* part, double value) {
  // The whole part of the value is a page id and the fraction is kept. With id 7 at index 2, the
  // value 7.25 gives 2.25.
  const int page = part->FindPageById(static_cast<int>(std::trunc(value)));
  if (page < 0) return -1;
  double position = page + (value - std::trunc(value));
  // A step-animated part only holds whole positions, so 2.25 becomes 2.
  if (part->StepAnim) position = std::floor(position);
  return position;
}

// An unchanged position sends no event. Otherwise the position is stored quietly, then one
// notification carries the old position and the current target page, with source as the changer.
void SetPageFromJournal(TObj* part, double position, TObj* source) {
  if (part->PagePos == position) return;
  const double old = part->PagePos;
  part->SetPagePositionQuiet(position);
  part->NotifyPageChange(source, old, part->TargetPage);
}

}  // namespace

// Numeric placement values are written straight into the part's fields without events. Pass 1 uses
// this so that every value of a group is in place before pass 2 notifies. PagePos has no case here
// and is left to ApplyAttribute.
void TRecObjData::PresetAttribute(TObj* part, int code, std::uint32_t value) {
  if (code < CodeNumber(C::X) || code > CodeNumber(C::Height)) return;
  const std::optional<double> v = NumberOf(value);
  // A value that is not a number, or is NaN or infinite, leaves the part as it is.
  if (!v || !std::isfinite(*v)) return;
  switch (static_cast<C>(code)) {
    case C::X: part->X = *v; break;
    case C::Y: part->Y = *v; break;
    // Alpha is clamped, then truncated: 300.7 gives 255 and 12.9 gives 12.
    case C::Alpha: part->Alpha = static_cast<std::int32_t>(std::clamp(*v, 0.0, 255.0)); break;
    case C::Angle: part->Angle = *v; break;
    case C::ScaleX: part->ScaleX = *v; break;
    case C::ScaleY: part->ScaleY = *v; break;
    // A part without an unscaled size keeps its scale.
    case C::Width:
      // A width becomes a scale: width 200 on a part whose unscaled width is 100 gives ScaleX 2.
      if (part->Width != 0) part->ScaleX = *v / part->Width;
      break;
    case C::Height:
      if (part->Height != 0) part->ScaleY = *v / part->Height;
      break;
    default: break;
  }
}

// Entries are triples of reference, word and value. A group runs from the read index up to the
// next entry that is a wait entry or carries a nonzero delay. Pass 1 finds that end and presets
// values; pass 2 sends events over the same entries. The read index then moves to the end, and the
// next step is either scheduled by the wait or, when the wait is negative, turned into a pause.
void TRecObjData::ApplyStep(bool usePageIds) {
  // A call made while another group is being applied returns at once, doing nothing and moving no
  // index.
  if (ApplyGuard) return;
  ApplyGuard = true;
  // Cleared however the group ends, so that a failed group stops nothing later.
  struct TRelease {
    ~TRelease() { ApplyGuard = false; }
  } release;

  // A trailing partial triple is ignored: a journal of 10 ints is read as 9.
  const std::size_t size = Journal.size() / 3 * 3;
  // The read index is clamped into 0..size and rounded down to a triple boundary: -5 gives 0, 7
  // gives 6, and anything past the end gives size.
  const std::size_t start =
      static_cast<std::size_t>(std::clamp<std::int32_t>(Counter(kReadIndex), 0, static_cast<std::int32_t>(size))) / 3 * 3;
  std::size_t end = size;
  std::int64_t wait = 0;
  // Pass 1: the group's end, and the values stored without events.
  for (std::size_t i = start; i < size; i += 3) {
    const std::int32_t reference = Journal[i];
    const auto word = static_cast<std::uint32_t>(Journal[i + 1]);
    const bool isWait = reference == kWaitReference;
    // A wait entry holds its delay in the value; any other entry holds it in its word.
    const std::int64_t w = isWait ? Journal[i + 2] : DelayOfWord(word);
    // The first entry's own wait or delay never ends the group, so each call moves past at least
    // one entry.
    if (i != start && (isWait || w != 0)) {
      end = i;
      wait = w;
      break;
    }
    // Wait and variable entries have nothing to preset; variables are written in pass 2, in order
    // with the part events.
    if (isWait || IsVariableWord(Journal[i + 1])) continue;
    TObj* part = ResolvePartRef(reference);
    // A reference that resolves to no part is skipped here and again in pass 2.
    if (!part) continue;
    const int page = EntryPage(part, word, usePageIds);
    const int code = CodeOfWord(word);
    const auto value = static_cast<std::uint32_t>(Journal[i + 2]);
    if (IsPlacement(code)) {
      // A placement for a page other than the parent's shown one goes into that page's stored
      // state, so the visible part does not move.
      if (page != kNoPageIndex && part->Parent && part->Parent->CurPage != page)
        SetPageStateAttribute(part, page, code, value);
      else
        PresetAttribute(part, code, value);
    } else if (IsOnPageCode(code) || IsBetweenCode(code)) {
      // On-page and between entries are always stored as page state; pass 2 decides whether the
      // shown part takes them.
      SetPageStateAttribute(part, page, code, value);
    } else {
      PresetAttribute(part, code, value);
    }
  }
  // Pass 2: events, statements and reports, in the entries' order.
  for (std::size_t i = start; i < end; i += 3) {
    const std::int32_t reference = Journal[i];
    if (reference == kWaitReference) continue;
    const auto word = static_cast<std::uint32_t>(Journal[i + 1]);
    const auto value = static_cast<std::uint32_t>(Journal[i + 2]);
    // Variable entries are stored and notified here, between the part events, in journal order.
    if (IsVariableWord(Journal[i + 1])) {
      if (TValData* variable = ResolveVarRef(reference, nullptr)) ApplyVariableEntry(*variable, word, value);
      continue;
    }
    TObj* part = ResolvePartRef(reference);
    if (!part) continue;
    const int page = EntryPage(part, word, usePageIds);
    const int code = CodeOfWord(word);
    TObj* parent = part->Parent;
    if (IsPlacement(code)) {
      // Only a placement for the shown page is notified, matching pass 1, which wrote it into the
      // live fields.
      if (page == kNoPageIndex || !parent || parent->CurPage == page) ApplyAttribute(part, code, value, -1);
    } else if (code == CodeNumber(C::DrawingDiff)) {
      // Bulk data is loaded before BulkOf reads it. The diff is drawn on the snapshot board at the
      // snapshot's page, not on the entry's part.
      if (KindOfWord(value) == TValueKind::Bulk) EnsureBulkLoaded(IndexOfWord(value));
      if (TRecArrayData* diff = BulkOf(value)) DrawDiffOn(SnapshotBoard(), Snapshot.Page, *diff);
    } else if (code == CodeNumber(C::PosZToNet)) {
      // The z order arrives as text; atol reads text without a leading number as 0.
      if (KindOfWord(value) == TValueKind::String)
        part->SetZOrder(page, static_cast<int>(std::atol(TextOf(value)->c_str())), Part);
    } else if (IsOnPageCode(code)) {
      // Stored page state reaches the live part only when its page is the one shown.
      if (parent && parent->CurPage == page) ApplyPageStateAttribute(part, code);
    } else if (IsBetweenCode(code)) {
      // A between entry concerns two pages. The second comes from the page id in the value's
      // second double, and stays the entry's page when the value is not three doubles or does not
      // fit in Values.
      int second = page;
      if (KindOfWord(value) == TValueKind::ThreeDoubles && parent) {
        const std::uint32_t index = IndexOfWord(value);
        // The sum is taken in 64 bits so that a large index cannot wrap past the check.
        if (static_cast<std::int64_t>(index) + 3 <= ValueCount)
          second = parent->FindPageById(static_cast<int>(Values[index + 1]));
      }
      if (parent && (parent->CurPage == page || parent->CurPage == second)) ApplyPageStateAttribute(part, code);
    } else {
      ApplyAttribute(part, code, value, page);
    }
  }
  // The next call starts at the entry that ended this group.
  Counter(kReadIndex) = static_cast<std::int32_t>(end);
  // Past the journal's end nothing is scheduled and no pause is set.
  if (end >= size) return;
  if (wait >= 0) {
    // The sum is taken in 64 bits and capped: counter 2147483000 plus wait 1000 gives INT32_MAX.
    Counter(kNextStep) = static_cast<std::int32_t>(std::min<std::int64_t>(Counter(kNextStep) + wait, INT32_MAX));
  } else if (State != TRecState::Paused) {
    // A pause point: playback waits for a click.
    State = TRecState::Paused;
    // On entering a pause the pointer copy is dropped, its rectangle zeroed and the record part
    // flagged for a full redraw. A pause reached while already paused changes nothing.
    PointerCopy.reset();
    PointerLooked = false;
    PointerRect = {0, 0, 0, 0};
    if (Part) Part->SetChangeFlags(kChangedAll);
  }
}

void TRecObjData::ApplyDrawingDiff(int page, TRecArrayData& diff) { DrawDiffOn(nullptr, page, diff); }

// Nothing is drawn outside a run or for a negative page. The layer is sized from the diff, and
// marks are kept only when the snapshot can be resized. A failed copy, or one that touches
// nothing, reports no change. The touched area is forwarded over the link only while the layer is
// shown.
void TRecObjData::DrawDiffOn(TObj* board, int page, TRecArrayData& diff) {
  if (!RunInProgress() || page < 0) return;
  std::int32_t width = 0, height = 0;
  DrawingDiffSize(diff, width, height);
  TBoardPageLayer target(board, page, width, height);
  TDrawLayerView layer;
  if (!target.Get(layer)) return;
  std::uint8_t* marks = ResizeDrawSnapshot(layer.Width, layer.Height) ? SnapshotMarks() : nullptr;
  TRect touched;
  if (!CopyDrawingDiff(diff, layer, marks, touched) || touched.IsEmpty()) return;
  target.Changed(touched);
  if (CommToBLinkF && target.Shown()) ForwardLayerChange(*CommToBLinkF, page, touched, Part);
}

// Pass 2 for most codes. Placement values were preset in pass 1, so those codes only send their
// events; the others both store and notify here.
void TRecObjData::ApplyAttribute(TObj* part, int code, std::uint32_t value, int page) {
  // While recording, what the journal puts back counts as the user's own.
  TObj* source = State == TRecState::Recording ? nullptr : Part;
  const std::optional<double> number = NumberOf(value);
  // True when this record part is the share host's source; several codes then skip changes.
  const bool receiving = Part && Part == ShareHost().ShareSource();
  switch (static_cast<C>(code)) {
    case C::PagePos: {
      // While receiving, the page position of an exe part is not replayed.
      if (!number || (part->Kind == kKindExe && receiving)) return;
      SetPageFromJournal(part, part->StepAnim ? std::floor(*number) : *number, source);
      return;
    }
    // The old value is unknown here because pass 1 already overwrote it, so none is passed.
    case C::X: part->NotifyXChange(source, std::nullopt); return;
    case C::Y: part->NotifyYChange(source, std::nullopt); return;
    case C::Alpha: part->NotifyAlphaChange(source, std::nullopt); return;
    case C::Angle: part->NotifyAngleChange(source, std::nullopt); return;
    // Width and height were preset as scales, so they report scale changes.
    case C::ScaleX:
    case C::Width: part->NotifyScaleXChange(source, std::nullopt); return;
    case C::ScaleY:
    case C::Height: part->NotifyScaleYChange(source, std::nullopt); return;
    case C::Text: {
      const std::optional<std::string> text = TextOf(value);
      // An unchanged text sends no event; the old text moves into the notification.
      if (!text || *text == part->Text) return;
      std::string old = part->Text;
      part->Text = *text;
      part->NotifyTextChange(source, std::move(old));
      return;
    }
    case C::PageName: {
      const std::optional<std::string> name = TextOf(value);
      // Names are compared ignoring case. A name that already names the current page does nothing.
      // Otherwise the part moves to the first page with that name whose index differs from the
      // position: with pages "Intro" and "End", the name "end" moves it to page 1.
      if (!name || SameTextIgnoringCase(*name, part->GetPageName(part->CurPage))) return;
      for (int p = 0; p < part->PageCount(); ++p)
        if (SameTextIgnoringCase(part->GetPageName(p), *name) && p != part->PagePos) {
          SetPageFromJournal(part, p, source);
          return;
        }
      return;
    }
    case C::MouseClick: {
      if (!number) return;
      // Clicks 1 and 2 replay a click and a long press on the part. 11, 12 and 13 drive another
      // record part, and only while it lies on the run root's current page.
      const int click = static_cast<int>(*number);
      if (click == 1 || click == 2) {
        RunPointer().ClickPart(part, click == 1 ? kReplayedClick : kReplayedHold, Part, nullptr);
        return;
      }
      TRecObjData* record = Of(part);
      TObj* root = RunControl().GetRunRoot();
      if (!record || !root || !root->ContainsOnCurrentPage(part)) return;
      // Each branch acts only when the state differs, so a repeated value changes nothing and sets
      // no flags.
      if (click == kClickRecorded && record->State != TRecState::Recorded) {
        record->StopPlayback();
        record->State = TRecState::Recorded;
      } else if (click == kClickPlay && record->State != TRecState::Playing) {
        record->StartPlayback();
        record->State = TRecState::Playing;
      } else if (click == kClickPause && record->State != TRecState::Paused) {
        record->State = TRecState::Paused;
        // Pausing rewinds every sound child to position 0.
        for (TObj* child : part->Children)
          if (child->Kind == kKindSound) child->SetPagePosition(0);
      } else {
        return;
      }
      part->SetChangeFlags(kChangedAll);
      return;
    }
    // Key entries are recorded but nothing is replayed for them.
    case C::KeyDown:
    case C::KeyPress:
    case C::KeyUp: return;
    case C::Goto: {
      if (!number) return;
      // While receiving, a parentless part ignores Goto. The current position is reported before
      // the target is set, then the Goto itself.
      if (receiving && !part->Parent) return;
      PartChangeReports().NotifyChange(part, C::PagePos, Part, part->PagePos, -1);
      PartAnimation().SetTargetPage(part, *number);
      PartChangeReports().NotifyChange(part, C::Goto, Part, TOldValue(), -1);
      return;
    }
    case C::RunOrStop: {
      const std::optional<std::string> text = TextOf(value);
      // The text reads "run,loops,wait": "1,3,500" starts with 3 loops and wait 500, "1" starts
      // with 0 and 0, and any other leading number stops. Record and exe parts are never started
      // or stopped this way.
      if (!text || !SimMainF || part->Kind == kKindRecord || part->Kind == kKindExe) return;
      if (std::atol(text->c_str()) == 1) {
        const std::size_t comma = text->find(',');
        const std::size_t comma2 = comma == std::string::npos ? comma : text->find(',', comma + 1);
        const int loops = comma == std::string::npos ? 0 : static_cast<int>(std::atol(text->c_str() + comma + 1));
        const int wait = comma2 == std::string::npos ? 0 : static_cast<int>(std::atol(text->c_str() + comma2 + 1));
        PartAnimation().StartPartAnimation(part, loops, wait, Part);
      } else {
        PartAnimation().StopPartAnimation(part, Part);
      }
      return;
    }
    case C::CommToBZoomData: {
      // Only a record part lying directly on the shown board moves its view.
      if (KindOfWord(value) != TValueKind::FourDoubles || !Part || !Part->Parent ||
          Part->Parent != BoardHost().ShownBoard())
        return;
      const std::uint32_t index = IndexOfWord(value);
      // The sum is taken in 64 bits so that a large index cannot pass the check by wrapping.
      if (static_cast<std::int64_t>(index) + 4 > ValueCount) return;
      JournalHost().ShowViewFractions({Values[index], Values[index + 1], Values[index + 2], Values[index + 3]}, Part);
      ViewRecorded = true;
      return;
    }
    case C::Pointer: ApplyPointer(value); return;
    case C::SendApplyMag: {
      const std::optional<std::string> text = TextOf(value);
      // BakeTransform gets true exactly when the text is "0"; a non-text value does nothing.
      if (text) part->BakeTransform(*text == "0", Part);
      return;
    }
    case C::SendResize: {
      const std::optional<std::string> text = TextOf(value);
      // A value that is not text, or a box text that does not parse, changes nothing.
      const std::optional<TRect> box = text ? ParseBoxText(*text) : std::nullopt;
      if (box) ApplyPartBox(part, *box, Part);
      return;
    }
    case C::MouseActionAndDrag: {
      if (!number) return;
      // The value packs modes in the high byte and flags in the low one: 515 gives modes 2 and
      // flags 3. Comparing in the same packing makes an unchanged value send nothing.
      const auto v = static_cast<std::int32_t>(std::trunc(*number));
      const std::int32_t old = part->MouseModes * 256 + part->MouseFlags;
      if (v == old) return;
      part->MouseModes = static_cast<std::uint8_t>(v / 256);
      part->MouseFlags = static_cast<std::uint8_t>(v % 256);
      PartChangeReports().NotifyChange(part, C::MouseActionAndDrag, Part, old, -1);
      part->SetChangeFlags(kChangedAll);
      return;
    }
    case C::AnimEffectData: {
      if (!number) return;
      // The effect goes to the entry's page when that page exists, else to the current page.
      const int at = page >= 0 && page < part->PageCount() ? page : part->CurPage;
      part->ChangePageEffect(static_cast<std::uint32_t>(std::trunc(*number)), Part, at);
      part->SetChangeFlags(kChangedAll);
      return;
    }
    case C::AnimJumpPageNo:
      // The change flags are set even when the value is not a number.
      if (number) part->SetJumpPage(static_cast<int>(std::trunc(*number)), Part);
      part->SetChangeFlags(kChangedAll);
      return;
    case C::AnimFlages: {
      if (!number) return;
      // The bits 8, 4, 2 and 1 become four flags in that order: 10 sets the first and the third.
      const int bits = static_cast<int>(std::trunc(*number));
      part->SetAnimFlags(bits & 8, bits & 4, bits & 2, bits & 1, Part);
      part->SetChangeFlags(kChangedAll);
      return;
    }
    case C::RecChangePageName: {
      const std::optional<std::string> name = TextOf(value);
      // Unlike PageName, this compares with case.
      if (!name || *name == part->GetPageName(part->CurPage)) return;
      std::string old = part->GetPageName(part->CurPage);
      part->SetPageName(part->CurPage, *name);
      PartChangeReports().NotifyChange(part, C::RecChangePageName, Part, std::move(old), -1);
      part->SetChangeFlags(kChangedAll);
      return;
    }
    case C::PageUidFraction:
    case C::PageUid: {
      if (!number) return;
      // The value is a page id with a fraction; an id the part lacks ignores the entry.
      const double position = PageValueById(part, *number);
      if (position < 0) return;
      // The record part's own parent turns when the playback stops.
      if (Part && part == Part->Parent) {
        PlayPage = static_cast<std::int32_t>(position);
        return;
      }
      // Any other ancestor of the record part is left alone, so playback never moves a page that
      // holds the record part.
      if (Part && part->IsAncestorOf(Part)) return;
      // The fraction form moves the position only. The whole form also stops any page move and
      // sets the target page from the id in the second double, or -1 without one.
      if (static_cast<C>(code) == C::PageUidFraction) {
        SetPageFromJournal(part, position, source);
        return;
      }
      int target = -1;
      if (KindOfWord(value) == TValueKind::TwoDoubles && IndexOfWord(value) + 2 <= static_cast<std::uint32_t>(ValueCount))
        target = part->FindPageById(static_cast<int>(Values[IndexOfWord(value) + 1]));
      // Nothing happens when both position and target already match.
      if (part->PagePos == position && part->TargetPage == target) return;
      PartAnimation().StopPageMove(part);
      const double old = part->PagePos;
      part->SetPagePositionQuiet(position);
      part->TargetPage = target;
      part->NotifyPageChange(source, old, part->TargetPage);
      return;
    }
    case C::Connector:
      // Connectors are rebuilt from the bulk data, found by path from the part's root, without
      // swapping.
      if (TRecArrayData* datum = BulkOf(value)) datum->ApplyConnectors(part->Root, source, false);
      return;
    case C::RecChangeObjVFile:
      if (TRecArrayData* datum = BulkOf(value)) datum->ApplyPartStream(part->Root);
      return;
    case C::SimSpeed:
      if (number)
        RunControl().SetSpeed(
            static_cast<std::int32_t>(std::clamp(std::trunc(*number), double{kMinSpeed}, double{kMaxSpeed})), Part);
      return;
    default: return;
  }
}

// Writes a value into a page's stored state rather than into the live part; pass 1 uses it. A
// parentless part or a missing page state does nothing.
void TRecObjData::SetPageStateAttribute(TObj* part, int page, int code, std::uint32_t value) {
  if (!part->Parent) return;
  TObjPageState* state = part->GetPageState(page);
  if (!state) return;
  const std::uint32_t index = IndexOfWord(value);
  const int doubles = DoublesOfKind(KindOfWord(value));
  // A value of several doubles must fit in Values; a single value is read through NumberOf, which
  // also gives the first double.
  if (doubles > 1 && static_cast<std::int64_t>(index) + doubles > ValueCount) return;
  const std::optional<double> first = NumberOf(value);
  if (!first) return;
  // at(k) is the k-th double of the value's run in Values.
  auto at = [&](int k) { return Values[index + static_cast<std::uint32_t>(k)]; };
  auto write = [part](TObjPageState& s, int base, double v) {
    switch (static_cast<C>(base)) {
      case C::PagePos: s.PagePos = v; break;
      case C::X: s.X = v; break;
      case C::Y: s.Y = v; break;
      case C::Alpha: s.Alpha = static_cast<std::int16_t>(std::clamp(v, 0.0, 255.0)); break;
      case C::Angle: s.Angle = v; break;
      case C::ScaleX: s.ScaleX = v; break;
      case C::Width:
        // As in PresetAttribute, a width becomes a stored scale, and a part of zero width keeps
        // its scale.
        if (part->Width != 0) s.ScaleX = v / part->Width;
        break;
      case C::ScaleY: s.ScaleY = v; break;
      case C::Height:
        if (part->Height != 0) s.ScaleY = v / part->Height;
        break;
      default: break;
    }
  };
  TObj* parent = part->Parent;
  if (IsPlacement(code)) {
    write(*state, code, *first);
  } else if (InRange(code, C::PagePosOnPage, C::HeightOnPage)) {
    write(*state, code - kOnPageOffset, *first);
  } else if (InRange(code, C::PagePosBetween, C::HeightBetween)) {
    // A between value of three doubles also writes to a second page: (10, 42, 20) stores 10 on the
    // entry's page and 20 on the page whose id is 42.
    write(*state, code - kBetweenOffset, *first);
    if (KindOfWord(value) == TValueKind::ThreeDoubles) {
      const int other = parent->FindPageById(static_cast<int>(at(1)));
      if (TObjPageState* next = other >= 0 ? part->GetPageState(other) : nullptr)
        write(*next, code - kBetweenOffset, at(2));
    }
  } else if (static_cast<C>(code) == C::PagePosTarget) {
    // The first double is the position; with two doubles, the second becomes the target page,
    // truncated to 16 bits.
    state->PagePos = *first;
    if (KindOfWord(value) == TValueKind::TwoDoubles) state->TargetPage = static_cast<std::int16_t>(std::trunc(at(1)));
  } else if (static_cast<C>(code) == C::PagePosTwoPages && KindOfWord(value) == TValueKind::FiveDoubles) {
    // Five doubles set two pages: the third and fourth go to the entry's page as position and
    // target, the first and fifth to the page whose id is the second. Any other kind is ignored.
    state->PagePos = at(2);
    state->TargetPage = static_cast<std::int16_t>(std::trunc(at(3)));
    const int other = parent->FindPageById(static_cast<int>(at(1)));
    if (TObjPageState* next = other >= 0 ? part->GetPageState(other) : nullptr) {
      next->PagePos = at(0);
      next->TargetPage = static_cast<std::int16_t>(std::trunc(at(4)));
    }
  }
}

// Builds the state shown now: the current page's state, blended with the next page's while the
// parent sits between pages. The code's base then picks one field to copy into the live part and
// notify with its old value.
void TRecObjData::ApplyPageStateAttribute(TObj* part, int code) {
  TObj* parent = part->Parent;
  if (!parent) return;
  const TObjPageState* current = part->GetPageState(parent->CurPage);
  if (!current) return;
  TObjPageState state = *current;
  // The fraction is how far the parent is past its current page. A parent at 2.25 on page 2 gives
  // 0.25, so X values 100 and 200 blend to 125.
  const double f = parent->PagePos - parent->CurPage;
  if (f != 0) {
    if (const TObjPageState* next = part->GetNextPageState()) {
      auto blend = [f](double a, double b) { return (1 - f) * a + f * b; };
      state.X = blend(state.X, next->X);
      state.Y = blend(state.Y, next->Y);
      // The blended alpha is truncated to 16 bits.
      state.Alpha = static_cast<std::int16_t>(blend(state.Alpha, next->Alpha));
      state.Angle = blend(state.Angle, next->Angle);
      state.ScaleX = blend(state.ScaleX, next->ScaleX);
      state.ScaleY = blend(state.ScaleY, next->ScaleY);
      state.PagePos = blend(state.PagePos, next->PagePos);
    }
  }
  // Between codes other than PagePosTwoPages and on-page codes other than PagePosTarget map back
  // to their placement code; those two, and anything else, set the page position.
  const int base = IsBetweenCode(code) && code != CodeNumber(C::PagePosTwoPages) ? code - kBetweenOffset
                   : IsOnPageCode(code) && code != CodeNumber(C::PagePosTarget)   ? code - kOnPageOffset
                                                                                  : CodeNumber(C::PagePos);
  TObj* source = Part;
  switch (static_cast<C>(base)) {
    case C::PagePos: {
      // The position is clamped below the page count: 3 pages allow at most 2.9999999999, and no
      // pages give 0.
      const double position = std::clamp(state.PagePos, 0.0, std::max(part->PageCount() - 1e-10, 0.0));
      if (position == part->PagePos && state.TargetPage == part->TargetPage) return;
      const double old = part->PagePos;
      const int oldTarget = part->TargetPage;
      part->SetPagePositionQuiet(position);
      part->TargetPage = state.TargetPage;
      // Unlike SetPageFromJournal, the old target is reported, since the target changes here too.
      part->NotifyPageChange(source, old, oldTarget);
      return;
    }
    case C::X:
      // Each field is copied and notified only when it differs, with the old value passed on.
      if (state.X != part->X) {
        const double old = part->X;
        part->X = state.X;
        part->NotifyXChange(source, old);
      }
      return;
    case C::Y:
      if (state.Y != part->Y) {
        const double old = part->Y;
        part->Y = state.Y;
        part->NotifyYChange(source, old);
      }
      return;
    case C::Alpha:
      if (state.Alpha != part->Alpha) {
        const int old = part->Alpha;
        part->Alpha = state.Alpha;
        part->NotifyAlphaChange(source, old);
      }
      return;
    case C::Angle:
      if (state.Angle != part->Angle) {
        const double old = part->Angle;
        part->Angle = state.Angle;
        part->NotifyAngleChange(source, old);
      }
      return;
    case C::ScaleX:
    case C::Width:
      if (state.ScaleX != part->ScaleX) {
        const double old = part->ScaleX;
        part->ScaleX = state.ScaleX;
        part->NotifyScaleXChange(source, old);
      }
      return;
    case C::ScaleY:
    case C::Height:
      if (state.ScaleY != part->ScaleY) {
        const double old = part->ScaleY;
        part->ScaleY = state.ScaleY;
        part->NotifyScaleYChange(source, old);
      }
      return;
    default: return;
  }
}

namespace {

// The elements a value word gives a variable: one value for every element
// (numbers or a text), or elements by the datum's runs.
struct TVariableValues {
  // Tells whether Texts or Numbers holds the values.
  bool Text = false;
  // Pairs of element index and value; with Every set, only the first pair is used.
  std::vector<std::pair<std::int32_t, double>> Numbers;
  std::vector<std::pair<std::int32_t, std::string>> Texts;
  bool Every = false;  // one value for every element
};

// A bulk datum of strings, doubles or ints gives elements by runs; any other bulk kind fails. Any
// other value gives one value for every element: a text when the word is a string or zero, else a
// number.
bool DecodeVariableValue(const TRecObjData& j, std::uint32_t value, TVariableValues& out) {
  if (const TRecArrayData* datum = j.BulkOf(value)) {
    const bool texts = datum->Kind == TRecArrayKind::Strings;
    const bool doubles = datum->Kind == TRecArrayKind::Doubles;
    if (!texts && !doubles && datum->Kind != TRecArrayKind::Ints) return false;
    out.Text = texts;
    // Elements follow one another in Data or in Strings, run after run.
    const std::size_t elements = datum->HeldElements();
    std::size_t k = 0;
    // Ints holds pairs [from, to). Ints {2,4,7,8} with values a, b, c set element 2 to a, 3 to b
    // and 7 to c; a trailing odd int is ignored.
    for (std::size_t r = 0; r + 1 < datum->Ints.size(); r += 2) {
      for (std::int32_t e = datum->Ints[r]; e < datum->Ints[r + 1]; ++e) {
        // When the held elements run out, the elements read so far are kept.
        if (k >= elements) return true;
        if (texts)
          out.Texts.emplace_back(e, datum->Strings[k++]);
        else
          out.Numbers.emplace_back(e, datum->NumberAt(k++));
      }
    }
    return true;
  }
  out.Every = true;
  if (KindOfWord(value) == TValueKind::String || value == 0) {
    const std::optional<std::string> text = j.TextOf(value);
    if (!text) return false;
    out.Text = true;
    out.Texts.emplace_back(0, *text);
    return true;
  }
  const std::optional<double> number = j.NumberOf(value);
  if (!number) return false;
  out.Numbers.emplace_back(0, *number);
  return true;
}

// Writes the values into the element sets; answers whether any changed.
bool StoreVariableValues(TValData& variable, const TVariableValues& v, TValues& into, std::vector<std::uint8_t>* marks) {
  // The variable changes type when the kind of value differs or it is undeclared, before any
  // element is stored.
  const std::uint8_t type = v.Text ? kValueText : kValueReal;
  const bool isText = variable.Type == kValueText;
  if (isText != v.Text || variable.Type == kValueUndeclared) variable.ChangeType(type);
  bool changed = false;
  // Marks are only set within the mark list's size.
  auto mark = [marks](std::int32_t i) {
    if (marks && i >= 0 && static_cast<std::size_t>(i) < marks->size()) (*marks)[static_cast<std::size_t>(i)] = 1;
  };
  if (v.Every) {
    for (std::int32_t i = 0; i < variable.Count; ++i) {
      // The store comes first in each expression, so it still runs after an earlier element
      // changed. The variable's Count bounds the loop, so zero elements store nothing.
      changed = (v.Text ? variable.StoreText(into, i, v.Texts[0].second) : variable.StoreReal(into, i, v.Numbers[0].second)) ||
                changed;
      mark(i);
    }
    return changed;
  }
  // Indices outside 0..Count-1 are dropped without error.
  for (const auto& [i, text] : v.Texts)
    if (i >= 0 && i < variable.Count) {
      changed = variable.StoreText(into, i, text) || changed;
      mark(i);
    }
  for (const auto& [i, number] : v.Numbers)
    if (i >= 0 && i < variable.Count) {
      changed = variable.StoreReal(into, i, number) || changed;
      mark(i);
    }
  return changed;
}

}  // namespace

// Stores into the live values and notifies once, only when some element changed.
void TRecObjData::ApplyVariableValue(TValData& variable, std::uint32_t value) {
  TVariableValues values;
  if (!DecodeVariableValue(*this, value, values)) return;
  if (StoreVariableValues(variable, values, variable.Values, nullptr)) variable.NotifyChanged(kCausePlayback);
}

void TRecObjData::ApplyVariableEntry(TValData& variable, std::uint32_t word, std::uint32_t value) {
  // A whole entry stores at once; any other code goes through the delayed store.
  if (CodeOfWord(word) == static_cast<int>(TVariableEntryCode::Whole))
    ApplyVariableValue(variable, value);
  else
    ApplyVariableDelayed(variable, value);
}

// Stores into the pending values and marks the elements touched. The marks are reset to zeros
// whenever their size differs from Count. The Pending flag keeps the variable from being queued
// again while it is set.
void TRecObjData::ApplyVariableDelayed(TValData& variable, std::uint32_t value) {
  TVariableValues values;
  if (!DecodeVariableValue(*this, value, values)) return;
  if (variable.PendingMarks.size() != static_cast<std::size_t>(variable.Count))
    variable.PendingMarks.assign(static_cast<std::size_t>(variable.Count), 0);
  StoreVariableValues(variable, values, variable.PendingValues, &variable.PendingMarks);
  if (!variable.Pending) {
    variable.Pending = true;
    RunEngineHost().QueueDelayedVariable(&variable);
  }
}
