// The microphone while record parts record, on a fake input that captures
// exactly what a test feeds it: slots for the recording parts, the sound
// parts they get, when those start, what is dropped while nothing records,
// and inputs that fail or never deliver.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "journal/CommToBLink.h"
#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "journal/RecSoundForRec.h"
#include "journal/RecTakeHost.h"
#include "journal/StepHost.h"
#include "media/sound/SoundObjData.h"
#include "media/sound/SoundStream.h"
#include "media/sound/WaveM.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "platform/AudioDevice.h"
#include "storage/FileM.h"
#include "storage/VFile.h"
#include "support/FedAudioInput.h"
#include "support/NeutralJournalHost.h"
#include "support/RecordingDesktop.h"
#include "support/TestRunState.h"

namespace {

using S = TRecObjData::TRecState;
using C = TChangeCode;

constexpr int kBuffer = TAudioInput::kBufferBytes;
// The default capture format: mono, 16 bit, 22050 Hz.
constexpr int kBytesPerSecond = 44100;

class TSettingsHost : public TNeutralRecTakeHost {
 public:
  TSettingsHost() { SetRecTakeHost(this); }
  ~TSettingsHost() override { SetRecTakeHost(nullptr); }
  int CaptureFormatCode() const override { return FormatCode; }
  bool RecordSound() const override { return KeepSound; }
  int RecordClock() const override { return Clock; }
  void SetRecordClock(int steps) override { Clock = steps; }
  bool FinishPanelWanted() const override { return true; }
  int RunFinishPanel(const std::string&, TTakeFinishChecks&) override { return Choice; }
  int FormatCode = 0;
  bool KeepSound = true;
  int Clock = -1;
  int Choice = -1;
};

// The hub, noting each page turn a playing record part makes.
class TWatchingHub : public TCommToBLinkF {
 public:
  TWatchingHub() { SetChangeHub(this); }
  ~TWatchingHub() override { SetChangeHub(nullptr); }
  void NotifyChange(TObj* part, TChangeCode code, TObj* source, const TOldValue& oldValue, int page) override {
    if (source && source->Kind == kKindRecord && code == C::PageUid)
      Applied.push_back(part->Name + ":" + std::to_string(part->CurPage));
    TCommToBLinkF::NotifyChange(part, code, source, oldValue, page);
  }
  std::vector<std::string> Applied;
};

std::vector<std::uint8_t> Tone(std::size_t bytes, std::uint8_t seed) {
  std::vector<std::uint8_t> data(bytes);
  for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<std::uint8_t>(seed + i * 7);
  return data;
}

std::vector<TObj*> SoundsOf(const TObj* record) {
  std::vector<TObj*> sounds;
  for (TObj* child : record->Children)
    if (child->Kind == kKindSound) sounds.push_back(child);
  return sounds;
}

std::vector<std::uint8_t> StreamBytes(TObj* sound) {
  TVFile* stream = sound->GetTypeData<TSoundObjData>()->Stream();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream->Size()));
  stream->Seek(0);
  stream->Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

std::uint32_t PcmBytesOf(TObj* sound) {
  TSoundHeader header;
  EXPECT_TRUE(header.Read(*sound->GetTypeData<TSoundObjData>()->Stream()));
  return header.PcmBytes;
}

// A running board with the record parts "rec" and "rec2" and a part "a",
// the microphone on a fake input.
class Microphone : public testing::Test {
 protected:
  Microphone() {
    previous_ = SetAudioInputFactory([this](const TAudioFormat& format) -> std::unique_ptr<TAudioInput> {
      ++Opens;
      if (Factory) return Factory(format);
      auto input = std::make_unique<TFedAudioInput>(format);
      Input = input.get();
      return input;
    });
    TestRunState().InProgress = true;
    engine.Root = &board;
    a = new TObj(&board, "a", kKindControl, 0);
    rec = MakeRecordPart("rec");
    rec2 = MakeRecordPart("rec2");
  }
  ~Microphone() override {
    TestRunState().InProgress = false;
    SetAudioInputFactory(previous_);
  }

