// Record and sharing capture: a reported change becomes a journal entry with
// the part's current value, timed in engine steps (record journals) or
// carrying the page it belongs to (sharing journals).

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "journal/DrawingDiff.h"
#include "journal/JournalHost.h"
#include "journal/RecObjData.h"
#include "journal/RecSoundForRec.h"
#include "journal/RecTakeHost.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/ValData.h"
#include "platform/ClockSource.h"
#include "script/RunServices.h"

namespace {

using C = TChangeCode;

// More integers than this stop a recording.
constexpr std::size_t kRecordJournalLimit = 1'000'000;
// A delay this long or longer goes into a wait entry of its own.
constexpr std::int64_t kFirstWaitDelay = kMaxDelay + 1;
// The sharing codes of 1-9 while the parent shows a whole page, and while it
// is between two pages.
constexpr int kOnPageOffset = CodeNumber(C::PagePosOnPage) - CodeNumber(C::PagePos);
// Both offsets turn a code of the on-page or between range back into its placement code, so the
// nine codes of each range must keep the same order as PagePos to Height.
constexpr int kBetweenOffset = CodeNumber(C::PagePosBetween) - CodeNumber(C::PagePos);

// The nine placement codes PagePos, X, Y, Alpha, Angle, ScaleX, Width, ScaleY and Height are
// tested as one numeric range, so they must stay numbered next to each other.
bool IsPlacementCode(int code) { return code >= CodeNumber(C::PagePos) && code <= CodeNumber(C::Height); }

// The page id of the part's current page plus the fraction of its page
// position, cut to 8 decimals.
double PageIdWithFraction(TObj* part) {
  // Floor-based, so a negative position still gives a fraction in [0, 1): PagePos -0.25 gives
  // 0.75, and PagePos 2.375 on a page with id 7 gives 7.375.
  const double fraction = part->PagePos - std::floor(part->PagePos);
  return part->GetPageId(part->CurPage) + std::floor(fraction * 1e8) * 1e-8;
}

// What a page state holds for a placement code 1-9.
double StateValue(const TObj* part, const TObjPageState& state, int code) {
  // A page state stores no width or height, so those come from the part's unscaled size times the
  // state's scale: Width 100 with state ScaleX 0.5 gives 50. Any other code gives 0.
  switch (static_cast<C>(code)) {
    case C::PagePos: return state.PagePos;
    case C::X: return state.X;
    case C::Y: return state.Y;
    case C::Alpha: return state.Alpha;
    case C::Angle: return state.Angle;
    case C::ScaleX: return state.ScaleX;
    case C::Width: return part->Width * state.ScaleX;
    case C::ScaleY: return state.ScaleY;
    case C::Height: return part->Height * state.ScaleY;
    default: return 0;
  }
}

// The part's own value of a placement code 1-9; local: the scales relative
// to the parent.
double PlacementValue(const TObj* part, int code, bool local) {
  // Width and Height use the same scale as ScaleX and ScaleY, so a recorded width always agrees
  // with the recorded scale of the same kind.
  const double sx = local ? part->GetLocalScaleX() : part->ScaleX;
  const double sy = local ? part->GetLocalScaleY() : part->ScaleY;
  switch (static_cast<C>(code)) {
    case C::PagePos: return part->PagePos;
    case C::X: return part->X;
    case C::Y: return part->Y;
    case C::Alpha: return part->Alpha;
    case C::Angle: return part->Angle;
    case C::ScaleX: return sx;
    case C::Width: return part->Width * sx;
    case C::ScaleY: return sy;
    case C::Height: return part->Height * sy;
    default: return 0;
  }
}

// What a record part's click stands for in its journal.
int RecordClickValue(TRecObjData::TRecState state) {
  using S = TRecObjData::TRecState;
  // Any state not listed, such as Empty, Waiting or Recording, gives 10. A click on a part that is
  // not a record part stands for 1 instead.
  switch (state) {
    case S::Recorded: return 11;
    case S::Playing: return 12;
    case S::Paused: return 13;
    default: return 10;
  }
}

}  // namespace

