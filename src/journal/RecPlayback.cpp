// Playback of a record part: a clock over engine steps at the part's speed
// that applies one group of entries whenever its step is due, and the start
// state that a stop returns to.

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "journal/JournalHost.h"
#include "journal/RecObjData.h"
#include "journal/RecSpeed.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/ValData.h"
#include "script/Prog.h"
#include "script/RunControl.h"
#include "script/run/SimMain.h"

namespace {

using C = TChangeCode;

// Hundredths of a step that make one step.
constexpr std::int64_t kStepHundredths = 100;
// The icon's progress bar is this many pixels long.
constexpr std::int32_t kProgressWidth = 50;
// The run-time error a failing playback reports.
constexpr int kPlaybackErrorCode = 11;
// The pseudo attributes that assign 0 and 1 to a variable.
constexpr int kAssignZero = CodeNumber(C::AssignZero), kAssignOne = CodeNumber(C::AssignOne);

// A record part's journal is a flat list of three-int entries (reference, word, value) that
// playback applies group by group. Each tick adds the part's speed, in hundredths of a step, to a
// carried clock, and applies the next group once its step is due. On the run board a start first
// overwrites the opening group with the current state. A stop then reapplies that group and any
// drawing snapshot, so parts, variables and drawing return to how they stood at start. A copy of a
// child part serves as the pointer image, placed from packed point values and drawn either in the
// view or scaled into an export frame.
bool IsVariableWord(std::int32_t word) { return (static_cast<std::uint32_t>(word) & kVariableBit) != 0; }
// Placement codes are the contiguous range from PagePos to Height; RestoreStartState presets these
// before it applies the other attributes.
bool IsPlacement(int code) { return code >= CodeNumber(C::PagePos) && code <= CodeNumber(C::Height); }

// The part plays on the board the main window shows or on the one an export
// steps through.
bool PlaysOnItsBoard(const TObj* part) {
  const TObj* root = part->Root;
  // A part with no root never plays.
  return root && (root == BoardHost().ShownBoard() || root == RunEngineHost().RunRoot());
}

bool OnRunRoot(const TObj* part) {
  // During a run the sim's run root is used; with no sim the engine host's run root is.
  const TObj* run = SimMainF ? SimMainF->RunRoot : RunEngineHost().RunRoot();
  return part->Root && part->Root == run;
}

bool OfflineStepping() { return RunControl().IsOfflineStepping(); }

int PlaybackSpeed(const TObj* part) {
  // A paused run gives speed 0, so ticks add nothing to the carry; an export stepping offline
  // still plays while paused.
  if (RunControl().IsRunPaused() && !RunControl().IsOfflineStepping()) return 0;
  return SpeedOfAngle(part->Angle);
}

}  // namespace

std::size_t TRecObjData::FirstGroupEnd() const {
  // Only whole triples count. The group ends before the first wait entry or the first entry with a
  // nonzero delay, so a journal that opens with a wait gives 0, an empty group.
  const std::size_t size = Journal.size() / 3 * 3;
  for (std::size_t i = 0; i < size; i += 3)
    if (Journal[i] == kWaitReference || DelayOfWord(static_cast<std::uint32_t>(Journal[i + 1])) != 0) return i;
  return size;
}