  TObj* MakeRecordPart(const std::string& name) {
    auto* part = new TObj(&board, name, kKindRecord, 0);
    if (part->PageCount() < 2) part->InsertPage(1, "PLAY", -1);
    return part;
  }
  static TRecObjData* Data(TObj* record) { return record->GetTypeData<TRecObjData>(); }
  // A click turns the record part to its second page; it comes back.
  static void Click(TObj* record) {
    record->SetPagePosition(1);
    if (record->CurPage != 0) record->SetPagePosition(0);
  }
  // A change of "a" that a recording captures.
  void MoveA() {
    const double old = a->X;
    a->X = old + 5;
    a->NotifyXChange(nullptr, old);
  }
  // Ends the record part's recording at the step; answers the bytes of the
  // one sound part it got.
  std::uint32_t StopAt(TObj* record, std::int64_t step) {
    steps.Step = step;
    Click(record);
    const std::vector<TObj*> sounds = SoundsOf(record);
    EXPECT_EQ(sounds.size(), 1u);
    return sounds.size() == 1 ? PcmBytesOf(sounds[0]) : 0;
  }
  void Feed(std::size_t bytes, std::uint8_t seed = 1) {
    ASSERT_NE(Input, nullptr);
    const std::vector<std::uint8_t> data = Tone(bytes, seed);
    Input->Feed(data.data(), data.size());
  }

  TFileM files{64};
  TRecordingRunEngine engine;
  TStepHost steps;
  TSettingsHost settings;
  TWatchingHub hub;
  TWaveM mixer;
  TRecSoundForRecF mic;
  TObj board{nullptr, "board", kKindControl, 0};
  TObj* a;
  TObj* rec;
  TObj* rec2;
  int Opens = 0;
  TFedAudioInput* Input = nullptr;
  // Replaces the fake input when set.
  std::function<std::unique_ptr<TAudioInput>(const TAudioFormat&)> Factory;

 private:
  TAudioInputFactory previous_;
};

}  // namespace

TEST_F(Microphone, TwoRecordingPartsGetTwoSoundPartsOfEqualBytes) {
  Click(rec);
  Click(rec2);
  Click(rec);
  Click(rec2);
  ASSERT_EQ(Data(rec)->State, S::Recording);
  ASSERT_EQ(Data(rec2)->State, S::Recording);
  Feed(10 * kBuffer);
  mic.Pump();
  steps.Step = 50;
  Click(rec);
  Click(rec2);
  const std::vector<TObj*> first = SoundsOf(rec);
  const std::vector<TObj*> second = SoundsOf(rec2);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(PcmBytesOf(first[0]), 10u * kBuffer);
  EXPECT_EQ(StreamBytes(first[0]), StreamBytes(second[0]));
  EXPECT_EQ(first[0]->Local, 1);
  // A recording of nothing but sound is kept.
  EXPECT_EQ(Data(rec)->State, S::Recorded);
  EXPECT_EQ(Data(rec2)->State, S::Recorded);
  EXPECT_FALSE(mic.AnySlotInUse());
}

// The record part may show its second page while its first sound comes: the
// sound part still stands beside it, not over it, on both pages.
TEST_F(Microphone, SoundPartsStandBesideTheRecordPartOnEveryPage) {
  Click(rec);
  Click(rec);
  rec->SetPagePositionQuiet(1);
  rec->CurPage = 1;
  Feed(kBuffer);
  mic.Pump();
  rec->SetPagePosition(0);
  ASSERT_EQ(Data(rec)->State, S::Recording);
  Feed(kBuffer);
  mic.Pump();
  ASSERT_EQ(SoundsOf(rec).size(), 1u);
  TObj* sound = SoundsOf(rec)[0];
  for (int page : {0, 1}) {
    SCOPED_TRACE(page);
    ASSERT_NE(sound->GetPageState(page), nullptr);
    EXPECT_EQ(sound->GetPageState(page)->X, 64);
    EXPECT_EQ(sound->GetPageState(page)->Y, 0);
  }
  EXPECT_EQ(sound->X, 64);
}

