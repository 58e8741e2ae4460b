// Record parts at work: capturing changes into their journals, applying the
// journals' groups, playing them on the engine's clock, and the click cycle.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "journal/RecSpeed.h"
#include "journal/RecTakeHost.h"
#include "journal/UndoHistory.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/ProgramFormat.h"
#include "model/ValData.h"
#include "platform/ClockSource.h"
#include "script/run/SimMain.h"
#include "support/NeutralJournalHost.h"
#include "support/TestRunState.h"

namespace {

using C = TChangeCode;

// Builds a SmallInt value word with n offset by 65536, so negative numbers fit in the unsigned
// field. For example, Small(5) stores 65541.
std::int32_t Small(int n) { return static_cast<std::int32_t>(ValueWord(TValueKind::SmallInt, static_cast<std::uint32_t>(n + 65536))); }

// The step counter, the shown board's view and page 0's drawing layer,
// 8 x 4 pixels unless a test resizes it.
class TStepHost : public TNeutralJournalHost {
 public:
  // The host registers itself as the journal host for as long as it lives and clears that
  // registration in its destructor.
  TStepHost() { SetJournalHost(this); }
  ~TStepHost() override { SetJournalHost(nullptr); }
  std::int64_t StepCount() const override { return Step; }
  // Only page 0 has a drawing layer. The view points into Colour and Changed, so after a test
  // replaces those vectors or changes Width and Height, later views see the new plane.
  bool PageLayer(int page, TDrawLayerView& layer) override {
    if (page != 0) return false;
    layer = {Colour.data(), Changed.data(), Width, Height};
    return true;
  }
  bool HoldsLayersOf(const TObj&) const override { return true; }
  bool ViewFractions(std::array<double, 4>& view) const override {
    view = View;
    return true;
  }
  void ShowViewFractions(const std::array<double, 4>& view, TObj*) override { View = view; }
  TRect PointerViewRect(TObj&, std::int32_t x, std::int32_t y) override { return {x, -y, x + 10, -y + 10}; }
  // Records each pointer draw as name, position and page instead of drawing, so a test can compare
  // the list.
  void DrawPointerPart(TImg&, const TRect&, TObj& pointer, std::int32_t x, std::int32_t y, int page) override {
    Drawn.push_back({pointer.Name, x, y, page});
  }
  struct TDrawn {
    std::string Name;
    std::int32_t X, Y;
    int Page;
    bool operator==(const TDrawn&) const = default;
  };
  std::vector<TDrawn> Drawn;
  std::int64_t Step = 0;
  std::array<double, 4> View{0, 0, 1, 1};
  std::int32_t Width = 8, Height = 4;
  std::vector<std::uint8_t> Colour = std::vector<std::uint8_t>(32, 0);
  std::vector<std::uint8_t> Changed = std::vector<std::uint8_t>(32 + 16, 0);
};

// The hub, noting each change a record part makes as "part:code", and
// running an optional action inside the report.
class TWatchingHub : public TCommToBLinkF {
 public:
  // Registers as the change hub. Each report is logged, only when a record part is the source, as
  // "name:code number". Then the test's Action runs, and then the base routing, so the Action sees
  // the change before the base hub handles it.
  TWatchingHub() { SetChangeHub(this); }
  void NotifyChange(TObj* part, TChangeCode code, TObj* source, const TOldValue& oldValue, int page) override {
    if (source && source->Kind == kKindRecord) Applied.push_back(part->Name + ":" + std::to_string(CodeNumber(code)));
    if (Action) Action(part, code);
    TCommToBLinkF::NotifyChange(part, code, source, oldValue, page);
  }
  std::vector<std::string> Applied;
  std::function<void(TObj*, TChangeCode)> Action;
};

// Notes every value a variable has when its dependent statements run.
class TValueWatch : public TProgramDouble {
 public:
  // Records the variable's first real number each time its dependants run. The at(0) call throws
  // if the variable has no reals.
  void RunFor(TObj*, int, TValData* variable, int) override { Seen.push_back(variable->Values.Reals.at(0)); }
  std::vector<double> Seen;
};

// A running board: part "a", the holder "p" with two pages and its child "c"
// on both, and the record part "rec" with its two pages.
class RecordPart : public testing::Test {
 protected:
  // Setting engine.Root marks the board as running. Page 1 of p gets id 41, and StateOnParentPage
  // gives c a state there. The record part gets a second page only if it does not already have
  // two, and its Script is made non-empty.
  RecordPart() {
    engine.Root = &board;
    a = new TObj(&board, "a", kKindControl, 0);
    p = new TObj(&board, "p", kKindControl, 0);
    p->InsertPage(1, "", 41);
    c = new TObj(p, "c", kKindControl, 0);
    StateOnParentPage(c, 1);
    rec = new TObj(&board, "rec", kKindRecord, 0);
    if (rec->PageCount() < 2) rec->InsertPage(1, "PLAY", 42);
    data = rec->GetTypeData<TRecObjData>();
    data->Script = "-";
  }