// Returns one 32-bit value word for the journal. Single numbers and texts go through
// MakeNumberValue and MakeTextValue. Several doubles are pushed into the value store and the word
// names the index of the first, so they must be pushed in a row. Arrays go into bulk data. next is
// the part's page state on the parent's next page, used only by the between and two-page codes. An
// unknown code gives 0.
std::uint32_t TRecObjData::MakeAttributeValue(TObj* part, TChangeCode code, const TObjPageState* next) {
  const int n = CodeNumber(code);
  // Plain placement codes take the part's absolute scales. The on-page codes below take the scales
  // relative to the parent.
  if (IsPlacementCode(n)) return MakeNumberValue(PlacementValue(part, n, false));
  if (n >= CodeNumber(C::PagePosOnPage) && n <= CodeNumber(C::HeightOnPage))
    return MakeNumberValue(PlacementValue(part, n - kOnPageOffset, true));
  if (n >= CodeNumber(C::PagePosBetween) && n <= CodeNumber(C::HeightBetween)) {
    // The value on the current page, the parent's target page, the value on
    // the next page.
    TObj* parent = part->Parent;
    const int base = n - kBetweenOffset;
    // Without a parent, the state of page 0 is used. Without a stored state, the part's own local
    // values stand in.
    const TObjPageState* current = part->GetPageState(parent ? parent->CurPage : 0);
    // The three values must be pushed in this order, because the word returned below keeps only
    // the index of the first, and a reader takes the next two from there.
    const std::int32_t first = PushValue(current ? StateValue(part, *current, base) : PlacementValue(part, base, true));
    // kNoPageId marks a part without a parent, which has no target page to name.
    PushValue(parent ? parent->GetPageId(parent->GetNextPage()) : kNoPageId);
    PushValue(next ? StateValue(part, *next, base) : PlacementValue(part, base, true));
    return ValueWord(TValueKind::ThreeDoubles, static_cast<std::uint32_t>(first));
  }
  switch (code) {
    case C::Text: return MakeTextValue(part->Text);
    case C::PageName: return MakeTextValue(part->GetPageName(part->CurPage));
    case C::PageCount: return MakeNumberValue(part->PageCount());
    case C::NameNumber: return MakeNumberValue(part->GetNameNumber());
    // A record part reports its state as 10 to 13, so playback can tell its clicks apart. Any
    // other part reports 1.
    case C::MouseClick: {
      const TRecObjData* record = TRecObjData::Of(part);
      return MakeNumberValue(record ? RecordClickValue(record->State) : 1);
    }
    case C::StoredClick: return MakeNumberValue(2);
    case C::Goto: return MakeNumberValue(part->TargetPage);
    case C::RunOrStop: {
      // The text is "running,count left,wait left", for example "1,3,0". Three ints with two
      // commas fit well inside 48 bytes.
      char text[48];
      std::snprintf(text, sizeof text, "%d,%d,%d", part->AnimRunning ? 1 : 0, static_cast<int>(part->AnimCountLeft),
                    static_cast<int>(part->AnimWaitLeft));
      return MakeTextValue(text);
    }
    // Modes go above the flags: modes 2 and flags 5 give 517. The two can only be told apart again
    // while the flags stay below 256.
    case C::MouseActionAndDrag: return MakeNumberValue(part->MouseModes * 256 + part->MouseFlags);
    case C::AnimJumpPageNo: return MakeNumberValue(part->JumpPage);
    case C::Connector: {
      auto datum = std::make_unique<TRecArrayData>();
      datum->BuildConnectors(*part);
      return AddBulk(std::move(datum));
    }
    case C::RecChangePageName: return MakeTextValue(part->GetPageName(part->CurPage));
    case C::PageUidFraction: return ValueWord(TValueKind::Double, static_cast<std::uint32_t>(PushValue(PageIdWithFraction(part))));
    // Two doubles: the current page id with its fraction, then the target page's id. A target
    // outside 0 to PageCount - 1, such as -1, gives kNoPageId.
    case C::PageUid: {
      const std::int32_t first = PushValue(PageIdWithFraction(part));
      const bool target = part->TargetPage >= 0 && part->TargetPage < part->PageCount();
      PushValue(target ? part->GetPageId(part->TargetPage) : kNoPageId);
      return ValueWord(TValueKind::TwoDoubles, static_cast<std::uint32_t>(first));
    }
    // Unlike PageUid, this keeps the raw position and the target page index, not page ids.
    case C::PagePosTarget: {
      const std::int32_t first = PushValue(part->PagePos);
      PushValue(part->TargetPage);
      return ValueWord(TValueKind::TwoDoubles, static_cast<std::uint32_t>(first));
    }
    // Five doubles in a row: the position on the next page (or the part's own), the parent's next
    // page id, the position on the current page, the target on the current page, and the target on
    // the next page. That last one is -1 without a next state.
    case C::PagePosTwoPages: {
      // The child's page positions and target pages on the parent's two
      // pages, with the parent's target page between.
      TObj* parent = part->Parent;
      const TObjPageState* current = parent ? part->GetPageState(parent->CurPage) : nullptr;
      const std::int32_t first = PushValue(next ? next->PagePos : part->PagePos);
      PushValue(parent ? parent->GetPageId(parent->GetNextPage()) : kNoPageId);
      PushValue(current ? current->PagePos : part->PagePos);
      PushValue(current ? current->TargetPage : part->TargetPage);
      PushValue(next ? next->TargetPage : -1);
      return ValueWord(TValueKind::FiveDoubles, static_cast<std::uint32_t>(first));
    }
    default: return 0;
  }
}