TEST_F(Microphone, ASecondRecordingKeepsTheInputRunning) {
  Click(rec);
  Click(rec);
  Feed(3 * kBuffer);
  mic.Pump();
  Click(rec2);
  Click(rec2);
  EXPECT_EQ(Opens, 1);
  EXPECT_FALSE(mic.Ignore);
  Feed(2 * kBuffer);
  mic.Pump();
  EXPECT_EQ(StopAt(rec2, 20), 2u * kBuffer);
  // Only the last recording to end stops keeping the sound.
  EXPECT_FALSE(mic.Ignore);
  EXPECT_EQ(StopAt(rec, 20), 5u * kBuffer);
  EXPECT_TRUE(mic.Ignore);
  EXPECT_EQ(Opens, 1);
}

TEST_F(Microphone, SoundStartsAtLeastOneMillisecondIn) {
  mic.Prepare();
  // Captured before the recording began and not handed out yet: the first
  // sound part begins with it, at 1 ms.
  Feed(kBuffer + kBuffer / 2);
  Data(rec)->StartWaiting(nullptr);
  Data(rec)->State = S::Recording;
  mic.StartFor(rec);
  Feed(4 * kBuffer);
  mic.Pump();
  // A sound part deleted while recording: the next buffer makes another,
  // which starts where its sound began.
  SoundsOf(rec).at(0)->DeleteFromPage(-1, nullptr);
  Feed(2 * kBuffer);
  mic.Pump();
  const std::vector<TSoundClip> clips = mic.StopFor(rec);
  ASSERT_EQ(clips.size(), 1u);
  const std::int64_t before = kBuffer + kBuffer / 2;
  EXPECT_EQ(clips[0].StartMs, (5 * kBuffer - before) * 1000 / kBytesPerSecond);
  EXPECT_EQ(PcmBytesOf(clips[0].Sound.Get()), 2u * kBuffer);

  Data(rec2)->StartWaiting(nullptr);
  mic.StartFor(rec2);
  Feed(kBuffer);
  const std::vector<TSoundClip> first = mic.StopFor(rec2);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].StartMs, 1);
}

TEST_F(Microphone, RecordedSoundStartsWhenTheRecordPartPlays) {
  Click(rec);
  steps.Step = 100;
  Click(rec);
  Feed(3 * kBuffer);
  mic.Pump();
  steps.Step = 150;
  Click(rec);
  ASSERT_EQ(Data(rec)->State, S::Recorded);
  // The sound lies inside the recording: it is as long as it lasted.
  EXPECT_EQ(Data(rec)->GetRecordLengthMs(), 500);
  TObj* sound = SoundsOf(rec).at(0);
  EXPECT_NE(Data(rec)->Script.find("+/" + sound->Name + "/"), std::string::npos) << Data(rec)->Script;
  Data(rec)->StartPlayback();
  hub.Applied.clear();
  EXPECT_EQ(mixer.PlayingCount(), 0);
  Data(rec)->PlaybackTick();
  const std::vector<std::string> turned{sound->Name + ":1", sound->Name + ":0"};
  EXPECT_EQ(hub.Applied, turned);
  // The sound does not loop: it plays on after its part is back on page 0.
  EXPECT_EQ(mixer.PlayingCount(), 1);
  Data(rec)->StopPlayback();
}