  // Appends one journal triple: the part's reference, the code number with the delay shifted up by
  // kDelayShift, and the value word. The journal is a flat vector of such triples.
  void Entry(TObj* part, C code, int delay, std::int32_t value) {
    data->Journal.insert(data->Journal.end(),
                         {data->AddPartRef(part), CodeNumber(code) | delay << kDelayShift, value});
  }
  // What the pointer does to a part: the value changes, then the report.
  static void MoveX(TObj* part, double x) {
    const double old = part->X;
    part->X = x;
    part->NotifyXChange(nullptr, old);
  }
  // A wait is a triple of its own: the reserved kWaitReference, 0, and the number of steps.
  void Wait(std::int32_t n) { data->Journal.insert(data->Journal.end(), {kWaitReference, 0, n}); }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) data->PlaybackTick();
  }
  // The triples of the journal from entry `from` on.
  std::vector<std::int32_t> From(std::size_t from) const {
    return {data->Journal.begin() + static_cast<std::ptrdiff_t>(from * 3), data->Journal.end()};
  }

  // Members are built in declaration order and destroyed in reverse, so board and its parts go
  // before hub and host unregister themselves.
  TRecordingRunEngine engine;
  TStepHost host;
  TWatchingHub hub;
  TObj board{nullptr, "board", kKindControl, 0};
  TObj* a;
  TObj* p;
  TObj* c;
  TObj* rec;
  TRecObjData* data;
};

}  // namespace

// ---- Capture ----

TEST_F(RecordPart, FirstChangeStartsTheRecordingAndLongGapsBecomeWaits) {
  // The change that ends the wait starts the recording, and its entry carries a delay of 1. A gap
  // of 130 steps (10 to 140) becomes a separate wait triple followed by a zero-delay entry. A gap
  // of 127 steps (140 to 267) stays in the entry's delay field.
  data->StartWaiting(nullptr);
  data->State = TRecObjData::TRecState::Waiting;
  host.Step = 10;
  MoveX(a, 5);
  EXPECT_EQ(data->State, TRecObjData::TRecState::Recording);
  host.Step = 140;
  MoveX(a, 6);
  host.Step = 267;
  MoveX(a, 7);
  const std::int32_t ref = data->AddPartRef(a);
  EXPECT_EQ(data->Journal, (std::vector<std::int32_t>{ref, 2 | 1 << kDelayShift, Small(5),  //
                                                       kWaitReference, 0, 130, ref, 2, Small(6),  //
                                                       ref, 2 | 127 << kDelayShift, Small(7)}));
}

// A scale change is stored as a Width entry holding the pixel size: 40 × 1.5 = 60.
TEST_F(RecordPart, ScaleIsRecordedAsPixelSize) {
  a->Width = 40;
  data->StartWaiting(nullptr);
  data->State = TRecObjData::TRecState::Recording;
  a->ScaleX = 1.5;
  a->NotifyScaleXChange(nullptr, 1.0);
  ASSERT_EQ(data->Journal.size(), 3u);
  EXPECT_EQ(CodeOfWord(static_cast<std::uint32_t>(data->Journal[1])), CodeNumber(C::Width));
  EXPECT_EQ(data->NumberOf(static_cast<std::uint32_t>(data->Journal[2])), 60.0);
}

// Not recorded: changes made by another part's statements (source c), clock and speed reports, and
// changes to the record part itself. A change whose source is a record part is recorded.
TEST_F(RecordPart, ChangesMadeByRecordedStatementsAndTheClockAreNotRecorded) {
  data->StartWaiting(nullptr);
  data->State = TRecObjData::TRecState::Recording;
  hub.NotifyChange(a, C::X, c, TOldValue(), -1);  // a statement of c changed a
  hub.NotifyChange(a, C::SimTime, nullptr, TOldValue(), -1);
  hub.NotifyChange(a, C::SimSpeed, nullptr, TOldValue(), -1);
  hub.NotifyChange(rec, C::X, nullptr, TOldValue(), -1);  // the record part itself
  EXPECT_TRUE(data->Journal.empty());
  hub.NotifyChange(a, C::X, rec, TOldValue(), -1);  // a playing record part's change is
  EXPECT_EQ(data->Journal.size(), 3u);
}

// The local setting turns RecordPointer on for the test's length only. Pointer motion alone must
// not end the wait. Once recording, the shape marker and its number are packed into one point
// word.
TEST_F(RecordPart, PointerNeverStartsARecording) {
  // The setting "ｶｰｿﾙも記録する" on.
  class TPointerSetting : public TNeutralRecTakeHost {
   public:
    TPointerSetting() { SetRecTakeHost(this); }
    ~TPointerSetting() override { SetRecTakeHost(nullptr); }
    bool RecordPointer() const override { return true; }
  } setting;
  data->StartWaiting(nullptr);
  data->State = TRecObjData::TRecState::Waiting;
  data->CapturePointer(a, 10, -20);
  EXPECT_TRUE(data->Journal.empty());
  data->State = TRecObjData::TRecState::Recording;
  data->CapturePointer(a, kCursorShapeX, 3);
  ASSERT_EQ(data->Journal.size(), 3u);
  EXPECT_EQ(PointA(static_cast<std::uint32_t>(data->Journal[2])), kCursorShapeX);
  EXPECT_EQ(PointB(static_cast<std::uint32_t>(data->Journal[2])), 3);
}