namespace {

// The delay of an entry written now, in the code word's bits (0 after a wait
// entry of its own). The first entry of a waiting part starts the recording.
std::uint32_t TakeDelay(TRecObjData& j) {
  // The delay is the number of engine steps since the last entry. For example, LastStep 100 and
  // now 105 give 5, shifted into the code word by kDelayShift.
  const std::int64_t now = JournalHost().StepCount();
  std::int64_t delay = now - j.LastStep;
  // The first captured change of a waiting part starts the recording. Its entry gets delay 1, and
  // the start step, date, change flags and recording sound are set here.
  if (j.State == TRecObjData::TRecState::Waiting) {
    j.State = TRecObjData::TRecState::Recording;
    j.StartStep = now;
    const std::tm date = LocalDateTime();
    j.RecordDate = {date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, date.tm_hour, date.tm_min, date.tm_sec};
    if (j.Part) j.Part->SetChangeFlags(kChangedAll);
    if (RecSoundForRecF) RecSoundForRecF->StartFor(j.Part);
    delay = 1;
  }
  j.LastStep = now;
  // A step count that went backwards records no delay rather than a negative one.
  if (delay < 0) delay = 0;
  // A delay too large for the code word's bits becomes a wait entry of its own, capped at
  // INT32_MAX, and the entry gets delay 0. Callers must call this before appending their entry, so
  // the wait comes first.
  if (delay >= kFirstWaitDelay) {
    const std::int32_t wait[3] = {kWaitReference, 0, static_cast<std::int32_t>(std::min<std::int64_t>(delay, INT32_MAX))};
    j.Journal.insert(j.Journal.end(), wait, wait + 3);
    delay = 0;
  }
  return static_cast<std::uint32_t>(delay) << kDelayShift;
}

// A recording that outgrew the journal stops; what it holds stays.
void CheckJournalLimit(TRecObjData& j) {
  // Checked after each append, so a stopped journal can hold slightly more than the limit: the
  // last entry and its wait entry.
  if (j.Journal.size() <= kRecordJournalLimit) return;
  if (j.Part) PrintPartMessage(j.Part, "記録行数が1000000を超えたため記録を停止します。");
  j.StopRecording();
  if (j.Part) j.Part->SetChangeFlags(kChangedAll);
}

// Record, sound and executable parts turn their own pages and take their own
// clicks; the scope root's own page turns are the board's.
bool IsOwnBusiness(const TObj* part, const TObj* scope, TChangeCode code) {
  // For record, sound and executable parts, their own page moves, clicks, runs and page ids are
  // not captured as recorded changes.
  const bool special = part->Kind == kKindRecord || part->Kind == kKindSound || part->Kind == kKindExe;
  if (special && (code == C::PagePos || code == C::PageName || code == C::MouseClick || code == C::RunOrStop ||
                  code == C::PageUidFraction || code == C::PageUid))
    return true;
  return part == scope && (code == C::PagePos || code == C::PageName || code == C::Goto || code == C::RunOrStop);
}

}  // namespace

