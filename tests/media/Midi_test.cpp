// MIDI files: reading and merging their tracks, the stream player's timing
// and tempo, the MIDI parts that steer it, and the synthesizer heard.

#include <algorithm>
#include <numbers>
#include <utility>

#include "media/SoundFixture.h"
#include "media/sound/MidiFile.h"
#include "media/sound/MidiM.h"
#include "media/sound/MidiObjData.h"
#include "media/sound/MidiSynth.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/run/SimMain.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

void VarLen(TBytes& out, std::uint32_t value) {
  std::uint8_t bytes[4];
  int n = 0;
  do {
    bytes[n++] = value & 0x7F;
    value >>= 7;
  } while (value && n < 4);
  while (n > 1) out.push_back(bytes[--n] | 0x80);
  out.push_back(bytes[0]);
}

// A track: (delta, event bytes) pairs, then the end of the track.
TBytes Track(const std::vector<std::pair<std::uint32_t, TBytes>>& events) {
  TBytes out;
  for (const auto& [delta, bytes] : events) {
    VarLen(out, delta);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  out.insert(out.end(), {0, 0xFF, 0x2F, 0});
  return out;
}

void Be(TBytes& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

TBytes Smf(int format, int division, const std::vector<TBytes>& tracks) {
  TBytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
  Be(out, static_cast<std::uint32_t>(format), 2);
  Be(out, static_cast<std::uint32_t>(tracks.size()), 2);
  Be(out, static_cast<std::uint32_t>(division), 2);
  for (const TBytes& track : tracks) {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    Be(out, static_cast<std::uint32_t>(track.size()), 4);
    out.insert(out.end(), track.begin(), track.end());
  }
  return out;
}

TBytes On(int key, int channel = 0) { return {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key), 100}; }

std::uint32_t OnWord(int key, int channel = 0) { return static_cast<std::uint32_t>((0x90 | channel) | key << 8 | 100 << 16); }

// The (delta, event word) pairs of converted buffers.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Events(const TMidiBuffer& buffer) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (int i = 0; i < buffer.EventCount(); ++i) out.emplace_back(buffer.Delta(i), buffer.Word(i));
  return out;
}

// Records what it is sent, with the frame it was sent at, and renders a
// steady level, so that tests see timing and loudness.
struct TSynthLog {
  std::vector<std::pair<std::int64_t, std::uint32_t>> Sent;
  std::int64_t Frames = 0;
  int Resets = 0;
};

class TFakeSynth final : public TMidiSynth {
 public:
  explicit TFakeSynth(TSynthLog& log) : log_(log) {}
  void Send(std::uint32_t message) override { log_.Sent.emplace_back(log_.Frames, message); }
  void Render(std::int16_t* samples, int count) override {
    std::fill(samples, samples + 2 * count, static_cast<std::int16_t>(10000));
    log_.Frames += count;
  }
  void Reset() override { ++log_.Resets; }

 private:
  TSynthLog& log_;
};

class MidiPlayer : public TSoundFixture {
 protected:
  MidiPlayer() {
    previous_ = SetMidiSynthFactory([this](std::string&) -> std::unique_ptr<TMidiSynth> {
      return std::make_unique<TFakeSynth>(Log);
    });
  }
  ~MidiPlayer() override {
    FreeMidiModule();
    SetMidiSynthFactory(previous_);
  }

  // The mixer running with the MIDI module's timer every 100 ms.
  void RunWithTimer(int ms) {
    for (int t = 0; t < ms; t += 10) {
      Run(10);
      if ((t + 10) % 100 == 0 && MidiM2) MidiM2->MidiModuleTimerTimer();
    }
  }

  // Frames at which note-ons were sent.
  std::vector<std::int64_t> NoteOns() const {
    std::vector<std::int64_t> frames;
    for (const auto& [frame, message] : Log.Sent)
      if ((message & 0xF0) == 0x90) frames.push_back(frame);
    return frames;
  }

  TSynthLog Log;
  TSimMainF engine;

 private:
  TMidiSynthFactory previous_;
};

// A note every quarter (480 ticks, 0.5 s at the file's start tempo).
TBytes Quarters(int count) {
  std::vector<std::pair<std::uint32_t, TBytes>> events;
  for (int i = 0; i < count; ++i) events.push_back({i == 0 ? 0u : 480u, On(60 + i % 12)});
  return Smf(0, 480, {Track(events)});
}

}  // namespace