// With p showing page 0 whole, c's x is stored as XOnPage with page 0's id and its current value
// 8. Halfway between the pages it becomes XBetween with a three-double value. The second and third
// doubles are page 1's id, 41, and c's x on that page, 30.
TEST_F(RecordPart, SharedPlacementNamesThePageOrBothPages) {
  c->X = 8;
  c->GetPageState(1)->X = 30;
  data->CaptureForShare(c, C::X, -1);  // p shows page 0 whole
  p->PagePos = 0.5;  // between page 0 and page 1
  data->CaptureForShare(c, C::X, -1);
  const auto& j = data->Journal;
  ASSERT_EQ(j.size(), 6u);
  EXPECT_EQ(static_cast<std::uint32_t>(j[1]), CodeWord(CodeNumber(C::XOnPage), p->GetPageId(0)));
  EXPECT_EQ(data->NumberOf(static_cast<std::uint32_t>(j[2])), 8.0);
  EXPECT_EQ(static_cast<std::uint32_t>(j[4]), CodeWord(CodeNumber(C::XBetween), p->GetPageId(0)));
  ASSERT_EQ(KindOfWord(static_cast<std::uint32_t>(j[5])), TValueKind::ThreeDoubles);
  const std::uint32_t at = IndexOfWord(static_cast<std::uint32_t>(j[5]));
  EXPECT_EQ(data->Values[at + 1], 41.0);  // the page id of p's page 1
  EXPECT_EQ(data->Values[at + 2], 30.0);
}

// ---- Applying ----

TEST_F(RecordPart, GroupStoresEveryValueBeforeTheFirstEvent) {
  Entry(a, C::X, 0, Small(5));
  Entry(a, C::Y, 0, Small(7));
  double yAtX = 0;
  hub.Action = [&](TObj* part, TChangeCode code) {
    if (part == a && code == C::X) yAtX = a->Y;
  };
  data->ApplyStep(false);
  EXPECT_EQ(yAtX, 7);
  EXPECT_EQ(hub.Applied, (std::vector<std::string>{"a:2", "a:3"}));
  EXPECT_EQ(data->Counter(TRecObjData::kReadIndex), 6);
}

// An entry naming page 1 while p shows page 0 writes only that page's saved state. c's live x and
// its page 0 state stay 3. Plain X and XOnPage behave the same here.
TEST_F(RecordPart, EntryForAPageNotShownChangesOnlyThatPagesState) {
  struct TCase {
    C Code;
    int Page;
  };
  for (const TCase& t : {TCase{C::X, 1}, TCase{C::XOnPage, 1}}) {
    SCOPED_TRACE(CodeNumber(t.Code));
    data->ClearJournal();
    data->Counter(TRecObjData::kReadIndex) = 0;
    c->X = 3;
    c->GetPageState(0)->X = 3;
    c->GetPageState(1)->X = 0;
    data->Journal = {data->AddPartRef(c), static_cast<std::int32_t>(CodeWord(CodeNumber(t.Code), t.Page)), Small(9)};
    data->ApplyStep(true);
    EXPECT_EQ(c->X, 3);
    EXPECT_EQ(c->GetPageState(0)->X, 3);
    EXPECT_EQ(c->GetPageState(1)->X, 9);
  }
}

// A second record part started from inside the first one's report does nothing: c keeps 0 and the
// read index stays 0. Called on its own afterwards, the same ApplyStep applies its entry.
TEST_F(RecordPart, NestedApplyDoesNothing) {
  TObj* other = new TObj(&board, "other", kKindRecord, 0);
  TRecObjData* second = other->GetTypeData<TRecObjData>();
  second->Journal = {second->AddPartRef(c), CodeNumber(C::X), Small(4)};
  Entry(a, C::X, 0, Small(5));
  hub.Action = [&](TObj* part, TChangeCode) {
    if (part == a) second->ApplyStep(false);
  };
  data->ApplyStep(false);
  EXPECT_EQ(a->X, 5);
  EXPECT_EQ(c->X, 0);
  EXPECT_EQ(second->Counter(TRecObjData::kReadIndex), 0);
  hub.Action = nullptr;
  second->ApplyStep(false);  // outside another apply it works
  EXPECT_EQ(c->X, 4);
}

// A negative wait pauses the playback. Only the triple before it is applied (read index 3), and
// the next step is left as it was.
TEST_F(RecordPart, NegativeWaitPausesAtThatPoint) {
  Entry(a, C::X, 0, Small(1));
  Wait(-5);
  Entry(a, C::X, 0, Small(2));
  data->Counter(TRecObjData::kNextStep) = 0;
  data->ApplyStep(false);
  EXPECT_EQ(data->State, TRecObjData::TRecState::Paused);
  EXPECT_EQ(data->Counter(TRecObjData::kReadIndex), 3);
  EXPECT_EQ(data->Counter(TRecObjData::kNextStep), 0);
}

// ---- Playback ----

TEST_F(RecordPart, FirstGroupAppliesAtOnceAndWaitsHoldTheRest) {
  engine.Root = nullptr;  // shown, not running: the first group is not refreshed
  TRecordingBoardHost shown;
  shown.Shown = &board;
  Entry(a, C::X, 0, Small(5));
  Wait(3);
  Entry(a, C::X, 0, Small(9));
  data->StartPlayback();
  EXPECT_EQ(a->X, 5);
  Ticks(2);
  EXPECT_EQ(a->X, 5);
  EXPECT_EQ(data->Counter(TRecObjData::kProgress), 33);
  Ticks(1);
  EXPECT_EQ(a->X, 9);
  EXPECT_EQ(data->Counter(TRecObjData::kProgress), 50);
  // "一時停止" ticked (no AutoRestore): paused on the last frame, still listed.
  EXPECT_EQ(data->State, TRecObjData::TRecState::Paused);
  // Without AutoRestore, the end leaves the part Paused on its last frame and still in the hub's
  // list of playing parts.
  EXPECT_TRUE(data->PlayRegistered);
  EXPECT_EQ(hub.PlayingParts.size(), 1u);
}