// Captures a reported part change as a timed entry of three ints: part reference, code with delay,
// value. Changes outside the scope root, changes to the record part itself, and changes owned by
// the part's own business are dropped.
void TRecObjData::CaptureChange(TObj* part, TChangeCode code, TObj* source) {
  TObj* scope = ScopeRoot();
  if (!Capturing || !part || !scope || part == Part || !scope->Contains(part)) return;
  if (IsOwnBusiness(part, scope, code)) return;
  // A change that a recorded part's statements made is made again by those
  // statements when the recording plays; a playing record part's is not.
  if (source && source->Kind != kKindRecord && scope->Contains(source) && part != Part->Parent) return;
  std::uint32_t value = 0;
  // A scale change is journaled as the resulting width or height. A stored click becomes a click
  // with the fixed value 2, so MakeAttributeValue is skipped for it.
  switch (code) {
    case C::ScaleX: code = C::Width; break;
    case C::ScaleY: code = C::Height; break;
    case C::StoredClick: code = C::MouseClick; value = MakeNumberValue(2); break;
    default: break;
  }
  if (code != C::MouseClick || value == 0) value = MakeAttributeValue(part, code, nullptr);
  // The value is made before the delay, so only changes that really become an entry can start a
  // waiting recording.
  const std::uint32_t delay = TakeDelay(*this);
  const std::int32_t entry[3] = {AddPartRef(part), static_cast<std::int32_t>(CodeNumber(code) | delay),
                                 static_cast<std::int32_t>(value)};
  Journal.insert(Journal.end(), entry, entry + 3);
  CheckJournalLimit(*this);
}

namespace {

// A variable entry: the variable's reference, the code word, the value.
void AppendVariableEntry(TRecObjData& j, TObj* owner, const TValData& variable, std::uint32_t word,
                         std::uint32_t value) {
  // Variables are referenced by owner and name, not by part, so the same name under different
  // owners gets separate references.
  const std::int32_t entry[3] = {j.AddVarRef(owner, variable.VariableName()), static_cast<std::int32_t>(word),
                                 static_cast<std::int32_t>(value)};
  j.Journal.insert(j.Journal.end(), entry, entry + 3);
}

// The first count elements of a value set, as far as it holds them.
template <typename T>
std::span<const T> Elements(const std::vector<T>& values, std::int32_t count) {
  // A negative count gives no elements, and a count beyond the stored values is cut to them: 3
  // stored values with count 5 give 3.
  return {values.data(), std::min(values.size(), static_cast<std::size_t>(std::max(count, 0)))};
}

}  // namespace

