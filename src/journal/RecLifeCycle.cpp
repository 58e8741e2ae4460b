// The record part's states and what moves it between them: the click cycle,
// automatic playback, waiting and the end of a recording with its start
// state.

#include <algorithm>
#include <climits>
#include <ctime>

#include "journal/CommToBLink.h"
#include "journal/JournalHost.h"
#include "journal/RecObjData.h"
#include "journal/RecSoundForRec.h"
#include "journal/RecTakeHost.h"
#include "journal/UndoHistory.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/ValData.h"
#include "platform/ClockSource.h"
#include "script/PartAnimation.h"
#include "script/run/SimMain.h"

namespace {

using C = TChangeCode;
using S = TRecObjData::TRecState;

// Mouse mode 2: a click on a playing part does nothing.
constexpr int kMouseModeKeepPlaying = 2;
// The value store starts with this many zeroed slots. ValueCount counts the slots in use, and
// StopRecording trims the store to it.
constexpr std::int32_t kFirstValueCapacity = 1024;
// Bits 8-23 of an initial-state entry's code word.
constexpr std::uint32_t kInitialStatePage = 0xFFFF00;
// The opacity of a part that did not exist when the recording began.
constexpr double kInvisible = 0;

std::int64_t StepNow() { return JournalHost().StepCount(); }

// Variable entries are told apart from part entries only by kVariableBit in the code word.
bool IsVariableWord(std::int32_t word) { return (static_cast<std::uint32_t>(word) & kVariableBit) != 0; }

// Codes whose start value a recording puts in front of its journal.
bool HasStartValue(int code) {
  // Positive codes below MouseDown, except Data, plus RunOrStop, Connector and PageUid, get their
  // start value put in front of the journal.
  return (code < CodeNumber(C::MouseDown) && code != CodeNumber(C::Data) && code > 0) ||
         code == CodeNumber(C::RunOrStop) || code == CodeNumber(C::Connector) || code == CodeNumber(C::PageUid);
}

void PauseSounds(TObj* part) {
  // Puts each sound child on page 0. The loop runs over a copy of the child list, so it stays
  // valid even if a page change alters that list.
  for (TObj* child : std::vector<TObj*>(part->Children))
    if (child->Kind == kKindSound) child->SetPagePosition(0);
}

}  // namespace

// A destroyed record part must leave both the playing list and the recording list of the link.
TRecObjData::~TRecObjData() {
  if (CommToBLinkF && Part) {
    CommToBLinkF->RemovePlayingPart(Part);
    CommToBLinkF->RemoveRecordingPart(Part);
  }
}

void TRecObjData::Click(TObj*) {
  if (!Part) return;
  TObj* owner = Part;
  const bool mirrored = owner->ScaleX < 0;
  // A click is a move of the owner from page 0 to a page above 0 since the last call. For example,
  // LastOwnerPage 0 and CurPage 1 is a click. Any other page change only stops or pauses playback.
  const bool clicked = LastOwnerPage == 0 && owner->CurPage > 0;
  if (!clicked) {
    if (!owner->AnimRunning && !owner->AutoZeroPage) {
      if (State == S::Playing && Counter(kPlayStep) != 0) {
        // A mirrored part pauses where an unmirrored one stops.
        if (mirrored) {
          State = S::Paused;
          PauseSounds(owner);
        } else {
          StopPlayback();
          State = S::Recorded;
        }
      } else if (State == S::Paused) {
        StopPlayback();
        State = S::Recorded;
      }
    } else if (!owner->AnimRunning && owner->AutoZeroPage && State == S::Playing && mirrored) {
      StopPlayback();
      State = S::Recorded;
    }
    LastOwnerPage = owner->CurPage;
    return;
  }
  LastOwnerPage = owner->CurPage;
  if (owner->GetMouseMode() == kMouseModeKeepPlaying && State == S::Playing) return;
  // self shows whether the owner still exists after the steps below, which can change its page.
  TObjRef self = owner;
  switch (State) {
    case S::Empty:
      StopPlayback();
      // An empty part starts waiting, and the first captured change starts the recording.
      StartWaiting(nullptr);
      State = S::Waiting;
      break;
    case S::Waiting: {
      StartStep = LastStep = StepNow();
      const std::tm date = LocalDateTime();
      RecordDate = {date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, date.tm_hour, date.tm_min, date.tm_sec};
      State = S::Recording;
      if (RecSoundForRecF) RecSoundForRecF->StartFor(owner);
      break;
    }
    case S::Recording:
      // The part goes back to page 0 before the recording stops. If that destroys the part,
      // nothing more may touch it.
      owner->SetPagePosition(0);
      if (!self) return;
      StopRecording();
      StopPlayback();
      State = Script.empty() ? S::Empty : S::Recorded;
      break;
    case S::Recorded:
      StopRecording();
      State = S::Playing;
      StartPlayback();
      break;
    case S::Playing:
      // A click on a playing part counts only while its animation runs. AutoZeroPage parts stop;
      // others pause.
      if (!owner->AnimRunning) return;
      if (!owner->AutoZeroPage) {
        State = S::Paused;
        PauseSounds(owner);
      } else {
        StopRecording();
        StopPlayback();
        State = S::Recorded;
      }
      break;
    case S::Paused:
      // A paused part already at its last step returns to Recorded instead of resuming.
      if (Counter(kPlayStep) >= Counter(kTotalSteps)) {
        StopRecording();
        StopPlayback();
        State = S::Recorded;
      } else {
        State = S::Playing;
      }
      break;
  }
  if (!self) return;
  // The click is reported only while the animation runs, so sharing and other recordings see it.
  if (owner->AnimRunning) PartChangeReports().NotifyChange(owner, C::MouseClick, nullptr, TOldValue(), -1);
  owner->SetChangeFlags(kChangedAll);
}