// A board saved while its record part played opens with the part going on
// from where it stood: the hub ticks it again.
TEST_F(RecordPart, PlaybackStoredMidwayGoesOnAfterLoading) {
  engine.Root = nullptr;
  TRecordingBoardHost shown;
  shown.Shown = &board;
  Entry(a, C::X, 0, Small(5));
  Wait(3);
  Entry(a, C::X, 0, Small(9));
  data->State = TRecObjData::TRecState::Playing;
  data->StartPlayback();
  hub.Tick();
  ASSERT_EQ(a->X, 5);
  const std::vector<std::uint8_t> stored = data->RecordStreamBytes();
  // Opened again: the hub knows no playing part until the stream is read.
  hub.RemovePlayingPart(rec);
  ASSERT_TRUE(data->ReadRecordStream(stored));
  EXPECT_EQ(data->State, TRecObjData::TRecState::Playing);
  for (int i = 0; i < 2; ++i) hub.Tick();
  EXPECT_EQ(a->X, 9);
}

// A wait at the very start is not skipped. Nothing applies until its fourth step.
TEST_F(RecordPart, LeadingWaitAppliesNothingBeforeItsStep) {
  Wait(4);
  Entry(a, C::X, 0, Small(7));
  data->StartPlayback();
  Ticks(3);
  EXPECT_EQ(a->X, 0);
  Ticks(1);
  EXPECT_EQ(a->X, 7);
}

// The three delay-1 entries set a to 1, 2 and 3 in turn. A paused run holds a at 0 and keeps the
// part registered, while offline stepping plays on regardless. After unpausing, one tick applies x
// = 1, so no group was lost during the pause.
TEST_F(RecordPart, PausedRunHoldsThePlaybackWithoutStoppingIt) {
  struct TCase {
    bool Paused;
    bool Offline;
    double X;  // a's x after three ticks
  };
  // Offline stepping for an export plays on while the run is paused.
  const std::vector<TCase> cases = {{false, false, 3}, {true, false, 0}, {true, true, 3}};
  for (const TCase& t : cases) {
    SCOPED_TRACE(testing::Message() << "paused " << t.Paused << " offline " << t.Offline);
    TSimMainF sim;
    sim.RunRoot = &board;
    sim.RunPaused = t.Paused;
    sim.OfflineStepping = t.Offline;
    data->StopPlayback();
    data->ClearJournal();
    a->X = 0;
    Entry(c, C::X, 0, Small(0));
    for (int x = 1; x <= 3; ++x) Entry(a, C::X, 1, Small(x));
    // The delay of 5 keeps this last entry, and so the playback, pending through every tick the
    // test makes.
    Entry(a, C::X, 5, Small(9));  // keeps the playback from ending
    data->State = TRecObjData::TRecState::Playing;
    data->StartPlayback();
    Ticks(3);
    EXPECT_EQ(a->X, t.X);
    EXPECT_EQ(data->State, TRecObjData::TRecState::Playing);
    EXPECT_TRUE(data->PlayRegistered);
    // Going on after the pause: nothing was skipped.
    sim.RunPaused = false;
    Ticks(1);
    EXPECT_EQ(a->X, t.Paused && !t.Offline ? 1 : 3);
    data->StopPlayback();
  }
}

// Angle sets the pace. At 0 each tick applies one group. Pi applies a group only every second
// tick. Minus pi applies two groups in one tick. kStopAngle makes no progress at all.
TEST_F(RecordPart, SpeedsAndOneGroupAStep) {
  struct TCase {
    double Angle;
    int Ticks;
    double X;  // a's x after the ticks
  };
  // Groups due at steps 0, 0, 0, 0 (waits of 0) and 2 later: one group a
  // step at most.
  const std::vector<TCase> cases = {
      {0, 1, 1},  {0, 2, 2}, {0, 4, 4}, {std::numbers::pi, 1, 0}, {std::numbers::pi, 2, 1}, {-std::numbers::pi, 1, 2},
      {kStopAngle, 5, 0},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(testing::Message() << t.Angle << " x" << t.Ticks);
    data->StopPlayback();
    data->ClearJournal();
    a->X = 0;
    rec->Angle = t.Angle;
    Entry(c, C::X, 0, Small(0));
    for (int x = 1; x <= 3; ++x) {
      Wait(0);
      Entry(a, C::X, 0, Small(x));
    }
    Entry(a, C::X, 2, Small(4));
    data->State = TRecObjData::TRecState::Playing;
    data->StartPlayback();
    EXPECT_EQ(a->X, 0);
    Ticks(t.Ticks);
    EXPECT_EQ(a->X, t.X);
  }
}

// A negative ScaleX loops the playback. When it wraps, a is reset to the start state unless
// StepAnim, used as NotRestore, is set, in which case a keeps the last value, 10.
TEST_F(RecordPart, LoopRestartsFromTheStartStateUnlessNotRestore) {
  for (bool notRestore : {false, true}) {
    SCOPED_TRACE(notRestore);
    data->StopPlayback();
    data->ClearJournal();
    a->X = 0;
    rec->StepAnim = notRestore;
    rec->ScaleX = -1;  // loop
    // StartPlayback overwrites this value with a's x at that moment, 0, which is why a reads 0
    // right after the start.
    Entry(a, C::X, 0, Small(3));  // the start state: refreshed to a's x at the start
    Entry(a, C::X, 1, Small(10));
    data->StartPlayback();
    EXPECT_EQ(a->X, 0);
    Ticks(1);
    EXPECT_EQ(a->X, notRestore ? 10 : 0);
    EXPECT_TRUE(data->PlayRegistered);
  }
}

