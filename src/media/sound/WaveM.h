#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/sound/SoundStream.h"
#include "platform/AudioDevice.h"

class TVFile;
class TWaveData;

// A source that renders close to the play position (the MIDI synthesizer):
// after every mixer run it adds its audio into the ring blocks up to
// TWaveM::RenderLimit.
class TRingSource {
 public:
  virtual ~TRingSource() = default;
  virtual void RenderAhead() = 0;
};

// The software mixer (`WaveM`, one for the process): every sound of sound
// and record parts is mixed into one ring of 256 blocks of 512 stereo
// 16-bit frames at 44100 Hz (about 2.97 s), which the output plays
// endlessly. The mixer run zeroes the blocks played since the last run and
// lets every playing sound mix as many blocks on; sounds stay 248 blocks
// ahead of the play position. The same ring feeds the movie exporters one
// block at a time without a device. A second output plays stretches of
// plain PCM for the waveform editor.
class TWaveM {
 public:
  static constexpr int kBlocks = 256;
  static constexpr int kBlockFrames = 512;
  static constexpr int kBlockBytes = 2048;
  static constexpr int kRingBytes = kBlocks * kBlockBytes;
  static constexpr int kSlots = 1024;
  // A new sound is heard this many blocks after the play position.
  static constexpr int kLead = 8;
  // And is mixed this many blocks at once.
  static constexpr int kAhead = 240;

  TWaveM();
  ~TWaveM();
  TWaveM(const TWaveM&) = delete;
  TWaveM& operator=(const TWaveM&) = delete;

  // Starts output (on the first sound): the device plays the ring from
  // then on; report: a device that will not open says so once a process.
  void OpenOutput(bool report);
  // The end of a run: the ring goes silent; the device stays open.
  void ClearOutput();
  void CloseOutput();
  void PauseOutput(bool on);
  // After a change of the run speed: every sound's step is computed again
  // and mixed anew.
  void RefreshSpeeds();
  // The mixer run.
  void WaveTimerTimer();
  // The 100 ms module timer: a mixer run when none came for a second.
  void WaveModuleTimerTimer();
  // Offline pull of the movie exporters: the next block of 512 frames
  // (1024 samples), silence while output is inactive.
  const std::int16_t* NextExportBlock();
  void ResetForExport();
  // The preview output: byteCount bytes of stream from byteOffset, plain
  // PCM of format, played once or looping.
  void PlayPreview(const TWaveFormat& format, TVFile& stream, std::int64_t byteOffset, std::int64_t byteCount,
                   bool loop);
  void StopPreview();
  bool PreviewOpen() const { return static_cast<bool>(preview_); }

  // Stream conversions. ImportWavFile: the PCM of a WAV file into a sound
  // stream; its length in ms, -1 when the file is no readable PCM WAV file
  // (the stream is then left untouched). StorePcm: plain PCM of format into
  // a sound stream. DecodeToPcm: a sound stream into plain PCM, handing out
  // its format.
  static std::int64_t ImportWavFile(TVFile& sound, const std::string& fileName);
  static void StorePcm(const TWaveFormat& format, TVFile& source, TVFile& sound);
  static void DecodeToPcm(TWaveFormat& format, TVFile& sound, TVFile& pcm);

  // Adds samples (stereo frames) into the ring at a block, saturating: a
  // whole block, or the first frames of one.
  void AddToBlock(std::uint64_t block, const std::int16_t* samples);
  void AddToBlock(std::uint64_t block, const std::int32_t* samples, int frames);
  bool DeviceOpen() const { return static_cast<bool>(Device); }
  // The last block a near source (TRingSource) may render into: 8 blocks
  // after the play position, as an absolute block count.
  std::uint64_t RenderLimit() const { return PlayedBlocks + kLead; }

  // Listing of sounds (TWaveData's side).
  bool IsListed(const TWaveData* sound) const;
  void List(TWaveData* sound);
  void Unlist(TWaveData* sound);
  int PlayingCount() const { return Count; }

  // Read freely on the user-interface thread; written only through a
  // TRingWrite, which makes it as it is first written: a board that plays
  // no sound keeps none.
  std::vector<std::int16_t> Ring;
  std::unique_ptr<TAudioOutput> Device;
  bool OutputActive = false;
  bool OutputPaused = false;
  bool MixerBusy = false;
  int CurrentBlock = 0;
  // Blocks played since the output opened; modulo 256 it is CurrentBlock.
  std::uint64_t PlayedBlocks = 0;
  std::array<TWaveData*, kSlots> Slots{};
  int Count = 0;
  int LastVolume = -1;
  int LastRunTime = 0;
  bool FailureReported = false;
  bool ModuleTimerEnabled = false;
  TRingSource* Synth = nullptr;

 private:
  // The ring's samples for writing. The output reads them on its own
  // thread, as a sound card reads its buffer: a write holds the ring for
  // its whole length, so that the output never takes half-written samples,
  // and calls nothing meanwhile (no decoding, which may show a message and
  // run a mixer again inside it).
  class TRingWrite {
   public:
    explicit TRingWrite(TWaveM& mixer) : mixer_(mixer), hold_(mixer.ringLock_) {
      if (mixer_.Ring.empty()) mixer_.Ring.assign(kRingBytes / 2, 0);
    }
    TRingWrite(const TRingWrite&) = delete;
    TRingWrite& operator=(const TRingWrite&) = delete;
    std::int16_t* Block(std::uint64_t block) { return &mixer_.Ring[BlockStart(block)]; }
    void Silence() { std::fill(mixer_.Ring.begin(), mixer_.Ring.end(), std::int16_t{0}); }

   private:
    TWaveM& mixer_;
    std::lock_guard<std::mutex> hold_;
  };

  // Where the samples of a block (an absolute block count) start in the ring.
  static std::size_t BlockStart(std::uint64_t block) {
    return static_cast<std::size_t>(block % kBlocks) * kBlockFrames * 2;
  }

  std::mutex ringLock_;
  class TRingPull;
  class TPreviewPull;
  std::unique_ptr<TRingPull> ringPull_;
  std::unique_ptr<TPreviewPull> previewPull_;
  std::unique_ptr<TAudioOutput> preview_;
};

extern TWaveM* WaveM;