void TRecObjData::StartPlayback() {
  // Registration makes a second start do nothing until StopPlayback clears it.
  if (PlayRegistered || !Part) return;
  PlayRegistered = true;
  // Resolved part and variable references are dropped, so each is looked up again against the
  // current board.
  for (TRecReference& ref : PartRefs) ref.Part = TObjRef();
  for (TRecReference& ref : VarRefs) ref.Part = TObjRef();
  std::array<double, 4> view{};
  // StopPlayback shows this view again if ViewRecorded is set by the time of the stop.
  if (JournalHost().ViewFractions(view)) StartView = view;
  ViewRecorded = false;
  // -1 means no page is recorded; StopPlayback turns the parent's page only for 0 or more.
  PlayPage = -1;
  // An empty journal, or one opening with a zero-length wait, is compiled and given drawing bounds
  // before it plays.
  if (IsJournalEmpty() || (Journal.size() >= 3 && Journal[0] == kWaitReference && Journal[2] == 0)) {
    CompileText();
    ComputeDrawingBounds();
  }
  Counter(kReadIndex) = 0;
  // The sizes at start let StopPlayback tell whether playback appended doubles or strings and so
  // must Save.
  PlayValueCapacity = static_cast<std::int32_t>(Values.size());
  // Doubles that playback adds go beyond the stored buffer and grow it.
  ValueCount = static_cast<std::int32_t>(Values.size());
  PlayStringCount = static_cast<std::int32_t>(Strings.size());
  // On the run board the first group is overwritten with the current state, so RestoreStartState
  // later returns to how things stand now, not to the recorded values.
  if (OnRunRoot(Part)) RefreshFirstGroup();
  if (!DiffBounds.IsEmpty() && Part->Root) TakeDrawSnapshot(Part->Root);
  PlayCounters.fill(0);
  const std::size_t size = Journal.size() / 3 * 3;
  if (!IsJournalEmpty()) {
    // The first due step is a leading wait's count, with negatives taken as 0, or else the first
    // entry's delay.
    Counter(kNextStep) = Journal[0] == kWaitReference ? std::max(Journal[2], 0)
                                                      : DelayOfWord(static_cast<std::uint32_t>(Journal[1]));
    // Total steps for the progress bar: waits count by absolute value, other entries by delay,
    // summed in 64 bits and capped at INT32_MAX. E.g. wait 30, an entry with delay 5 and wait -10
    // give 45.
    std::int64_t total = 0;
    for (std::size_t i = 0; i < size; i += 3)
      total += Journal[i] == kWaitReference ? std::abs(std::int64_t{Journal[i + 2]})
                                            : DelayOfWord(static_cast<std::uint32_t>(Journal[i + 1]));
    Counter(kTotalSteps) = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
  }
  if (CommToBLinkF) CommToBLinkF->AddPlayingPart(Part);
  // A first group due at step 0 is applied now rather than on the first tick.
  if (Counter(kNextStep) == 0 && size > 0) ApplyStep(false);
  Part->SetChangeFlags(kChangedAll);
}

void TRecObjData::StopPlayback() {
  if (!PlayRegistered || !Part) return;
  PlayRegistered = false;
  // Taken before anything else changes the read index; each sound is told whether playback ran to
  // the end.
  const bool reachedEnd = Counter(kReadIndex) >= static_cast<std::int32_t>(Journal.size());
  PointerCopy.reset();
  PointerLooked = false;
  PointerRect = {0, 0, 0, 0};
  TObjRef self = Part;
  // The loop runs over a copy of the list, so it is unaffected if a sound's Stop changes Part's
  // children.
  for (TObj* child : std::vector<TObj*>(Part->Children))
    if (child->Kind == kKindSound) {
      child->SetPagePosition(0);
      if (child->TypeData) child->TypeData->Stop(reachedEnd);
    }
  // Only a run-board playback, and not an offline export step, puts the board back.
  if (OnRunRoot(Part) && !OfflineStepping()) {
    const std::int32_t playPage = PlayPage;
    // A part with StepAnim keeps the played state.
    if (!Part->StepAnim) RestoreStartState();
    // The parent goes back to the page held in PlayPage when that differs from its current page.
    if (TObj* parent = Part->Parent; parent && playPage >= 0 && playPage != parent->CurPage)
      parent->SetPagePositionFrom(nullptr, -1, playPage);
    if (ViewRecorded && Part->Parent && Part->Parent == BoardHost().ShownBoard())
      JournalHost().ShowViewFractions(StartView, Part);
  }
  // The steps above can run other code; self is checked before Part is used again.
  if (!self) return;
  // A stop that left the drawing as played has no use for the page's copy
  // taken at the start (the next start takes its own); kept, it would go
  // into the board file with the part: a whole drawing layer.
  if (!Capturing) Snapshot = {};
  // Appended doubles or strings change the sizes taken at start; only then is the part saved.
  if (static_cast<std::int32_t>(Values.size()) != PlayValueCapacity ||
      static_cast<std::int32_t>(Strings.size()) != PlayStringCount)
    Save();
  if (CommToBLinkF) CommToBLinkF->RemovePlayingPart(Part);
  // "Out" pulses 0, 1, 0 at every stop.
  if (TValData* out = FindOwnVariable(Part, "Out")) {
    out->AssignFromAttribute(Part, kAssignZero, kCausePlayback);
    out->AssignFromAttribute(Part, kAssignOne, kCausePlayback);
    out->AssignFromAttribute(Part, kAssignZero, kCausePlayback);
  }
  if (self) Part->SetChangeFlags(kChangedAll);
}