TEST_F(Microphone, IgnoredSoundIsTakenButNotKept) {
  Click(rec);
  Click(rec);
  steps.Step = 10;
  Click(rec);
  ASSERT_TRUE(mic.Ignore);
  const int peak = mic.Peak;
  Feed(5 * kBuffer, 200);
  mic.Pump();
  EXPECT_TRUE(Input->NextBuffer().empty());
  EXPECT_EQ(mic.Peak, peak);
  EXPECT_TRUE(SoundsOf(rec2).empty());
  // The next recording keeps only what comes after its start.
  Feed(kBuffer / 2);
  Click(rec2);
  EXPECT_FALSE(mic.Ignore);
  Click(rec2);
  Feed(kBuffer / 2);
  mic.Pump();
  // Whatever comes while the flag is set is dropped, even for a recording.
  mic.Ignore = true;
  Feed(3 * kBuffer, 200);
  mic.Pump();
  EXPECT_TRUE(Input->NextBuffer().empty());
  mic.Ignore = false;
  EXPECT_EQ(StopAt(rec2, 20), 1u * kBuffer);
}

TEST_F(Microphone, ARecordingThatEndsKeepsTheSoundForAWaitingOne) {
  Click(rec);
  Click(rec);
  Click(rec2);  // waits for its first change
  ASSERT_EQ(Data(rec2)->State, S::Waiting);
  steps.Step = 10;
  Click(rec);
  EXPECT_FALSE(mic.Ignore);
  steps.Step = 20;
  MoveA();
  ASSERT_EQ(Data(rec2)->State, S::Recording);
  Feed(2 * kBuffer);
  mic.Pump();
  EXPECT_EQ(StopAt(rec2, 30), 2u * kBuffer);
}

TEST_F(Microphone, ARecordPartDeletedWhileRecordingGivesUpItsSlot) {
  Click(rec);
  Click(rec);
  Feed(kBuffer);
  mic.Pump();
  delete rec;
  EXPECT_FALSE(mic.AnySlotInUse());
  Feed(2 * kBuffer);
  mic.Pump();
  Click(rec2);
  Click(rec2);
  Feed(kBuffer);
  mic.Pump();
  EXPECT_EQ(StopAt(rec2, 10), 1u * kBuffer);
  EXPECT_TRUE(mic.Ignore);
}

TEST_F(Microphone, FiveSecondsWithoutAPumpLoseNothing) {
  Click(rec);
  Click(rec);
  Feed(5 * kBytesPerSecond);
  mic.Pump();
  EXPECT_EQ(Input->DroppedBytes(), 0u);
  EXPECT_EQ(StopAt(rec, 500), 5u * kBytesPerSecond / kBuffer * kBuffer);
}

TEST_F(Microphone, PumpsOnlyWhileABoardRuns) {
  Click(rec);
  Click(rec);
  Feed(2 * kBuffer);
  TestRunState().InProgress = false;
  mic.Pump();
  EXPECT_FALSE(Input->NextBuffer().empty());
  TestRunState().InProgress = true;
  mic.Pump();
  EXPECT_TRUE(Input->NextBuffer().empty());
}

TEST_F(Microphone, WithoutRecordSoundTheShownBoardsRecordPartKeepsNoSound) {
  TRecordingBoardHost shown;
  shown.Shown = &board;
  settings.KeepSound = false;
  Click(rec);
  Click(rec);
  Feed(2 * kBuffer);
  mic.Pump();
  steps.Step = 10;
  Click(rec);
  EXPECT_TRUE(SoundsOf(rec).empty());
  EXPECT_EQ(Data(rec)->Script.find("+/Sound"), std::string::npos);
}

