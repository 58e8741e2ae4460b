// A board holding a sound part and a MIDI part, saved and opened again:
// the parts keep their sounds and play them.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "media/SoundFixture.h"
#include "media/sound/MidiM.h"
#include "media/sound/MidiObjData.h"
#include "media/sound/SoundObjData.h"
#include "media/sound/WaveData.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

// One second of a rising saw, then one second of a falling one, so that
// the halves tell apart by ear and by sample.
std::vector<std::int16_t> TwoHalves() {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 44100; ++i) samples.push_back(static_cast<std::int16_t>((i % 100) * 160 - 8000));
  for (int i = 0; i < 44100; ++i) samples.push_back(static_cast<std::int16_t>(8000 - (i % 50) * 320));
  return samples;
}

// A format-0 file of quarter notes at the file's start tempo.
std::vector<std::uint8_t> QuarterNotes(int count) {
  std::vector<std::uint8_t> track;
  for (int i = 0; i < count; ++i) {
    if (i == 0) {
      track.push_back(0);
    } else {
      track.push_back(0x83);  // 480 ticks
      track.push_back(0x60);
    }
    track.insert(track.end(), {0x90, static_cast<std::uint8_t>(60 + i % 12), 100});
  }
  track.insert(track.end(), {0, 0xFF, 0x2F, 0});
  std::vector<std::uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(track.size() >> shift));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class MediaBoard : public TSoundFixture {
 protected:
  TRecordingDesktop desktop;
  TTempDir dir;
  TSimMainF engine;
};

}  // namespace

TEST_F(MediaBoard, SoundAndMidiPartsSurviveASaveAndPlay) {
  const std::vector<std::int16_t> samples = TwoHalves();
  TWavSpec wav;
  wav.Rate = 44100;
  wav.Data = Pcm16(samples);
  const std::string wavPath = dir.File("halves.wav"), midPath = dir.File("quarters.mid");
  WriteFile(wavPath, WavBytes(wav));
  WriteFile(midPath, QuarterNotes(16));

  auto board = std::make_unique<TObj>(nullptr, "board", kKindImage, -1);
  board->Width = 800;
  board->Height = 600;
  TObj* sound = new TObj(board.get(), "Sound", kKindSound, 0);
  ASSERT_EQ(sound->GetTypeData<TSoundObjData>()->ImportWaveFile(wavPath, 0), 1);
  sound->X = -150;
  // A click turns it to the page that plays.
  sound->MouseModes = 1;
  TObj* midi = new TObj(board.get(), "Midi", kKindMidi, 0);
  ASSERT_TRUE(midi->GetTypeData<TMidiObjData>()->ImportMidiFile(midPath));
  midi->X = 150;
  midi->MouseModes = 1;

  if (const char* trial = std::getenv("TARMOLA_MEDIA_TRIAL_BOARD")) {
    ASSERT_EQ(board->SaveBoard(trial, false, -1), 0);
  }
  const std::string path = dir.File("media.bhn");
  ASSERT_EQ(board->SaveBoard(path, false, -1), 0);
  board.reset();

  std::unique_ptr<TObj> opened = TObj::OpenBoard(path);
  ASSERT_NE(opened->GetPFile(), nullptr);
  TObj* soundAgain = opened->FindChild("Sound");
  TObj* midiAgain = opened->FindChild("Midi");
  ASSERT_TRUE(soundAgain && midiAgain);
  auto* soundData = soundAgain->GetTypeData<TSoundObjData>();
  TVFile& pcm = NewStream();
  TWaveFormat format;
  TWaveM::DecodeToPcm(format, *soundData->Stream(), pcm);
  EXPECT_EQ(format.SamplesPerSec, 44100u);
  EXPECT_EQ(format.Channels, 1);
  ASSERT_EQ(pcm.Size(), static_cast<std::int64_t>(samples.size() * 2));
  std::vector<std::uint8_t> back(static_cast<std::size_t>(pcm.Size()));
  pcm.Seek(0);
  pcm.Read(back.data(), static_cast<std::int32_t>(back.size()));
  EXPECT_EQ(back, Pcm16(samples));

  // On its playing page the sound goes into the mixer as it was stored.
  soundAgain->RunFlags = 0x10;
  soundAgain->SetPagePosition(1);
  ASSERT_NE(soundData->Player, nullptr);
  Run(500);
  ASSERT_NE(Output, nullptr);
  EXPECT_GT(Output->Kept.size(), 44100u * 4 / 3);
  EXPECT_TRUE(std::any_of(Output->Kept.begin(), Output->Kept.end(), [](std::uint8_t b) { return b != 0; }));

  midiAgain->RunFlags = 0x10;
  midiAgain->SetPagePosition(1);
  ASSERT_NE(MidiM2, nullptr);
  EXPECT_EQ(MidiM2->PlayingPart, midiAgain);
  opened.reset();
  EXPECT_FALSE(MidiM2->IsPlaying());
  FreeMidiModule();
}