void TRecObjData::AutoPlay() {
  // Only a recorded part without DispAnim and not flipped vertically plays by itself. After it is
  // put on page 0, it waits until that page's time is used up.
  if (!Part || State != S::Recorded || Part->DispAnim || Part->GetLocalScaleY() < 0) return;
  if (Part->PagePos != 0) Part->SetPagePosition(0);
  if (Part->GetCurrentPageTime() > 0) return;
  State = S::Playing;
  StopRecording();
  StartPlayback();
}

void TRecObjData::Stop(bool) {
  if (State == S::Recording) {
    StopRecording();
    State = Script.empty() ? S::Empty : S::Recorded;
  }
  // Playback stops here only for AutoZeroPage parts. A recording always ends.
  if (State == S::Playing && Part && Part->AutoZeroPage) {
    StopPlayback();
    State = Script.empty() ? S::Empty : S::Recorded;
  }
}

void TRecObjData::StartWaiting(TObj* scope) {
  // Waiting clears everything from a previous take and copies the scope root as the start state.
  if (Capturing || !Part) return;
  std::array<double, 4> view{};
  if (JournalHost().ViewFractions(view)) StartView = view;
  ViewRecorded = false;
  Journal.clear();
  PartRefs.clear();
  VarRefs.clear();
  Values.assign(kFirstValueCapacity, 0.0);
  ValueCount = 0;
  Strings.clear();
  BulkData.clear();
  BulkLoaded = 0;
  // An explicit scope comes first, then the scope root, then the part itself.
  TObj* root = scope ? scope : ScopeRoot() ? ScopeRoot() : Part;
  Snapshot = {};
  StartCopy.reset(TObj::CreateCopy(nullptr, root, false, -2));
  // A draw snapshot is taken only for a root without a parent, matching the rule in
  // CaptureDrawing.
  if (!root->Parent) TakeDrawSnapshot(root);
  Capturing = true;
  if (CommToBLinkF) CommToBLinkF->AddRecordingPart(Part);
  StartStep = LastStep = 0;
  DiffBounds = {0, 0, 0, 0};
  StartPage = root->CurPage;
  RecordScope = scope ? scope->Ref() : TObjRef();
  if (RecSoundForRecF) RecSoundForRecF->Prepare();
  // With an explicit scope, recording starts at once. StartStep is one step back, so a change in
  // the same step gets delay 1.
  if (scope) {
    State = S::Recording;
    StartStep = LastStep = StepNow() - 1;
    const std::tm date = LocalDateTime();
    RecordDate = {date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, date.tm_hour, date.tm_min, date.tm_sec};
    if (RecSoundForRecF) RecSoundForRecF->StartFor(Part);
  }
}

namespace {

// The part of the start copy at the same place as part in the scope.
TObj* StartCounterpart(TObj* startCopy, TObj* scope, TObj* part) {
  if (!startCopy || !scope) return nullptr;
  if (part == scope) return startCopy;
  if (!scope->Contains(part)) return nullptr;
  // The counterpart is found by the part's path below the scope, so a part added after waiting
  // began has none.
  const std::string path = part->GetPathFrom(scope);
  return startCopy->FindDescendant(path);
}

}  // namespace