// Out is a real variable of the record part, and a is its dependant (a has code). Reaching the end
// with AutoRestore pulses Out 0 to 1 to 0, and so does each later start and stop, so watch records
// 1, 0 per cycle.
TEST_F(RecordPart, OutPulsesAtEveryStop) {
  TValueWatch watch;
  TVariableEntry entry;
  entry.Name = "Out";
  entry.Key = (static_cast<std::uint32_t>(kRelationOwn) << kKeyRelationShift) | kValueReal;
  entry.Value = std::make_unique<TValData>(rec);
  entry.Value->Type = kValueReal;
  entry.Value->Values.Reals = {0.0};
  entry.Value->DimCount = 1;
  entry.Value->Dependants.emplace_back(TObjRef(a), 0);
  rec->Variables.push_back(std::move(entry));
  a->Code = {1};
  Entry(a, C::X, 1, Small(1));
  rec->AutoZeroPage = 1;  // AutoRestore: stop at the end
  data->StartPlayback();
  Ticks(1);
  EXPECT_EQ(data->State, TRecObjData::TRecState::Recorded);
  EXPECT_FALSE(data->PlayRegistered);
  EXPECT_EQ(watch.Seen, (std::vector<double>{1, 0}));  // 0 → 1 → 0: two changes
  data->StartPlayback();
  data->StopPlayback();
  EXPECT_EQ(watch.Seen, (std::vector<double>{1, 0, 1, 0}));
}

// The start-state entry was a SmallInt. Refreshing it from a fractional x of 2.5 turns it into a
// Double word, and the next start refreshes that Double to 4.
TEST_F(RecordPart, SmallStartValueBecomingFractionalMovesToADouble) {
  Entry(a, C::X, 0, Small(3));
  Entry(a, C::X, 1, Small(10));
  a->X = 2.5;
  rec->StepAnim = 1;  // NotRestore: the stop leaves a where it is
  data->StartPlayback();
  const auto word = static_cast<std::uint32_t>(data->Journal[2]);
  EXPECT_EQ(KindOfWord(word), TValueKind::Double);
  EXPECT_EQ(data->NumberOf(word), 2.5);
  a->X = 4;
  data->StopPlayback();
  data->StartPlayback();
  EXPECT_EQ(data->NumberOf(static_cast<std::uint32_t>(data->Journal[2])), 4.0);
}

// The entry asks for the holder's page with id 77, its page 1. During playback only PlayPage notes
// it. The holder's current page turns only when StopPlayback runs.
TEST_F(RecordPart, ParentPageTurnsOnlyWhenThePlaybackStops) {
  TObj* holder = new TObj(&board, "holder", kKindControl, 0);
  holder->InsertPage(1, "", 77);
  TObj* inner = new TObj(holder, "inner", kKindRecord, 0);
  TRecObjData* j = inner->GetTypeData<TRecObjData>();
  j->Script = "-";
  const std::int32_t first = j->PushValue(77);
  j->Journal = {j->AddPartRef(holder), CodeNumber(C::PageUidFraction) | 1 << kDelayShift,
                static_cast<std::int32_t>(ValueWord(TValueKind::Double, static_cast<std::uint32_t>(first)))};
  inner->StepAnim = 1;
  j->StartPlayback();
  for (int i = 0; i < 1; ++i) j->PlaybackTick();
  EXPECT_EQ(holder->CurPage, 0);
  EXPECT_EQ(j->PlayPage, 1);
  j->StopPlayback();
  EXPECT_EQ(holder->CurPage, 1);
}

// ---- The click cycle ----

TEST_F(RecordPart, ClicksWaitThenRecordThenStop) {
  rec->SetPagePosition(1);
  EXPECT_EQ(data->State, TRecObjData::TRecState::Waiting);
  EXPECT_TRUE(data->Capturing);
  rec->SetPagePosition(0);
  rec->SetPagePosition(1);
  EXPECT_EQ(data->State, TRecObjData::TRecState::Recording);
  EXPECT_TRUE(data->Journal.empty());
  rec->SetPagePosition(0);
  rec->SetPagePosition(1);  // nothing was captured
  EXPECT_EQ(data->State, TRecObjData::TRecState::Empty);
  EXPECT_TRUE(data->Script.empty());
  EXPECT_FALSE(data->Capturing);
}

// The recorded moves are undone when recording stops, so a returns to 0. In playback, the first
// move comes on the first tick, and the second, recorded 20 steps later, comes after 20 more
// ticks.
TEST_F(RecordPart, RecordingThenPlayingBringsTheMoveBack) {
  rec->SetPagePosition(1);  // waiting
  host.Step = 5;
  MoveX(a, 50);  // recording starts
  host.Step = 25;
  MoveX(a, 80);
  host.Step = 30;
  rec->SetPagePosition(0);
  rec->SetPagePosition(1);  // stop: the board returns to where it began
  EXPECT_EQ(data->State, TRecObjData::TRecState::Recorded);
  EXPECT_FALSE(data->Script.empty());
  EXPECT_EQ(a->X, 0);
  rec->SetPagePosition(0);
  rec->SetPagePosition(1);  // play
  EXPECT_EQ(data->State, TRecObjData::TRecState::Playing);
  Ticks(1);
  EXPECT_EQ(a->X, 50);
  Ticks(20);
  EXPECT_EQ(a->X, 80);
}

