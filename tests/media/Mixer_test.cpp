// The mixer on the null output and a clock the tests run: when sounds are
// heard, what stopping, pausing and changes take out of the ring and mix
// anew, saturation, stalls and the offline pull of the exporters.

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "media/MediaModules.h"
#include "media/SoundFixture.h"
#include "media/sound/SoundObjData.h"
#include "media/sound/WaveData.h"
#include "model/PartTreeHosts.h"
#include "script/run/SimMain.h"
#include "support/NeutralPartTreeHosts.h"
#include "support/WaitUntil.h"

namespace {

constexpr int kLead = TWaveM::kLead;

std::vector<std::int16_t> Constant(int frames, std::int16_t value) { return std::vector<std::int16_t>(static_cast<std::size_t>(frames), value); }

// A main volume the test sets.
class TVolumeHost final : public TNeutralBoardHost {
 public:
  int MainVolume() const override { return Volume; }
  int Volume = -1;
};

using MixerTest = TSoundFixture;

// An output that takes its bytes on a thread of its own, as fast as it can,
// a block at a time, as a device's output does; it counts the blocks it
// took that were not one sample throughout (half written when taken).
class TThreadOutput final : public TAudioOutput {
 public:
  ~TThreadOutput() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool Start(TAudioPull& source) override {
    thread_ = std::thread([this, &source] {
      std::array<std::int16_t, 2 * TWaveM::kBlockFrames> block;
      while (!stop_) {
        source.Pull(reinterpret_cast<std::uint8_t*>(block.data()), TWaveM::kBlockBytes);
        if (std::any_of(block.begin(), block.end(), [&](std::int16_t s) { return s != block[0]; })) ++Torn;
        Taken += TWaveM::kBlockBytes;
      }
    });
    return true;
  }
  void Suspend(bool) override {}
  std::uint64_t BytesTaken() override { return Taken; }

  std::atomic<std::uint64_t> Taken{0};
  std::atomic<int> Torn{0};

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

TEST_F(MixerTest, ASoundOfNoFramesIsNeverListed) {
  TWaveData sound(&Sound({}), nullptr);
  sound.Play(0);
  EXPECT_EQ(Mixer->PlayingCount(), 0);
  EXPECT_FALSE(sound.Playing);
}

// A new sound is heard 8 blocks after the play position; the frames it
// mixed ahead are what the output then plays.
// The mixer keeps the output fed from a timer of its own, which runs exactly
// while an output plays, so that no busy loop has to feed it.
TEST_F(MixerTest, TheMixersOwnTimerRunsWhileTheOutputPlaysAndMixesOn) {
  EXPECT_FALSE(MixerTimerNeeded()) << "no output open";
  TWaveData sound(&Sound(Constant(44100, 900)), nullptr);
  sound.Play(0);
  ASSERT_TRUE(sound.Playing);
  EXPECT_TRUE(MixerTimerNeeded());
  const std::uint64_t played = Mixer->PlayedBlocks;
  Clock.Advance(100);
  RunMixerTimer();
  EXPECT_GT(Mixer->PlayedBlocks, played) << "the timer's run mixed nothing on";
  Mixer->PauseOutput(true);
  EXPECT_FALSE(MixerTimerNeeded()) << "a paused output";
  Mixer->PauseOutput(false);
  EXPECT_TRUE(MixerTimerNeeded());
  Mixer->CloseOutput();
  EXPECT_FALSE(MixerTimerNeeded()) << "a closed output";
}

TEST_F(MixerTest, ASoundIsHeardEightBlocksAfterThePlayPositionAndPlaysWhole) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 3000; ++i) samples.push_back(static_cast<std::int16_t>(4 * (i % 500)));
  TWaveData sound(&Sound(samples), nullptr);
  sound.Play(0);
  ASSERT_TRUE(sound.Playing);
  ASSERT_NE(Output, nullptr);
  Run(200);
  const std::vector<std::uint8_t>& played = Output->Kept;
  ASSERT_GE(played.size(), static_cast<std::size_t>((kLead * 512 + 3001) * 4));
  auto left = [&](std::size_t frame) {
    return static_cast<std::int16_t>(played[frame * 4] | played[frame * 4 + 1] << 8);
  };
  for (std::size_t f = 0; f < static_cast<std::size_t>(kLead) * 512; ++f) ASSERT_EQ(left(f), 0) << f;
  // The interpolation starts from silence: output frame k is source frame
  // k - 1, up to the frame that reads the last one, which ends the sound.
  for (std::size_t k = 1; k < 2999; ++k) ASSERT_EQ(left(kLead * 512 + k), samples[k - 1]) << k;
  EXPECT_EQ(left(kLead * 512 + 2999), 0);
}