void TRecObjData::StopRecording() {
  if (!Capturing || !Part) return;
  Capturing = false;
  if (RecTakeHost().RecordPointer()) MakePointerPart();
  if (CommToBLinkF) CommToBLinkF->RemoveRecordingPart(Part);
  TObj* scope = ScopeRoot() ? ScopeRoot() : Part;
  const std::int64_t now = StepNow();
  // A final wait entry makes playback last until the moment the recording stopped.
  if (State != S::Waiting && now > LastStep) {
    const std::int32_t wait[3] = {kWaitReference, 0, static_cast<std::int32_t>(std::min<std::int64_t>(now - LastStep, INT32_MAX))};
    Journal.insert(Journal.end(), wait, wait + 3);
    LastStep = now;
  }
  TakeRecordedSound();
  const bool empty = IsJournalEmpty();
  // The start view goes in front only when the view changed during the take.
  if (!empty && ViewRecorded) {
    const std::int32_t first = PushValue(StartView[0]);
    for (std::size_t k = 1; k < 4; ++k) PushValue(StartView[k]);
    const std::int32_t entry[3] = {AddPartRef(scope), CodeNumber(C::CommToBZoomData),
                                   static_cast<std::int32_t>(ValueWord(TValueKind::FourDoubles, static_cast<std::uint32_t>(first)))};
    Journal.insert(Journal.begin(), entry, entry + 3);
  }
  bool pageEntry = false;
  // A page change of the scope is recorded as a last entry naming the page id it ended on.
  if (scope->CurPage != StartPage) {
    const std::int32_t entry[3] = {AddPartRef(scope), CodeNumber(C::PageUidFraction),
                                   static_cast<std::int32_t>(ValueWord(TValueKind::Double, static_cast<std::uint32_t>(
                                                                                                PushValue(scope->GetPageId(scope->CurPage)))))};
    Journal.insert(Journal.end(), entry, entry + 3);
    pageEntry = true;
  }
  // The start state: each recorded variable's value, and each recorded
  // part's and code's value, when waiting began.
  std::vector<std::int32_t> prefix;
  std::vector<std::int32_t> variablesSeen;
  // size includes the entries added above but not the prefix being built. A trailing partial entry
  // is ignored.
  const std::size_t size = Journal.size() / 3 * 3;
  for (std::size_t i = 0; i < size; i += 3) {
    if (Journal[i] == kWaitReference || !IsVariableWord(Journal[i + 1])) continue;
    // Each variable gets one start value, taken from the start copy. A variable that did not exist
    // then gets none.
    if (std::find(variablesSeen.begin(), variablesSeen.end(), Journal[i]) != variablesSeen.end()) continue;
    variablesSeen.push_back(Journal[i]);
    TObj* owner = nullptr;
    const TValData* variable = ResolveVarRef(Journal[i], &owner);
    TObj* start = variable ? StartCounterpart(StartCopy.get(), scope, owner) : nullptr;
    const TValData* startVariable = start ? FindOwnVariable(start, variable->VariableName()) : nullptr;
    if (!startVariable) continue;
    const std::optional<std::uint32_t> value = MakeVariableValue(*startVariable, TVariableEntryCode::Whole);
    if (value)
      prefix.insert(prefix.end(), {Journal[i], static_cast<std::int32_t>(kVariableBit), static_cast<std::int32_t>(*value)});
  }
  std::vector<std::pair<std::int32_t, int>> seen;
  bool drawing = false;
  for (std::size_t i = 0; i < size; i += 3) {
    if (Journal[i] == kWaitReference || IsVariableWord(Journal[i + 1])) continue;
    const int code = CodeOfWord(static_cast<std::uint32_t>(Journal[i + 1]));
    if (code == CodeNumber(C::DrawingDiff)) drawing = true;
    if (!HasStartValue(code)) continue;
    const std::pair<std::int32_t, int> key{Journal[i], code};
    // Each pair of part and code gets one start entry. A part missing from the start copy starts
    // invisible for Alpha, and otherwise with its current value.
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    TObj* part = ResolvePartRef(Journal[i]);
    if (!part) continue;
    TObj* start = StartCounterpart(StartCopy.get(), scope, part);
    std::uint32_t value = 0;
    if (start) {
      value = MakeAttributeValue(start, static_cast<C>(code), nullptr);
    } else if (code == CodeNumber(C::Alpha)) {
      value = MakeNumberValue(kInvisible);
    } else {
      value = MakeAttributeValue(part, static_cast<C>(code), nullptr);
    }
    // Start entries carry kInitialStatePage in their page bits, which sets them apart from timed
    // entries.
    prefix.insert(prefix.end(), {Journal[i], static_cast<std::int32_t>(static_cast<std::uint32_t>(code) | kInitialStatePage),
                                 static_cast<std::int32_t>(value)});
  }
  // The prefix goes in front of everything, including the start view entry.
  if (!prefix.empty()) Journal.insert(Journal.begin(), prefix.begin(), prefix.end());
  const bool onRunBoard = SimMainF ? Part->Root == SimMainF->RunRoot : Part->Root == RunEngineHost().RunRoot();
  if (drawing && onRunBoard) RestoreDrawSnapshot();
  WriteBulkStream();
  StartCopy.reset();
  Snapshot = {};
  // Restoring the start state happens only on the running board, and only when something was
  // recorded.
  if (onRunBoard && !empty) {
    // The board goes back to where the recording began.
    Counter(kReadIndex) = 0;
    RestoreStartState();
  }
  WriteText();
  ComputeDrawingBounds();
  // A take with neither entries nor a page change leaves the part Empty.
  if (empty && !pageEntry) {
    ClearJournal();
    Script.clear();
    State = S::Empty;
  } else {
    State = S::Recorded;
  }
  // The value store is trimmed to the slots in use.
  Values.resize(static_cast<std::size_t>(ValueCount));
  // The take's references now name the parts from its own board.
  RecordScope = TObjRef();
  // Any animation left running on the part stops before the change is reported.
  if (Part->AnimRunning) PartAnimation().StopPartAnimation(Part, nullptr);
  if (Part->Root == BoardHost().ShownBoard()) PartChangeReports().NotifyPartReplace(Part, Part, -1, nullptr);
}