// An input that never opens, one that never delivers, and a setting no input
// can take: the recording works, silent, and ends.
TEST_F(Microphone, FailingOrStallingInputLeavesRecordingsSilent) {
  struct TCase {
    const char* Name;
    bool Opens;
    int FormatCode;
  };
  const TCase cases[] = {
      {"no input", false, 0},
      {"stalling input", true, 0},
      {"rate 0", true, 0x12000000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Opens = 0;
    settings.FormatCode = c.FormatCode;
    Factory = [&c](const TAudioFormat& format) -> std::unique_ptr<TAudioInput> {
      if (!c.Opens) return nullptr;
      return std::make_unique<TFedAudioInput>(format);
    };
    TObj* part = MakeRecordPart("silent");
    Click(part);
    Click(part);
    steps.Step += 5;
    MoveA();
    for (int i = 0; i < 3; ++i) mic.Pump();
    steps.Step += 5;
    Click(part);
    EXPECT_EQ(Data(part)->State, S::Recorded);
    EXPECT_TRUE(SoundsOf(part).empty());
    EXPECT_FALSE(mic.AnySlotInUse());
    mic.CloseDevice();
  }
}

// The record button with no microphone: the board is still recorded, and
// the user is told why it has no sound unless sound was not asked for.
TEST_F(Microphone, RecordButtonWithoutAnInputSaysSoAndRecordsTheRest) {
  struct TCase {
    const char* Name;
    bool Opens;
    bool RecordSound;
    std::size_t Boxes;
  };
  const TCase cases[] = {
      {"no input, sound wanted", false, true, 1},
      {"no input, sound not wanted", false, false, 0},
      {"input opens", true, true, 0},
  };
  TRecordingBoardHost shown;
  shown.Shown = &board;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingDesktop desktop;
    settings.KeepSound = c.RecordSound;
    Factory = [&c](const TAudioFormat& format) -> std::unique_ptr<TAudioInput> {
      if (!c.Opens) return nullptr;
      return std::make_unique<TFedAudioInput>(format);
    };
    settings.Clock = 0;
    hub.StartRecordSession();
    ASSERT_EQ(desktop.boxes().size(), c.Boxes);
    if (c.Boxes) {
      EXPECT_EQ(desktop.boxes()[0].kind, TMessageKind::Warning);
      EXPECT_NE(desktop.boxes()[0].text.find("録音なしで動作します"), std::string::npos);
    }
    hub.Tick();
    hub.BeginRecordingNow();
    steps.Step += 5;
    MoveA();
    steps.Step += 5;
    ASSERT_EQ(hub.Takes.size(), 1u);
    EXPECT_EQ(Data(hub.Takes[0].Get())->State, S::Recording);
    settings.Choice = -1;
    hub.FinishRecordSession();
    settings.Clock = -1;
    mic.CloseDevice();
  }
}

TEST_F(Microphone, RecordButtonKeepsTheSoundAndReopensForAnotherFormat) {
  TObj record(nullptr, "record", kKindImage, -1);
  mic.BeginButtonRecording(&record);
  EXPECT_EQ(Opens, 1);
  EXPECT_FALSE(mic.Ignore);
  Data(rec)->StartWaiting(&board);
  Data(rec)->StopRecording();
  // The button still records: the sound is still wanted.
  EXPECT_FALSE(mic.Ignore);
  mic.EndButtonRecording();
  EXPECT_TRUE(mic.Ignore);
  mic.BeginButtonRecording(&record);
  EXPECT_EQ(Opens, 1);
  settings.FormatCode = 0x11005622;  // mono, 8 bit, 22050 Hz
  mic.BeginButtonRecording(&record);
  EXPECT_EQ(Opens, 2);
  EXPECT_EQ(mic.Format.BitsPerSample, 8);
  EXPECT_EQ(mic.Format.AvgBytesPerSec, 22050u);
}

// The record button's takes record the microphone too: placed on the board,
// a take keeps its sound part and starts it.
TEST_F(Microphone, PlacedTakeKeepsItsSound) {
  TRecordingBoardHost shown;
  shown.Shown = &board;
  settings.Choice = 6;  // "ｸﾘｯｸ"
  settings.Clock = 0;
  hub.StartRecordSession();
  hub.Tick();
  ASSERT_EQ(hub.Takes.size(), 1u);
  hub.BeginRecordingNow();
  Feed(3 * kBuffer);
  mic.Pump();
  steps.Step = 40;
  for (int i = 0; i < 40; ++i) hub.Tick();
  hub.FinishRecordSession();
  EXPECT_TRUE(mic.Ignore);
  TObj* placed = board.FindDescendant("Rec/");
  ASSERT_NE(placed, nullptr);
  ASSERT_EQ(SoundsOf(placed).size(), 1u);
  EXPECT_EQ(PcmBytesOf(SoundsOf(placed)[0]), 3u * kBuffer);
  EXPECT_NE(Data(placed)->Script.find("+/Sound/@p=1;"), std::string::npos) << Data(placed)->Script;
}