TEST_F(MixerTest, StartingAListedSoundAgainDoesNothingAndThe1024thIsRefused) {
  TVFile& stream = Sound(Constant(1, 400));
  std::vector<std::unique_ptr<TWaveData>> sounds;
  for (int i = 0; i < TWaveM::kSlots - 1; ++i) {
    sounds.push_back(std::make_unique<TWaveData>(&stream, nullptr));
    sounds.back()->Play(0);
  }
  EXPECT_EQ(Mixer->PlayingCount(), TWaveM::kSlots - 1);
  sounds.front()->Play(0);
  EXPECT_EQ(Mixer->PlayingCount(), TWaveM::kSlots - 1);
  TWaveData last(&stream, nullptr);
  last.Play(0);
  EXPECT_FALSE(last.Playing);
  EXPECT_EQ(Mixer->PlayingCount(), TWaveM::kSlots - 1);
  // A free slot in the middle keeps the count; once the last one is free
  // too, the next sound takes the first.
  sounds[5]->Stop(false, false);
  last.Play(0);
  EXPECT_FALSE(last.Playing);
  sounds.back()->Stop(false, false);
  last.Play(0);
  EXPECT_TRUE(last.Playing);
  EXPECT_EQ(Mixer->Slots[5], &last);
  EXPECT_EQ(Mixer->PlayingCount(), TWaveM::kSlots - 2);
}

// Stopping with unmix takes the sound out from 8 blocks after the play
// position on: a long sound (8820 frames or more) fades over 512 frames, a
// short one vanishes at once; what lies before stays to be heard.
TEST_F(MixerTest, UnmixRemovesTheSoundFromEightBlocksOnFadingLongOnes) {
  for (const int frames : {8820, 8819}) {
    SCOPED_TRACE(frames);
    TWaveData sound(&Sound(Constant(frames, 8000)), nullptr);
    sound.Play(0);
    Run(30);
    const int current = Mixer->CurrentBlock;
    ASSERT_EQ(Left(current + kLead, 100), 8000);
    sound.Stop(false, true);
    EXPECT_FALSE(sound.Playing);
    EXPECT_EQ(Left(current + kLead - 1, 511), 8000);
    if (frames >= 8820) {
      for (int i : {0, 128, 256, 511}) EXPECT_EQ(Left(current + kLead, i), 8000 - i * 8000 / 512) << i;
    } else {
      EXPECT_EQ(Left(current + kLead, 0), 0);
    }
    for (int block = kLead + 1; block < TWaveM::kAhead; block += 7) ASSERT_EQ(Left(current + block, 300), 0) << block;
    Run(3000);
  }
}

TEST_F(MixerTest, StoppingWithoutUnmixLeavesWhatWasMixedAhead) {
  TWaveData sound(&Sound(Constant(100000, 8000)), nullptr);
  sound.Play(0);
  Run(30);
  const int current = Mixer->CurrentBlock;
  sound.Stop(false, false);
  EXPECT_EQ(Left(current + 200, 0), 8000);
  EXPECT_EQ(Mixer->PlayingCount(), 0);
}

// Pause and resume: the sound goes on from the frame that was due 8 blocks
// after the play position when it paused; while paused it is silent.
TEST_F(MixerTest, ResumeContinuesAtTheFrameDueEightBlocksAfterThePause) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 60000; ++i) samples.push_back(static_cast<std::int16_t>(4 * (i % 8000)));
  TWaveData sound(&Sound(samples), nullptr);
  sound.Play(0);
  Run(250);
  const int due = Mixer->CurrentBlock + kLead;
  const std::int64_t dueFrame = sound.Snapshots[static_cast<std::size_t>(due & 255)].FrameCounter;
  ASSERT_GT(dueFrame, 0);
  sound.Pause(true);
  EXPECT_EQ(sound.PausedAt, dueFrame);
  EXPECT_FALSE(sound.Playing);
  for (int block = 1; block < TWaveM::kAhead; block += 9) ASSERT_EQ(Left(due + block, 7), 0) << block;
  Run(500);
  sound.Pause(false);
  EXPECT_TRUE(sound.Playing);
  // The snapshot's frame counter counts the frames read: the block starts
  // with the frame before it, as it did before the pause.
  const int resumed = Mixer->CurrentBlock + kLead;
  EXPECT_EQ(Left(resumed, 0), samples[static_cast<std::size_t>(dueFrame - 1)]);
  EXPECT_EQ(Left(resumed, 1), samples[static_cast<std::size_t>(dueFrame)]);
}