void TRecObjData::PlaybackTick() {
  // Nothing happens for an unregistered part, for a part whose root is neither the shown board nor
  // the export's run root, or while paused.
  if (!PlayRegistered || !Part || !PlaysOnItsBoard(Part) || State == TRecState::Paused) return;
  TObjRef self = Part;
  try {
    // Leftover hundredths carry to the next tick. E.g. a carry of 30 and speed 250 make 280: two
    // steps, with 80 carried.
    std::int64_t carry = Counter(kTickCarry) + PlaybackSpeed(Part);
    const auto size = static_cast<std::int32_t>(Journal.size() / 3 * 3);
    bool ended = false;
    while (carry >= kStepHundredths) {
      carry -= kStepHundredths;
      const std::int32_t step = ++Counter(kPlayStep);
      const std::int32_t total = Counter(kTotalSteps);
      // Step 10 of 40 gives 10*50/40 = 12 pixels. Once the step reaches the total, or when the
      // total is 0, the bar is full and nothing divides by zero.
      const std::int32_t progress =
          step < total ? static_cast<std::int32_t>(std::int64_t{step} * kProgressWidth / total) : kProgressWidth;
      if (progress != Counter(kProgress)) {
        Counter(kProgress) = progress;
        Part->SetChangeFlags(kChangedAll);
      }
      // Steps before the next due step only move the clock.
      if (step < Counter(kNextStep)) continue;
      if (Counter(kReadIndex) < size) ApplyStep(false);
      // Applying can stop playback or remove the part; the tick then ends without storing the
      // carry.
      if (!self || !PlayRegistered) return;
      // A pause point reached: the clock stops here.
      if (State == TRecState::Paused) {
        carry = 0;
        break;
      }
      // With every entry read the loop ends and the carry is dropped.
      if (Counter(kReadIndex) >= size) {
        ended = true;
        break;
      }
    }
    Counter(kTickCarry) = static_cast<std::int32_t>(ended ? 0 : carry);
    if (!ended) return;
    Part->SetChangeFlags(kChangedAll);
    // A negative local X scale loops the playback: it is stopped and started again.
    if (Part->GetLocalScaleX() < 0 && !IsJournalEmpty()) {
      StopPlayback();
      if (self) StartPlayback();
    } else if (Script.empty()) {
      StopPlayback();
      State = TRecState::Empty;
    } else if (Part->AutoZeroPage) {
      StopPlayback();
      State = TRecState::Recorded;
    } else {
      // Paused on the last frame, still registered: nothing is restored
      // until the playback is stopped.
      State = TRecState::Paused;
      PointerCopy.reset();
      PointerLooked = false;
      PointerRect = {0, 0, 0, 0};
    }
  } catch (const std::exception&) {
    // A vanished part drops the error; otherwise playback stops and run-time error 11 is reported
    // with a fixed message.
    if (!self) return;
    StopPlayback();
    if (ProgF) ProgF->ReportRunTimeError(nullptr, Part, kPlaybackErrorCode, "記録の再生時にエラーが発生しました。");
  }
}

void TRecObjData::RestoreStartState() {
  if (IsJournalEmpty()) return;
  const std::size_t end = FirstGroupEnd();
  // First pass: placement codes are preset and text is applied before anything else in the group.
  for (std::size_t i = 0; i < end; i += 3) {
    if (IsVariableWord(Journal[i + 1])) continue;
    TObj* part = ResolvePartRef(Journal[i]);
    if (!part) continue;
    const int code = CodeOfWord(static_cast<std::uint32_t>(Journal[i + 1]));
    const auto value = static_cast<std::uint32_t>(Journal[i + 2]);
    if (IsPlacement(code)) PresetAttribute(part, code, value);
    if (code == CodeNumber(C::Text)) ApplyAttribute(part, code, value, -1);
  }
  // Second pass: variables and every other attribute are applied on top. Text was set in the first
  // pass, and drawing diffs are left to the snapshot restored after the loop.
  for (std::size_t i = 0; i < end; i += 3) {
    const auto word = static_cast<std::uint32_t>(Journal[i + 1]);
    const auto value = static_cast<std::uint32_t>(Journal[i + 2]);
    if (IsVariableWord(Journal[i + 1])) {
      if (TValData* variable = ResolveVarRef(Journal[i], nullptr)) ApplyVariableEntry(*variable, word, value);
      continue;
    }
    TObj* part = ResolvePartRef(Journal[i]);
    const int code = CodeOfWord(word);
    if (part && code != CodeNumber(C::Text) && code != CodeNumber(C::DrawingDiff)) ApplyAttribute(part, code, value, -1);
  }
  if (!Snapshot.Block.empty()) RestoreDrawSnapshot();
  if (!Part) return;
  // Sound children whose page 0 state is set go back to position 0.
  for (TObj* child : std::vector<TObj*>(Part->Children))
    if (child->Kind == kKindSound && child->GetPageState(0)) child->SetPagePosition(0);
}