// Format 1: the tracks merge by absolute tick; events of the same tick keep
// the order of their tracks.
TEST(MidiConverter, TracksMergeByTickAndTiesKeepTrackOrder) {
  const TBytes file = Smf(1, 96,
                          {Track({{0, On(1)}, {10, On(2)}, {10, On(3)}}),
                           Track({{10, On(4, 1)}, {5, On(5, 1)}})});
  TMidiConverter converter;
  ASSERT_TRUE(converter.Open(file.data(), file.size()));
  EXPECT_EQ(converter.Format, 1);
  EXPECT_EQ(converter.TrackCount, 2);
  TMidiBuffer buffer;
  EXPECT_EQ(converter.Convert(true, buffer), TMidiConvert::Ok);
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected{
      {0, OnWord(1)}, {10, OnWord(2)}, {0, OnWord(4, 1)}, {5, OnWord(5, 1)}, {5, OnWord(3)}};
  EXPECT_EQ(Events(buffer), expected);
}

// Running status goes on across meta and system-exclusive events; the
// skipped events leave their time to the next event written.
TEST(MidiConverter, RunningStatusSurvivesMetaEvents) {
  const TBytes file = Smf(0, 96,
                          {Track({{0, {0x90, 60, 100}},
                                  {4, {0xFF, 0x01, 3, 'a', 'b', 'c'}},
                                  {6, {62, 90}},
                                  {2, {0xF0, 2, 0x7E, 0xF7}},
                                  {3, {64, 0}}})});
  TMidiConverter converter;
  ASSERT_TRUE(converter.Open(file.data(), file.size()));
  TMidiBuffer buffer;
  converter.Convert(true, buffer);
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected{
      {0, 0x90u | 60 << 8 | 100 << 16}, {10, 0x90u | 62 << 8 | 90 << 16}, {5, 0x90u | 64 << 8}};
  EXPECT_EQ(Events(buffer), expected);
}

// With the loop flag the first event of the next pass follows the last
// event at once; without it the file ends.
TEST(MidiConverter, ALoopingFileStartsOverAfterItsLastEvent) {
  const TBytes file = Smf(0, 96, {Track({{30, On(1)}, {100, On(2)}})});
  TMidiConverter converter;
  ASSERT_TRUE(converter.Open(file.data(), file.size()));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> all;
  TMidiBuffer buffer;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(converter.Convert(i == 0, buffer), TMidiConvert::Ok);
    const auto events = Events(buffer);
    all.insert(all.end(), events.begin(), events.end());
  }
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all[0], std::make_pair(30u, OnWord(1)));
  EXPECT_EQ(all[1], std::make_pair(100u, OnWord(2)));
  EXPECT_EQ(all[2], std::make_pair(30u, OnWord(1)));
  EXPECT_EQ(all[3], std::make_pair(100u, OnWord(2)));
  converter.Loop = false;
  ASSERT_TRUE(converter.Open(file.data(), file.size()));
  EXPECT_EQ(converter.Convert(true, buffer), TMidiConvert::Ok);
  EXPECT_EQ(converter.Convert(false, buffer), TMidiConvert::EndOfFile);
}

// Each file starts at 120 beats a minute; tempo events set the file tempo,
// scaled in the stream by the tempo percentage; a tempo of 0 is ignored.
TEST(MidiConverter, TemposStartAt500000AndZeroIsIgnored) {
  const TBytes file = Smf(0, 480,
                          {Track({{0, {0xFF, 0x51, 3, 0, 0, 0}}, {10, On(1)}, {0, {0xFF, 0x51, 3, 0x0F, 0x42, 0x40}}})});
  TMidiConverter converter;
  ASSERT_TRUE(converter.Open(file.data(), file.size()));
  EXPECT_EQ(converter.FileTempo, 500000u);
  EXPECT_EQ(converter.TicksPerBuffer, 480 * 240000 / 500000);
  converter.TempoPercent = 200;
  TMidiBuffer buffer;
  converter.Convert(true, buffer);
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected{{10, OnWord(1)}, {0, 0x01000000u | 500000}};
  EXPECT_EQ(Events(buffer), expected);
  EXPECT_EQ(converter.FileTempo, 1000000u);
}