// Whole records the current values. Any other code records the pending values with their change
// marks. Changed entries exist only for real, integer and text variables; other types give
// nothing. Sets larger than one go into bulk data. A single value is stored directly, with an
// empty text or 0 when nothing is stored.
std::optional<std::uint32_t> TRecObjData::MakeVariableValue(const TValData& v, TVariableEntryCode code) {
  const bool changed = code != TVariableEntryCode::Whole;
  const TValues& values = changed ? v.PendingValues : v.Values;
  const bool number = v.Type == kValueReal || v.Type == kValueInteger;
  if (changed && v.Type != kValueText && !number) return std::nullopt;
  if (v.Count > 1) {
    auto datum = std::make_unique<TRecArrayData>();
    const std::span<const std::uint8_t> marks = Elements(v.PendingMarks, v.Count);
    switch (v.Type) {
      case kValueReal:
        changed ? datum->SetChangedDoubles(Elements(values.Reals, v.Count), marks)
                : datum->SetDoubles(Elements(values.Reals, v.Count));
        break;
      case kValueInteger:
        changed ? datum->SetChangedInts(Elements(values.Integers, v.Count), marks)
                : datum->SetInts(Elements(values.Integers, v.Count));
        break;
      case kValueText:
        changed ? datum->SetChangedStrings(Elements(values.Texts, v.Count), marks)
                : datum->SetStrings(Elements(values.Texts, v.Count));
        break;
      // A set of another type, when recorded whole, is recorded as the number 0.
      default: return MakeNumberValue(0);
    }
    // When the array builder leaves the datum Empty, nothing is recorded and, for a waiting part,
    // no recording starts.
    if (datum->Kind == TRecArrayKind::Empty) return std::nullopt;
    return AddBulk(std::move(datum));
  }
  // A single changed value is recorded only when its first element is marked as changed.
  if (changed && (v.PendingMarks.empty() || !v.PendingMarks[0])) return std::nullopt;
  if (v.Type == kValueText) return MakeTextValue(values.Texts.empty() ? std::string() : values.Texts[0]);
  if (v.Type == kValueReal) return MakeNumberValue(values.Reals.empty() ? 0.0 : values.Reals[0]);
  if (v.Type == kValueInteger) return MakeNumberValue(values.Integers.empty() ? 0 : values.Integers[0]);
  return MakeNumberValue(0);
}

// Same scope and source rules as the part overload. The code word carries kVariableBit, the delay
// and the entry code.
void TRecObjData::CaptureChange(TObj* part, TValData& variable, TVariableEntryCode code, TObj* source) {
  TObj* scope = ScopeRoot();
  if (!Capturing || !part || !scope || part == Part || !scope->Contains(part)) return;
  if (source && source->Kind != kKindRecord && scope->Contains(source) && part != Part->Parent) return;
  // The value first: a variable with nothing to record starts no recording.
  const std::optional<std::uint32_t> value = MakeVariableValue(variable, code);
  if (!value) return;
  const std::uint32_t delay = TakeDelay(*this);
  AppendVariableEntry(*this, part, variable, kVariableBit | delay | static_cast<std::uint32_t>(code), *value);
  CheckJournalLimit(*this);
}

// Pointer moves are skipped while waiting, so they can never start a recording through TakeDelay.
// They are also skipped unless the take host records the pointer.
void TRecObjData::CapturePointer(TObj* part, std::int32_t x, std::int32_t y) {
  TObj* scope = ScopeRoot();
  if (!Capturing || !RecTakeHost().RecordPointer() || State == TRecState::Waiting || !part || !scope ||
      !scope->Contains(part))
    return;
  const std::uint32_t delay = TakeDelay(*this);
  // Each coordinate is clamped to [-kPointBias, kPointBias - 1] before PackPoint puts both into
  // one word.
  auto cut = [](std::int32_t v) { return std::clamp(v, -kPointBias, kPointBias - 1); };
  const std::int32_t entry[3] = {AddPartRef(part), static_cast<std::int32_t>(CodeNumber(C::Pointer) | delay),
                                 static_cast<std::int32_t>(PackPoint(cut(x), cut(y)))};
  Journal.insert(Journal.end(), entry, entry + 3);
  CheckJournalLimit(*this);
}

// Drawing is captured only for a scope root without a parent, only on its current page, and only
// when StartWaiting took a draw snapshot. The diff goes into bulk data under the scope's
// reference.
void TRecObjData::CaptureDrawing(const TRect& layerRect, int page, TObj* source) {
  TObj* scope = ScopeRoot();
  if (!Capturing || !scope || scope->Parent || page != scope->CurPage || Snapshot.Block.empty()) return;
  if (source && source->Kind != kKindRecord && scope->Contains(source)) return;
  TDrawLayerView layer;
  if (!JournalHost().PageLayer(page, layer) || !ResizeDrawSnapshot(layer.Width, layer.Height)) return;
  auto diff = std::make_unique<TRecArrayData>();
  if (!BuildDrawingDiff(*diff, layer, layer.Colour, layerRect)) return;
  // The recorded pixels go back to the snapshot's when the recording ends.
  std::uint8_t* marks = SnapshotMarks();
  // Changed pixels are marked row by row at index y * Width + x, inside the changed rectangle
  // clipped to the layer. This way RestoreDrawSnapshot knows which pixels to put back.
  const TRect r = IntersectRects(layerRect, {0, 0, layer.Width, layer.Height});
  for (std::int32_t y = r.top; y < r.bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * layer.Width;
    for (std::int32_t x = r.left; x < r.right; ++x)
      if (layer.Changed[row + x] & 1) marks[row + x] = 1;
  }
  const std::uint32_t word = AddBulk(std::move(diff));
  const std::uint32_t delay = TakeDelay(*this);
  const std::int32_t entry[3] = {AddPartRef(scope), static_cast<std::int32_t>(CodeNumber(C::DrawingDiff) | delay),
                                 static_cast<std::int32_t>(word)};
  Journal.insert(Journal.end(), entry, entry + 3);
  CheckJournalLimit(*this);
}