void TRecObjData::RefreshFirstGroup() {
  const std::size_t end = FirstGroupEnd();
  // Each entry's value is replaced with its part's or variable's current value, so the group
  // records the state at start. Wait entries, unresolved references and drawing diffs stay as they
  // are.
  for (std::size_t i = 0; i < end; i += 3) {
    if (Journal[i] == kWaitReference) continue;
    if (IsVariableWord(Journal[i + 1])) {
      if (const TValData* variable = ResolveVarRef(Journal[i], nullptr))
        Journal[i + 2] = static_cast<std::int32_t>(RewriteVariableValue(*variable, static_cast<std::uint32_t>(Journal[i + 2])));
      continue;
    }
    TObj* part = ResolvePartRef(Journal[i]);
    const int code = CodeOfWord(static_cast<std::uint32_t>(Journal[i + 1]));
    if (!part || code == CodeNumber(C::DrawingDiff)) continue;
    Journal[i + 2] = static_cast<std::int32_t>(RewriteAttributeValue(part, code, static_cast<std::uint32_t>(Journal[i + 2])));
  }
}

std::uint32_t TRecObjData::RewriteAttributeValue(TObj* part, int code, std::uint32_t value) {
  const TValueKind kind = KindOfWord(value);
  // A whole number under 65536 in magnitude stays a small int if the old word was one. A double
  // within the first ValueCount slots is overwritten in place. Anything else, or alwaysNew,
  // appends a double.
  auto storeNumber = [&](double number, bool alwaysNew) -> std::uint32_t {
    if (!alwaysNew && kind == TValueKind::SmallInt && std::trunc(number) == number && std::fabs(number) < 65536)
      return MakeNumberValue(number);
    if (!alwaysNew && kind == TValueKind::Double && static_cast<std::int64_t>(IndexOfWord(value)) < ValueCount) {
      Values[IndexOfWord(value)] = number;
      return value;
    }
    return ValueWord(TValueKind::Double, static_cast<std::uint32_t>(PushValue(number)));
  };
  auto storeText = [&](const std::string& text) -> std::uint32_t {
    // An existing string slot is overwritten; otherwise a string is appended.
    if (kind == TValueKind::String && IndexOfWord(value) < Strings.size()) {
      Strings[IndexOfWord(value)] = text;
      return value;
    }
    Strings.push_back(text);
    return ValueWord(TValueKind::String, static_cast<std::uint32_t>(Strings.size() - 1));
  };
  // A page value is the current page's id plus PagePos's fraction cut to 8 decimals: PagePos 3.25
  // on a page with id 7 gives 7.25.
  const double fraction = part->PagePos - std::floor(part->PagePos);
  const double pageValue = part->GetPageId(part->CurPage) + std::floor(fraction * 1e8) * 1e-8;
  switch (static_cast<C>(code)) {
    case C::PagePos: return storeNumber(part->PagePos, false);
    case C::X: return storeNumber(part->X, false);
    case C::Y: return storeNumber(part->Y, false);
    case C::Alpha: return storeNumber(part->Alpha, false);
    case C::Angle: return storeNumber(part->Angle, false);
    case C::ScaleX: return storeNumber(part->ScaleX, false);
    // Width and height are stored already scaled, as Width*ScaleX and Height*ScaleY.
    case C::Width: return storeNumber(part->Width * part->ScaleX, false);
    case C::ScaleY: return storeNumber(part->ScaleY, false);
    case C::Height: return storeNumber(part->Height * part->ScaleY, false);
    case C::PageUidFraction: return storeNumber(pageValue, false);
    // PageUid always takes a new double slot, never a small int or a reused slot.
    case C::PageUid: return storeNumber(pageValue, true);
    case C::Text: return storeText(part->Text);
    case C::PageName: return storeText(part->GetPageName(part->CurPage));
    // Other codes keep their recorded value.
    default: return value;
  }
}