// ---- Weaving the starts into the journal ----

namespace {

struct TEntry {
  std::int32_t Ref, Code, Value;
  bool operator==(const TEntry&) const = default;
};

void PrintTo(const TEntry& e, std::ostream* os) { *os << "(" << e.Ref << ", " << e.Code << ", " << e.Value << ")"; }

std::int32_t Delayed(C code, int delay) { return CodeNumber(code) | delay << kDelayShift; }
std::int32_t Small(int n) { return static_cast<std::int32_t>(ValueWord(TValueKind::SmallInt, static_cast<std::uint32_t>(n + 65536))); }

}  // namespace

TEST_F(Microphone, SoundStartsAreWovenAtTheirSteps) {
  TObj* s1 = new TObj(rec, "S1", kKindSound, 0);
  TObj* s2 = new TObj(rec, "S2", kKindSound, 0);
  TRecObjData& j = *Data(rec);
  const std::int32_t A = j.AddPartRef(a);
  const std::int32_t B = j.AddPartRef(new TObj(&board, "b", kKindControl, 0));
  const std::int32_t S1 = j.AddPartRef(s1);
  const std::int32_t S2 = j.AddPartRef(s2);
  const std::int32_t W = kWaitReference;
  const TEntry on1{S1, Delayed(C::PagePos, 0), Small(1)}, off1{S1, CodeNumber(C::PagePos), Small(0)};
  auto on = [](std::int32_t s, int d) { return TEntry{s, Delayed(C::PagePos, d), Small(1)}; };
  auto off = [](std::int32_t s) { return TEntry{s, CodeNumber(C::PagePos), Small(0)}; };
  auto x = [](std::int32_t r, int d) { return TEntry{r, Delayed(C::X, d), Small(7)}; };
  struct TCase {
    const char* Name;
    std::vector<TEntry> Journal;
    std::vector<std::pair<TObj*, std::int32_t>> Clips;
    std::vector<TEntry> Expected;
  };
  const std::vector<TCase> cases = {
      {"cut an entry's delay", {x(A, 5), x(B, 10)}, {{s1, 100}}, {x(A, 5), on(S1, 5), off(S1), x(B, 5)}},
      {"the first clip waits a step", {x(A, 5)}, {{s1, 3}}, {on(S1, 1), off(S1), x(A, 4)}},
      {"a long delay goes into a wait", {x(A, 1), {W, 0, 300}}, {{s1, 2000}},
       {x(A, 1), {W, 0, 199}, on1, off1, {W, 0, 101}}},
      {"two clips cut one wait", {{W, 0, 50}}, {{s1, 100}, {s2, 200}},
       {on(S1, 10), off(S1), on(S2, 10), off(S2), {W, 0, 30}}},
      {"a negative wait keeps its sign", {{W, 0, -50}}, {{s1, 100}}, {on(S1, 10), off(S1), {W, 0, -40}}},
      {"after the end", {x(A, 5)}, {{s1, 1000}, {s2, 4000}},
       {x(A, 5), on(S1, 95), off(S1), {W, 0, 300}, on(S2, 0), off(S2)}},
      {"at the end of an entry", {x(A, 10)}, {{s1, 100}}, {x(A, 10), on(S1, 0), off(S1)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    j.Journal.clear();
    for (const TEntry& e : c.Journal) j.Journal.insert(j.Journal.end(), {e.Ref, e.Code, e.Value});
    j.InsertSoundStarts(c.Clips);
    std::vector<TEntry> got;
    for (std::size_t i = 0; i + 2 < j.Journal.size(); i += 3) got.push_back({j.Journal[i], j.Journal[i + 1], j.Journal[i + 2]});
    EXPECT_EQ(got, c.Expected);
  }
}