// Four view fractions are pushed in a row. ViewRecorded makes StopRecording put the start view at
// the front of the journal.
void TRecObjData::CaptureZoom(const std::array<double, 4>& view, TObj* source) {
  TObj* scope = ScopeRoot();
  if (!Capturing || !scope || scope->Parent) return;
  if (source && source->Kind != kKindRecord && scope->Contains(source)) return;
  const std::int32_t first = PushValue(view[0]);
  for (int i = 1; i < 4; ++i) PushValue(view[static_cast<std::size_t>(i)]);
  const std::uint32_t delay = TakeDelay(*this);
  const std::int32_t entry[3] = {AddPartRef(scope), static_cast<std::int32_t>(CodeNumber(C::CommToBZoomData) | delay),
                                 static_cast<std::int32_t>(ValueWord(TValueKind::FourDoubles, static_cast<std::uint32_t>(first)))};
  Journal.insert(Journal.end(), entry, entry + 3);
  ViewRecorded = true;
}

// Sharing entries carry no delay. The code word holds the code and a page id instead: the parent's
// current page, or the part's own page when page is in range.
void TRecObjData::CaptureForShare(TObj* part, TChangeCode code, int page) {
  if (!part) return;
  switch (code) {
    case C::ScaleX: code = C::Width; break;
    case C::ScaleY: code = C::Height; break;
    case C::StoredClick: code = C::MouseClick; break;
    default: break;
  }
  TObj* parent = part->Parent;
  std::int32_t pageId = kNoPageId;
  const TObjPageState* next = nullptr;
  int n = CodeNumber(code);
  // A part without a parent sends its page position as page id plus fraction.
  if (!parent) {
    if (code == C::PagePos) n = CodeNumber(C::PageUidFraction);
  } else {
    pageId = parent->GetPageId(parent->CurPage);
    // A parent whose position is not exactly its current page, such as 2.5 on page 2, is between
    // two pages. The part's next page state then turns placement codes into the between form and
    // PageUid into PagePosTwoPages.
    const bool wholePage = parent->PagePos == parent->CurPage;
    if (!wholePage) next = part->GetNextPageState();
    if (IsPlacementCode(n)) {
      n += next ? kBetweenOffset : kOnPageOffset;
    } else if (code == C::PageUid) {
      n = CodeNumber(next ? C::PagePosTwoPages : C::PagePosTarget);
    }
  }
  if (page >= 0 && page < part->PageCount()) pageId = part->GetPageId(page);
  const std::uint32_t value = MakeAttributeValue(part, static_cast<C>(n), next);
  const std::int32_t entry[3] = {AddPartRef(part), static_cast<std::int32_t>(CodeWord(n, pageId)),
                                 static_cast<std::int32_t>(value)};
  Journal.insert(Journal.end(), entry, entry + 3);
}

// Unlike the timed overload, the variable's own owner is its reference, with no scope check and no
// delay.
void TRecObjData::CaptureForShare(TValData& variable, TVariableEntryCode code) {
  TObj* owner = variable.Owner;
  if (!owner) return;
  const std::optional<std::uint32_t> value = MakeVariableValue(variable, code);
  if (!value) return;
  AppendVariableEntry(*this, owner, variable, kVariableBit | static_cast<std::uint32_t>(code), *value);
}