namespace {

// The datum's elements take the variable's current elements, run by run,
// position by position: numbers into its doubles (an int datum becomes a
// double one), texts into its strings (an array becomes a string list). A
// datum keeps its length.
void RefillElements(TRecArrayData& datum, const TValData& variable) {
  using K = TRecArrayKind;
  const std::size_t held = datum.HeldElements();
  // A datum holding no elements has nothing to refill.
  if (held == 0) return;
  const bool texts = variable.Type == kValueText || datum.Kind == K::Strings;
  // The switch to strings keeps the length with empty strings and drops the numeric data.
  if (texts && datum.Kind != K::Strings) {
    datum.Strings.assign(held, std::string());
    datum.Data.clear();
    datum.Kind = K::Strings;
  }
  if (!texts) datum.IntsToDoubles();
  std::size_t at = 0;
  // Ints holds pairs of [first, end) element indices. E.g. runs {2,5,8,9} with 4 held fill
  // positions 0 to 2 from elements 2, 3 and 4, and position 3 from element 8.
  for (std::size_t r = 0; r + 1 < datum.Ints.size(); r += 2) {
    for (std::int32_t e = datum.Ints[r]; e < datum.Ints[r + 1] && at < held; ++e, ++at) {
      if (texts)
        datum.Strings[at] = variable.TextAt(e);
      else
        datum.SetDoubleAt(at, variable.RealAt(e));
    }
  }
}

}  // namespace

std::uint32_t TRecObjData::RewriteVariableValue(const TValData& variable, std::uint32_t value) {
  // Words at or above kPackedPointWord pass through unchanged, as do variables that are neither
  // text, real nor integer.
  if (value >= kPackedPointWord) return value;
  const TValueKind kind = KindOfWord(value);
  const std::uint32_t index = IndexOfWord(value);
  const bool text = variable.Type == kValueText;
  if (!text && variable.Type != kValueReal && variable.Type != kValueInteger) return value;
  auto newText = [&](const std::string& t) {
    Strings.push_back(t);
    return ValueWord(TValueKind::String, static_cast<std::uint32_t>(Strings.size() - 1));
  };
  switch (kind) {
    case TValueKind::SmallInt:
      // A small int is replaced: a text variable appends a string, and a number becomes a new
      // number word.
      return text ? newText(variable.TextAt(0)) : MakeNumberValue(variable.RealAt(0));
    case TValueKind::Double:
      // Doubles beyond the stored slots keep their recorded value. For a text variable the slot is
      // zeroed and the entry points to a new string instead.
      if (static_cast<std::int64_t>(index) >= ValueCount) return value;
      Values[index] = text ? 0.0 : variable.RealAt(0);
      return text ? newText(variable.TextAt(0)) : value;
    case TValueKind::String:
      if (index < Strings.size()) Strings[index] = variable.TextAt(0);
      return value;
    case TValueKind::Bulk: {
      // Bulk data is loaded before it is refilled in place; the word itself stays.
      EnsureBulkLoaded(index);
      if (TRecArrayData* datum = BulkOf(value)) RefillElements(*datum, variable);
      return value;
    }
    default: return value;
  }
}

void TRecObjData::ApplyPointer(std::uint32_t value) {
  // Only packed point words move the pointer.
  if (value < kPackedPointWord) return;
  const std::int32_t x = PointA(value), y = PointB(value);
  // A point with x equal to kCursorShapeX carries the shape index as its y.
  if (x == kCursorShapeX) {
    PointerShape = y;
    return;
  }
  // Points at or below kBoardEventX, or with no part, are ignored.
  if (x <= kBoardEventX || !Part) return;
  // On the first point the pointer image becomes a copy of the first local, non-sound child. If
  // there is none, no pointer is drawn, and the lookup waits for PointerLooked to be cleared by a
  // stop or the end pause.
  if (!PointerLooked && !Part->Children.empty()) {
    PointerLooked = true;
    const auto found = std::find_if(Part->Children.begin(), Part->Children.end(),
                                    [](const TObj* child) { return child->Local && child->Kind != kKindSound; });
    if (found != Part->Children.end()) PointerCopy.reset(TObj::CreateCopy(nullptr, *found, false, -1));
    if (!PointerRect.IsEmpty()) JournalHost().InvalidateView(PointerRect);
    PointerRect = {0, 0, 0, 0};
  }
  if (!PointerCopy) return;
  // The point is the image's centre: x moves left by half the scaled width and y up by half the
  // scaled height. E.g. a 40 by 20 copy at (100, 50) sits at (80, 60).
  PointerX = static_cast<std::int32_t>(x - std::fabs(PointerCopy->GetLocalScaleX()) * PointerCopy->Width * 0.5);
  PointerY = static_cast<std::int32_t>(std::fabs(PointerCopy->GetLocalScaleY()) * PointerCopy->Height * 0.5 + y);
  const TRect now = JournalHost().PointerViewRect(*PointerCopy, PointerX, PointerY);
  // A board that an export steps offline draws its next frame anew.
  TObj* root = Part ? Part->Root : nullptr;
  // The view is not invalidated here; the rect is only kept.
  if (root && SimMainF && SimMainF->IsOfflineStepping() && root == SimMainF->OfflineRoot) {
    root->SetChangeFlags(root->ChangeFlags | kChangedSinceFrame);
    PointerRect = now;
    return;
  }
  // Both the old and the new rect are invalidated, so the previous image is erased.
  if (!PointerRect.IsEmpty()) JournalHost().InvalidateView(PointerRect);
  if (!now.IsEmpty()) JournalHost().InvalidateView(now);
  PointerRect = now;
}