TEST(MidiConverter, DamagedFilesDoNotOpen) {
  const TBytes good = Smf(0, 96, {Track({{0, On(1)}})});
  TMidiConverter converter;
  EXPECT_TRUE(converter.Open(good.data(), good.size()));
  TBytes noHeader = good;
  noHeader[0] = 'X';
  TBytes shortHeader = good;
  shortHeader[7] = 5;
  TBytes notTrack = good;
  notTrack[14] = 'X';
  TBytes noDivision = good;
  noDivision[12] = noDivision[13] = 0;
  TBytes missingTrack = Smf(1, 96, {Track({{0, On(1)}})});
  missingTrack[11] = 2;
  for (const TBytes& bad : {noHeader, shortHeader, notTrack, noDivision, missingTrack, TBytes(good.begin(), good.begin() + 10)})
    EXPECT_FALSE(converter.Open(bad.data(), bad.size()));
  // A data byte with no status before it is damage.
  const TBytes noStatus = Smf(0, 96, {Track({{0, {60, 100}}})});
  ASSERT_TRUE(converter.Open(noStatus.data(), noStatus.size()));
  TMidiBuffer buffer;
  EXPECT_EQ(converter.Convert(true, buffer), TMidiConvert::Error);
}

// The player keeps the file's time: a note every 0.5 s at 44100 frames a
// second.
TEST_F(MidiPlayer, NotesComeOnTheirTicks) {
  auto file = std::make_shared<const TBytes>(Quarters(8));
  MidiModule().Loop = false;
  MidiModule().Play(nullptr, file);
  ASSERT_TRUE(MidiModule().IsPlaying());
  Run(3000);
  const std::vector<std::int64_t> notes = NoteOns();
  ASSERT_GE(notes.size(), 6u);
  for (std::size_t i = 1; i < notes.size(); ++i) EXPECT_NEAR(notes[i] - notes[i - 1], 22050, 1) << i;
  Run(2000);
  // The end of a file that does not repeat stops the player.
  EXPECT_EQ(NoteOns().size(), 8u);
  EXPECT_FALSE(MidiModule().IsPlaying());
}

TEST_F(MidiPlayer, TempoBelowTwoIsIgnored) {
  MidiModule().Play(nullptr, std::make_shared<const TBytes>(Quarters(4)));
  MidiModule().SetTempo(1);
  EXPECT_EQ(MidiModule().TempoPercent, 100);
  EXPECT_EQ(MidiModule().StreamTempo, 500000u);
  MidiModule().SetTempo(200);
  EXPECT_EQ(MidiModule().StreamTempo, 250000u);
  // A fast run speeds it up once, however often it is applied again.
  engine.RunSpeed = 150;
  MidiModule().ApplyTempo();
  MidiModule().ApplyTempo();
  EXPECT_EQ(MidiModule().TempoPercent, 300);
}