// Stopping while the holder shows another page appends a final PageUidFraction entry holding that
// page's id, 88.
TEST_F(RecordPart, RecordingEndingOnAnotherPageAppendsThePage) {
  TObj* holder = new TObj(&board, "holder", kKindControl, 0);
  holder->InsertPage(1, "", 88);
  TObj* inner = new TObj(holder, "inner", kKindRecord, 0);
  TRecObjData* j = inner->GetTypeData<TRecObjData>();
  j->StartWaiting(nullptr);
  holder->CurPage = 1;
  holder->PagePos = 1;
  j->StopRecording();
  ASSERT_GE(j->Journal.size(), 3u);
  const std::size_t last = j->Journal.size() - 3;
  EXPECT_EQ(CodeOfWord(static_cast<std::uint32_t>(j->Journal[last + 1])), CodeNumber(C::PageUidFraction));
  EXPECT_EQ(j->NumberOf(static_cast<std::uint32_t>(j->Journal[last + 2])), 88.0);
  EXPECT_EQ(j->State, TRecObjData::TRecState::Recorded);
}

// Each case first resets ScaleY, DispAnim, page times and the journal, then changes one thing.
// AutoPlay starts only the unchanged, upright case.
TEST_F(RecordPart, AutoPlayOnlyForAnUprightRecordedPartWithoutPageTime) {
  struct TCase {
    const char* Name;
    std::function<void()> Set;
    bool Plays;
  };
  const std::vector<TCase> cases = {
      {"plain", [] {}, true},
      {"upside down", [this] { rec->ScaleY = -1; }, false},
      {"dispanim", [this] { rec->DispAnim = 1; }, false},
      {"page time", [this] { rec->PageTimes = std::vector<std::int32_t>(2, 1000); }, false},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    data->StopPlayback();
    rec->ScaleY = 1;
    rec->DispAnim = 0;
    rec->DefaultPageTime = 0;
    rec->PageTimes.reset();
    data->ClearJournal();
    Entry(a, C::X, 1, Small(1));
    data->State = TRecObjData::TRecState::Recorded;
    t.Set();
    data->AutoPlay();
    EXPECT_EQ(data->PlayRegistered, t.Plays);
  }
}

// A zoom while waiting starts the recording, and the journal opens with the view as it stood
// before the zoom, {0, 0, 1, 1}. Played back, the view becomes 50/100 by 25/100 of the whole, and
// stopping brings back the starting view.
TEST_F(RecordPart, ZoomedRecordingStartsFromTheStartingView) {
  TRecordingBoardHost shown;
  shown.Shown = &board;
  rec->SetPagePosition(1);  // waiting
  host.Step = 4;
  hub.NotifyZoomChange({0, 0, 50, 25}, 100, 100, nullptr, {0, 0, 100, 100});
  host.Step = 9;
  rec->SetPagePosition(0);
  rec->SetPagePosition(1);  // stop
  ASSERT_GE(data->Journal.size(), 6u);
  EXPECT_EQ(CodeOfWord(static_cast<std::uint32_t>(data->Journal[1])), CodeNumber(C::CommToBZoomData));
  const std::uint32_t at = IndexOfWord(static_cast<std::uint32_t>(data->Journal[2]));
  EXPECT_EQ((std::array<double, 4>{data->Values[at], data->Values[at + 1], data->Values[at + 2], data->Values[at + 3]}),
            (std::array<double, 4>{0, 0, 1, 1}));
  // Played, the view follows the recording and comes back at the stop.
  rec->SetPagePosition(0);
  rec->SetPagePosition(1);
  Ticks(1);
  EXPECT_EQ(host.View, (std::array<double, 4>{0, 0, 0.5, 0.25}));
  data->StopPlayback();
  EXPECT_EQ(host.View, (std::array<double, 4>{0, 0, 1, 1}));
}

// Pixel 9 is both changed and flagged, so the drawing report starts the recording. Stopping takes
// the stroke off the board into the part. Playing draws it again, and StopPlayback removes it.
TEST_F(RecordPart, DrawingIsTakenOffTheBoardAndComesBackWhenPlayed) {
  TestRunState().InProgress = true;
  rec->SetPagePosition(1);  // waiting, with the layer's snapshot
  host.Step = 3;
  host.Colour[9] = 0xC0;
  host.Changed[9] = 1;
  hub.NotifyDrawingChange(0, nullptr, nullptr, false);
  EXPECT_EQ(data->State, TRecObjData::TRecState::Recording);
  host.Step = 8;
  rec->SetPagePosition(0);
  rec->SetPagePosition(1);  // stop: the stroke belongs to the record part now
  EXPECT_EQ(host.Colour[9], 0);
  rec->SetPagePosition(0);
  rec->SetPagePosition(1);  // play
  Ticks(1);
  EXPECT_EQ(host.Colour[9], 0xC0);
  data->StopPlayback();
  EXPECT_EQ(host.Colour[9], 0);
  TestRunState().InProgress = false;
}