void TRecObjData::DrawPointer(TImg& image, const TRect& clip) {
  if (!PointerCopy) return;
  const int pages = PointerCopy->PageCount();
  // The shape is clamped to the copy's pages; a copy with no pages clamps to 0.
  PointerShape = std::clamp(PointerShape, 0, std::max(pages - 1, 0));
  JournalHost().DrawPointerPart(image, clip, *PointerCopy, PointerX, PointerY, PointerShape);
}

void TRecObjData::DrawPointerForExport(TImg& image) {
  TObj* root = Part ? Part->Root : nullptr;
  // A root of zero size would divide by zero below.
  if (!PointerCopy || !root || root->Width <= 0 || root->Height <= 0 || !image.HasPixels()) return;
  const int pages = PointerCopy->PageCount();
  PointerShape = std::clamp(PointerShape, 0, std::max(pages - 1, 0));
  double sx = 0, sy = 0;
  const double x1 = SimMainF ? SimMainF->ExportView[2] : 1, x0 = SimMainF ? SimMainF->ExportView[0] : 0;
  const double y1 = SimMainF ? SimMainF->ExportView[3] : 1, y0 = SimMainF ? SimMainF->ExportView[1] : 0;
  // E.g. a view from 0.5 to 1 across on a 400-pixel frame gives w = 800 and ox = 1.5*800/2 - 400 =
  // 200, so pointer x maps to x*800/Width - 200.
  if (SimMainF && SimMainF->ExportViewOn && x1 > x0 && y1 > y0) {
    // The frame shows a part of the board: the whole board would be W x H
    // frame pixels, shifted so that the shown part's centre is the frame's.
    const std::int64_t w = static_cast<std::int64_t>(image.Width / (x1 - x0));
    const std::int64_t h = static_cast<std::int64_t>(image.Height / (y1 - y0));
    const std::int64_t ox = static_cast<std::int64_t>((x1 + x0) * static_cast<double>(w) * 0.5 - static_cast<double>(w / 2));
    const std::int64_t oy = static_cast<std::int64_t>((y1 + y0) * static_cast<double>(h) * 0.5 - static_cast<double>(h / 2));
    sx = std::trunc(static_cast<double>(PointerX) * static_cast<double>(w) / root->Width - static_cast<double>(ox));
    // Board y is negated to give the frame's row.
    sy = std::trunc(-static_cast<double>(PointerY) * static_cast<double>(h) / root->Height - static_cast<double>(oy));
  } else {
    sx = std::trunc(static_cast<double>(PointerX) * image.Width / root->Width);
    sy = std::trunc(-static_cast<double>(PointerY) * image.Height / root->Height);
  }
  // Here the size uses ScaleX and ScaleY, not the local scales the view uses.
  const double w = std::fabs(PointerCopy->ScaleX) * PointerCopy->Width;
  const double h = std::fabs(PointerCopy->ScaleY) * PointerCopy->Height;
  const TRect r{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy), static_cast<std::int32_t>(sx + w),
                static_cast<std::int32_t>(sy + h)};
  // A pointer wholly outside the frame is not drawn.
  if (r.IsEmpty() || IntersectRects(r, image.Bounds).IsEmpty()) return;
  TImg picture(r);
  if (!picture.HasPixels()) return;
  // The pointer is drawn into its own cleared picture, which is then drawn onto the frame at r.
  picture.Fill(0);
  PointerCopy->DrawFitted(picture, PointerShape);
  picture.DrawTo(image, r, 255);
}