// The first main volume seen is taken as it is; each later change mixes the
// audio ahead anew at the new volume.
TEST_F(MixerTest, OnlyLaterMainVolumesMixAnew) {
  TVolumeHost host;
  SetBoardHost(&host);
  host.Volume = 50;
  TWaveData sound(&Sound(Constant(200000, 8000)), nullptr);
  sound.Play(0);
  Run(20);
  int current = Mixer->CurrentBlock;
  EXPECT_EQ(Left(current + kLead, 0), 4000);
  EXPECT_EQ(Left(current + 200, 0), 4000);
  EXPECT_FALSE(sound.PendingChange);
  host.Volume = 100;
  Run(60);
  current = Mixer->CurrentBlock;
  EXPECT_EQ(Left(current + kLead, 0), 8000);
  EXPECT_EQ(Left(current + 200, 0), 8000);
  SetBoardHost(nullptr);
}

TEST_F(MixerTest, SoundsSaturateAt32767AndMinus32768) {
  for (const std::int16_t value : {30000, -30000}) {
    SCOPED_TRACE(value);
    TWaveData a(&Sound(Constant(20000, value)), nullptr);
    TWaveData b(&Sound(Constant(20000, value)), nullptr);
    a.Play(0);
    b.Play(0);
    const int at = Mixer->CurrentBlock + kLead + 2;
    EXPECT_EQ(Left(at, 0), value > 0 ? 32767 : -32768);
    a.Stop(false, true);
    b.Stop(false, true);
  }
}

// A user-interface stall longer than the ring is seen as the distance
// played modulo 256 blocks.
TEST_F(MixerTest, AStallLongerThanTheRingCountsModulo256Blocks) {
  TWaveData sound(&Sound(Constant(1000000, 400)), nullptr);
  sound.Play(0);
  ASSERT_EQ(Mixer->CurrentBlock, 0);
  // 3000 ms are 132300 frames: 258 blocks and a part.
  Clock.Advance(3000);
  Mixer->WaveTimerTimer();
  EXPECT_EQ(Mixer->CurrentBlock, 2);
  EXPECT_EQ(Mixer->PlayedBlocks, 2u);
}

// The resampler runs across the seam of a looping sound: previous and
// current samples carry over, so a constant sound stays constant at any
// step.
TEST_F(MixerTest, ALoopingSoundRunsAcrossItsSeamWithoutAStep) {
  for (const std::uint32_t rate : {44100u, 22050u, 30000u}) {
    SCOPED_TRACE(rate);
    TWaveData sound(&Sound(Constant(300, 8000), 1, rate), nullptr);
    sound.Loop = true;
    sound.Play(0);
    const int start = Mixer->CurrentBlock + kLead;
    for (int block = 1; block < 40; ++block)
      for (int i = 0; i < 512; ++i) ASSERT_EQ(Left(start + block, i), 8000) << block << " " << i;
    sound.Stop(false, true);
  }
}

// A looping sound of one frame repeats it: its end comes again at once for
// every frame.
TEST_F(MixerTest, ALoopingSoundOfOneFrameRepeatsIt) {
  TWaveData sound(&Sound(Constant(1, 800)), nullptr);
  sound.Loop = true;
  sound.Play(0);
  EXPECT_EQ(Left(Mixer->CurrentBlock + kLead + 3, 100), 800);
}

// A sound that ended leaves the list once its mixing has gone 240 blocks
// past its end; what it mixed is still heard whole.
TEST_F(MixerTest, ASoundThatEndedLeavesTheListAndIsStillHeard) {
  TWaveData sound(&Sound(Constant(1000, 400)), nullptr);
  sound.Play(0);
  EXPECT_TRUE(sound.Playing);
  Run(100);
  EXPECT_FALSE(sound.Playing);
  EXPECT_EQ(Mixer->PlayingCount(), 0);
  Run(200);
  const std::vector<std::uint8_t>& played = Output->Kept;
  int heard = 0;
  for (std::size_t f = 0; f + 1 < played.size() / 4; ++f)
    if (static_cast<std::int16_t>(played[f * 4] | played[f * 4 + 1] << 8) == 400) ++heard;
  // The frame that reads the last source frame ends the sound: the last two
  // are not heard.
  EXPECT_EQ(heard, 998);
}