// With NotRestore, the stroke stays after playback. No layer copy may remain in Snapshot, and the
// stored stream keeps its recorded size. A second playback must still draw from its own copy.
TEST_F(RecordPart, StopThatKeepsThePlayedDrawingLeavesNoLayerCopyToStore) {
  TestRunState().InProgress = true;
  rec->StepAnim = 1;  // NotRestore: the stop leaves the stroke on the board
  rec->SetPagePosition(1);
  host.Step = 3;
  host.Colour[9] = 0xC0;
  host.Changed[9] = 1;
  hub.NotifyDrawingChange(0, nullptr, nullptr, false);
  host.Step = 8;
  rec->SetPagePosition(0);
  rec->SetPagePosition(1);  // stop recording
  const std::size_t recorded = data->RecordStreamBytes().size();
  rec->SetPagePosition(0);
  rec->SetPagePosition(1);  // play
  Ticks(1);
  data->StopPlayback();
  EXPECT_EQ(host.Colour[9], 0xC0);
  EXPECT_TRUE(data->Snapshot.Block.empty());
  EXPECT_EQ(data->RecordStreamBytes().size(), recorded);
  // Played again, it still draws from a copy of its own.
  host.Colour[9] = 0;
  data->StartPlayback();
  Ticks(1);
  EXPECT_EQ(host.Colour[9], 0xC0);
  data->StopPlayback();
  TestRunState().InProgress = false;
}

TEST_F(RecordPart, StrokesLeaveTheBoardWhoseSizeChangedWhileRecording) {
  TestRunState().InProgress = true;
  host.Colour[6] = 0xD5;  // drawn before the recording
  const std::vector<std::uint8_t> before = host.Colour;
  rec->SetPagePosition(1);  // waiting, with the layer's snapshot
  host.Step = 3;
  for (int at : {17, 18}) {
    host.Colour[at] = 0xC0;
    host.Changed[at] = 1;
  }
  hub.NotifyDrawingChange(0, nullptr, nullptr, false);
  ASSERT_EQ(data->State, TRecObjData::TRecState::Recording);
  // The board doubles its size: its drawing grows with it.
  auto doubled = [](const std::vector<std::uint8_t>& plane) {
    std::vector<std::uint8_t> out(16 * 10, 0);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) out[y * 16 + x] = plane[(y / 2) * 8 + x / 2];
    return out;
  };
  const std::vector<std::uint8_t> grown = doubled(host.Colour), expected = doubled(before);
  ASSERT_NE(grown, expected);
  host.Colour = grown;
  host.Changed.assign(16 * 10, 0);
  host.Width = 16;
  host.Height = 8;
  host.Step = 8;
  // The stop must remove the stroke from the doubled board and keep the doubled pixel 6 that was
  // drawn earlier.
  data->StopRecording();
  // The stroke belongs to the record part; what was drawn before stays.
  EXPECT_EQ(host.Colour, expected);
  TestRunState().InProgress = false;
}

// Two recordings overlap: the first ends while the second still records.
// The second one's snapshot holds the first one's stroke; once the first
// takes its stroke off, the second must not bring it back where it drew
// over it.
TEST_F(RecordPart, RestoredPixelsReachTheLaterSnapshotOfAnOverlappingRecording) {
  // A settable clock gives the two recordings different start times, 1000 and 2000. The empty
  // function passed at the end removes it. The draw helper flags pixels, reports them, then clears
  // the flags, so each report covers only its own stroke.
  TestRunState().InProgress = true;
  int ms = 1000;
  SetClockSource([&ms] { return ms; });
  TObj* later = new TObj(&board, "later", kKindRecord, 0);
  if (later->PageCount() < 2) later->InsertPage(1, "PLAY", 43);
  TRecObjData* second = later->GetTypeData<TRecObjData>();
  second->Script = "-";
  auto draw = [this](std::initializer_list<int> pixels, std::uint8_t colour) {
    for (int at : pixels) {
      host.Colour[at] = colour;
      host.Changed[at] = 1;
    }
    hub.NotifyDrawingChange(0, nullptr, nullptr, false);
    std::fill(host.Changed.begin(), host.Changed.end(), 0);
  };
  rec->SetPagePosition(1);
  host.Step = 3;
  draw({9}, 0xC0);  // the first recording's stroke
  ms = 2000;
  later->SetPagePosition(1);  // its snapshot holds the stroke
  host.Step = 5;
  draw({9, 10}, 0xE0);  // drawn over it while both record
  ASSERT_EQ(data->State, TRecObjData::TRecState::Recording);
  ASSERT_EQ(second->State, TRecObjData::TRecState::Recording);
  host.Step = 8;
  // The first stop removes its stroke, pixel 9, and also the later colour at pixel 10 that was
  // drawn while both recorded.
  data->StopRecording();
  EXPECT_EQ(host.Colour[9], 0);
  EXPECT_EQ(host.Colour[10], 0);
  host.Step = 9;
  second->StopRecording();
  // The later snapshot, taken at 2000, held 0xC0 at pixel 9. The board must end all zero, so the
  // restore from the first stop had to reach that snapshot as well.
  EXPECT_EQ(host.Colour, std::vector<std::uint8_t>(32, 0));
  SetClockSource({});
  TestRunState().InProgress = false;
}

// ---- The hub's routing ----

TEST_F(RecordPart, HubHandsEachChangeToUndoAndTheRecorders) {
  // For each source and code, a change goes to undo only when it is a local move, and to the
  // recorder unless it comes from a recorded part's statement or from the clock. Each case clears
  // the undo history and restarts the recording first.
  TObj* peer = new TObj(&board, "peer", kKindRecord, 0);  // another record part playing
  struct TCase {
    const char* Name;
    C Code;
    TObj* Source;
    bool Undo, Recorded;
  };
  const std::vector<TCase> cases = {
      {"local move", C::X, nullptr, true, true},
      {"undo replay", C::X, hub.UndoPart, false, true},
      {"playing record part", C::X, peer, false, true},
      {"statement of a recorded part", C::X, c, false, false},
      {"clock", C::SimTime, nullptr, false, false},
      {"start", C::SimStart, nullptr, false, false},
      {"speed", C::SimSpeed, nullptr, false, false},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    hub.ClearUndoHistory();
    data->StopRecording();
    data->StartWaiting(nullptr);
    data->State = TRecObjData::TRecState::Recording;
    const double old = a->X;
    a->X = old + 1;
    hub.NotifyChange(a, t.Code, t.Source, old, -1);
    EXPECT_EQ(!UndoHistoryOf(&hub)->Journal->Journal.empty(), t.Undo);
    EXPECT_EQ(!data->Journal.empty(), t.Recorded);
  }
  // The page-position blend reaches the recorders, the run speed included.
  hub.NotifyChangeToRecorders(a, C::SimSpeed, nullptr);
  EXPECT_FALSE(data->Journal.empty());
}