// A MIDI part shown on its playing page plays its file; turning it half a
// turn doubles the tempo within 100 ms; its opacity sets the synthesizer
// line.
TEST_F(MidiPlayer, APartPlaysAndATurnChangesTheTempoWithin100Ms) {
  TObj board(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(&board, "Midi", kKindMidi, 0);
  auto* data = part->GetTypeData<TMidiObjData>();
  const TBytes file = Quarters(40);
  data->File->Write(file.data(), static_cast<std::int32_t>(file.size()));
  part->RunFlags = 0x10;
  part->SetPagePosition(1);
  ASSERT_NE(MidiM2, nullptr);
  EXPECT_TRUE(MidiM2->IsPlaying());
  EXPECT_EQ(MidiM2->PlayingPart, part);
  RunWithTimer(2000);
  part->Angle = -std::numbers::pi;
  const std::int64_t turnedAt = Log.Frames;
  RunWithTimer(3000);
  const std::vector<std::int64_t> notes = NoteOns();
  // Before the turn every 22050 frames; from the first note rendered more
  // than 100 ms (4410 frames) and a timer tick after it, every 11025.
  std::vector<std::int64_t> gaps;
  for (std::size_t i = 1; i < notes.size(); ++i)
    if (notes[i - 1] > turnedAt + 4410 + 2 * 4410) gaps.push_back(notes[i] - notes[i - 1]);
  ASSERT_GE(gaps.size(), 3u);
  for (std::int64_t gap : gaps) EXPECT_NEAR(gap, 11025, 1);
  EXPECT_EQ(MidiM2->TempoPercent, 200);
  // Half opaque: half the line.
  part->Alpha = 128;
  RunWithTimer(200);
  EXPECT_EQ(MidiM2->RequestedLeft, 100 * 128 * 4096 / 25500);
  EXPECT_EQ(MidiM2->LineLeft, MidiM2->RequestedLeft * 0xFFFF / 4096);
  EXPECT_EQ(Left(Mixer->CurrentBlock + 2, 100), 10000 * MidiM2->LineLeft / 0xFFFF);
}

// Only one MIDI part sounds: a second one stops the first; deleting any
// MIDI part stops whatever plays.
TEST_F(MidiPlayer, ASecondPartStopsTheFirstAndDeletingAnyStopsMidi) {
  TObj board(nullptr, "board", kKindControl, 0);
  std::vector<TObj*> parts;
  for (const char* name : {"A", "B", "C"}) {
    TObj* part = new TObj(&board, name, kKindMidi, 0);
    const TBytes file = Quarters(10);
    part->GetTypeData<TMidiObjData>()->File->Write(file.data(), static_cast<std::int32_t>(file.size()));
    part->RunFlags = 0x10;
    parts.push_back(part);
  }
  auto* a = parts[0]->GetTypeData<TMidiObjData>();
  auto* b = parts[1]->GetTypeData<TMidiObjData>();
  parts[0]->SetPagePosition(1);
  ASSERT_TRUE(MidiM2->IsPlaying());
  EXPECT_EQ(MidiM2->Source(), a->Copy.get());
  Run(1000);
  const std::size_t before = NoteOns().size();
  parts[1]->SetPagePosition(1);
  EXPECT_TRUE(MidiM2->IsPlaying());
  EXPECT_EQ(MidiM2->Source(), b->Copy.get());
  EXPECT_EQ(MidiM2->PlayingPart, parts[1]);
  // The second starts from its beginning: its first note comes at once.
  Run(100);
  EXPECT_EQ(NoteOns().size(), before + 1);
  delete parts[2];
  EXPECT_FALSE(MidiM2->IsPlaying());
}

// Not shown by the run, or on page 0, nothing starts; page 0 stops a
// repeating file.
TEST_F(MidiPlayer, OnlyShownPartsStartAndPageZeroStopsARepeatingFile) {
  TObj board(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(&board, "Midi", kKindMidi, 0);
  const TBytes file = Quarters(10);
  part->GetTypeData<TMidiObjData>()->File->Write(file.data(), static_cast<std::int32_t>(file.size()));
  part->SetPagePosition(1);
  EXPECT_TRUE(MidiM2 == nullptr || !MidiM2->IsPlaying());
  part->SetPagePosition(0);
  part->RunFlags = 0x10;
  part->ScaleX = -1;
  part->SetPagePosition(1);
  ASSERT_TRUE(MidiM2->IsPlaying());
  EXPECT_TRUE(MidiM2->Loop);
  part->SetPagePosition(0);
  EXPECT_FALSE(MidiM2->IsPlaying());
}

TEST_F(MidiPlayer, ADamagedFileLeavesThePartSilent) {
  TObj board(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(&board, "Midi", kKindMidi, 0);
  const TBytes noise{'M', 'T', 'h', 'd', 1, 2, 3};
  part->GetTypeData<TMidiObjData>()->File->Write(noise.data(), static_cast<std::int32_t>(noise.size()));
  part->RunFlags = 0x10;
  part->SetPagePosition(1);
  ASSERT_NE(MidiM2, nullptr);
  EXPECT_FALSE(MidiM2->IsPlaying());
  Run(500);
  EXPECT_TRUE(Log.Sent.empty());
}

// With FluidSynth and the General MIDI font, a note is heard.
TEST_F(MidiPlayer, TheSynthesizerIsHeard) {
  SetMidiSynthFactory(nullptr);
  const TBytes file = Smf(0, 480, {Track({{0, {0xC0, 0}}, {0, On(60)}, {960, {0x80, 60, 0}}})});
  MidiModule().Play(nullptr, std::make_shared<const TBytes>(file));
  ASSERT_TRUE(MidiModule().IsPlaying()) << MidiModule().LastError;
  Run(600);
  ASSERT_NE(Output, nullptr);
  std::int64_t peak = 0;
  for (std::size_t i = 0; i + 1 < Output->Kept.size(); i += 2)
    peak = std::max<std::int64_t>(peak, std::abs(static_cast<std::int16_t>(Output->Kept[i] | Output->Kept[i + 1] << 8)));
  EXPECT_GT(peak, 1000);
}