// The exporters pull blocks without a device: silence while output is
// inactive, the sound from 8 blocks on once it plays.
TEST_F(MixerTest, NextExportBlockGivesSilenceWhileInactiveAndTheSoundOnceItPlays) {
  TSimMainF engine;
  engine.OfflineStepping = true;
  for (int i = 0; i < 300; ++i) {
    const std::int16_t* block = Mixer->NextExportBlock();
    ASSERT_TRUE(std::all_of(block, block + 1024, [](std::int16_t v) { return v == 0; }));
  }
  TWaveData sound(&Sound(Constant(5000, 1200)), nullptr);
  sound.Play(0);
  EXPECT_FALSE(Mixer->DeviceOpen());
  EXPECT_TRUE(sound.Playing);
  for (int i = 1; i < kLead; ++i) EXPECT_EQ(Mixer->NextExportBlock()[500], 0) << i;
  EXPECT_EQ(Mixer->NextExportBlock()[600], 1200);
  Mixer->ResetForExport();
  EXPECT_EQ(Mixer->PlayingCount(), 0);
  EXPECT_EQ(Mixer->NextExportBlock()[600], 0);
}

// The editor's preview plays on its own output, also while no sound keeps
// the mixer's device open.
TEST_F(MixerTest, ThePreviewPlaysWithoutTheMixersDevice) {
  TNullAudioOutput* preview = nullptr;
  SetAudioOutputFactory([&preview](const TAudioFormat& format) -> std::unique_ptr<TAudioOutput> {
    auto output = std::make_unique<TNullAudioOutput>(format);
    output->Keep = true;
    preview = output.get();
    return output;
  });
  TVFile& pcm = NewStream();
  const std::vector<std::uint8_t> bytes = Pcm16(Constant(4410, 1000));
  pcm.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  TWaveFormat format = TSoundObjData::MakeWaveFormat(0);
  Mixer->PlayPreview(format, pcm, 0, pcm.Size(), false);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->Format.Channels, 1);
  Run(300);
  ASSERT_GE(preview->Kept.size(), bytes.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), preview->Kept.begin()));
  EXPECT_FALSE(Mixer->DeviceOpen());
}

// The output reads the ring on its own thread while the mixer writes it:
// clearing it at the end of a run, reopening it and mixing blocks into it
// never hand the output a block that is half written.
TEST_F(MixerTest, TheOutputsThreadNeverTakesAHalfWrittenBlock) {
  TThreadOutput* output = nullptr;
  SetAudioOutputFactory([&output](const TAudioFormat&) -> std::unique_ptr<TAudioOutput> {
    auto made = std::make_unique<TThreadOutput>();
    output = made.get();
    return made;
  });
  Mixer->OpenOutput(false);
  ASSERT_NE(output, nullptr);
  std::array<std::int16_t, 2 * TWaveM::kBlockFrames> loud;
  loud.fill(1000);
  int rounds = 0;
  EXPECT_TRUE(WaitUntil([&] {
    for (int block = 0; block < TWaveM::kBlocks; ++block) Mixer->AddToBlock(static_cast<std::uint64_t>(block), loud.data());
    Mixer->WaveTimerTimer();
    Mixer->ClearOutput();
    Mixer->OpenOutput(false);
    return ++rounds >= 100 && output->Taken >= 200u * TWaveM::kRingBytes;
  }));
  EXPECT_EQ(output->Torn, 0);
}

// Sounds of widths the mixer has no reader for (24 bits) play as silence of
// their length instead of being read as 16-bit samples.
TEST_F(MixerTest, SamplesOfOtherWidthsPlayAsSilence) {
  TVFile& stream = NewStream();
  TSoundHeader header;
  header.Format.Channels = 1;
  header.Format.SamplesPerSec = 44100;
  header.Format.BitsPerSample = 24;
  header.Format.BlockAlign = 3;
  header.Format.AvgBytesPerSec = 3 * 44100;
  header.PcmBytes = 3000 * 3;
  header.Write(stream);
  const std::vector<std::uint8_t> loud(3000 * 3, 0x40);
  stream.Write(loud.data(), static_cast<std::int32_t>(loud.size()));
  stream.Seek(0);
  TWaveData sound(&stream, nullptr);
  sound.Play(0);
  Run(200);
  ASSERT_NE(Output, nullptr);
  ASSERT_GE(Output->Kept.size(), static_cast<std::size_t>((kLead * 512 + 3000) * 4));
  EXPECT_TRUE(std::all_of(Output->Kept.begin(), Output->Kept.end(), [](std::uint8_t b) { return b == 0; }));
}