// A colour change without its flag is not a drawing change. Nothing is captured, and the part
// keeps waiting.
TEST_F(RecordPart, DrawingReportWithoutChangedPixelsRecordsNothing) {
  TestRunState().InProgress = true;
  rec->SetPagePosition(1);
  host.Colour[9] = 0xC0;  // changed, but not flagged
  hub.NotifyDrawingChange(0, nullptr, nullptr, false);
  EXPECT_TRUE(data->Journal.empty());
  EXPECT_EQ(data->State, TRecObjData::TRecState::Waiting);
  TestRunState().InProgress = false;
}

// Both coordinates round-trip through one word at both ends of the -16384 to 16383 range, and
// every packed word is at least kPackedPointWord.
TEST(PackedPoint, EveryCoordinateAndTheShapeMarkerRoundTrip) {
  for (std::int32_t a : {-16384, -16100, -15001, -1, 0, 1, 16383})
    for (std::int32_t b : {-16384, -1, 0, 16383}) {
      const std::uint32_t word = PackPoint(a, b);
      EXPECT_GE(word, kPackedPointWord);
      EXPECT_EQ(PointA(word), a);
      EXPECT_EQ(PointB(word), b);
    }
}

// Each part has its own 48 × 48 pointer child with five pages and a journal that moves the
// pointer, then sets the shape marker with 2. A wait of 10 keeps it playing.
TEST_F(RecordPart, TwoPlayingPartsDrawTwoPointers) {
  std::vector<TRecObjData*> players;
  for (const char* name : {"r1", "r2"}) {
    TObj* part = new TObj(&board, name, kKindRecord, 0);
    TObj* pointer = new TObj(part, std::string("$Pointer") + name, kKindControl, 0);
    pointer->Local = 1;
    pointer->Width = pointer->Height = 48;
    for (int k = 1; k < 5; ++k) pointer->InsertPage(k, "", 100 + k);
    TRecObjData* j = part->GetTypeData<TRecObjData>();
    j->Script = "-";
    const std::int32_t ref = j->AddPartRef(&board);
    const int x = name[1] == '1' ? 100 : -200;
    j->Journal = {ref, CodeNumber(C::Pointer) | 1 << kDelayShift, static_cast<std::int32_t>(PackPoint(x, 50)),
                  ref, CodeNumber(C::Pointer) | 1 << kDelayShift, static_cast<std::int32_t>(PackPoint(kCursorShapeX, 2)),
                  kWaitReference, 0, 10};
    j->StartPlayback();
    players.push_back(j);
  }
  for (int i = 0; i < 2; ++i)
    for (TRecObjData* j : players) j->PlaybackTick();
  TImg image(64, 64);
  hub.DrawPlaybackPointers(image, {-1000, -1000, 1000, 1000});
  // Each copy is centred on its own point and shows the recorded shape.
  EXPECT_EQ(host.Drawn, (std::vector<TStepHost::TDrawn>{{"$Pointerr1", 100 - 24, 50 + 24, 2}, {"$Pointerr2", -200 - 24, 50 + 24, 2}}));
}

// A 2 × 1 snapshot block of 2 × 3 × 2 + 4 bytes is resized to 4 × 1, and the block grows to 4 × 3
// × 2 + 4. The marked first pixel reaches the first two output pixels, and the second output pixel
// takes a colour between the two sources.
TEST(DrawSnapshot, ResizingBlendsByAlphaAndMarksWhatAMarkedPixelReaches) {
  TObj part{nullptr, "rec", kKindRecord, 0};
  TRecObjData* data = part.GetTypeData<TRecObjData>();
  ASSERT_NE(data, nullptr);
  // Two pixels, opaque black and opaque white; the black one is marked.
  data->Snapshot.Width = 2;
  data->Snapshot.Height = 1;
  data->Snapshot.Block.assign(2 * 3 * 2 + 4, 0);
  data->Snapshot.Block[0] = 0xC0;
  data->Snapshot.Block[1] = 0xFF;
  data->Snapshot.Block[6] = 1;
  ASSERT_TRUE(data->ResizeDrawSnapshot(4, 1));
  const std::uint8_t* colour = data->Snapshot.Block.data();
  const std::uint8_t* marks = data->SnapshotMarks();
  // Halfway between black and white: every level 2 of 3.
  EXPECT_EQ(std::vector<std::uint8_t>(colour, colour + 4), (std::vector<std::uint8_t>{0xC0, 0xEA, 0xFF, 0xFF}));
  EXPECT_EQ(std::vector<std::uint8_t>(marks, marks + 4), (std::vector<std::uint8_t>{1, 1, 0, 0}));
  EXPECT_EQ(data->Snapshot.Block.size(), std::size_t{4 * 3 * 2 + 4});
}
