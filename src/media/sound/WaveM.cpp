/*
 * Runs the software mixer. A timer-driven run reads how far the device has played the ring, zeroes
 * the blocks played since the last run and lets each listed TWaveData mix that many blocks. It
 * then refreshes each sound's settings from its part and lets the synth render ahead. The device
 * pulls the ring on its own thread through TRingPull, which takes ringLock_, the same lock every
 * TRingWrite holds. Export skips the device and advances the ring one block per NextExportBlock
 * call, and a separate output plays a copied stretch of plain PCM for preview.
 */
#include "media/sound/WaveM.h"

#include <algorithm>
#include <cstring>

#include "core/Clock.h"
#include "core/Messages.h"
#include "media/sound/WaveData.h"
#include "script/RunControl.h"
#include "storage/VFile.h"

TWaveM* WaveM = nullptr;

namespace {

constexpr int kModuleTimerGapMs = 1000;
constexpr std::uint64_t kPositionWrap = 1u << 28;

}  // namespace

// The output plays the ring over and over.
class TWaveM::TRingPull final : public TAudioPull {
 public:
  explicit TRingPull(TWaveM& mixer) : mixer_(mixer) {}
  void Pull(std::uint8_t* data, std::size_t count) override {
    // Holding ringLock_ for the whole copy means the output never sees a block that a TRingWrite
    // has only half written.
    const std::lock_guard<std::mutex> hold(mixer_.ringLock_);
    // Nothing was mixed yet: the ring is silence.
    if (mixer_.Ring.empty()) {
      std::memset(data, 0, count);
      return;
    }
    const auto* ring = reinterpret_cast<const std::uint8_t*>(mixer_.Ring.data());
    while (count > 0) {
      const std::size_t piece = std::min(count, static_cast<std::size_t>(kRingBytes) - at_);
      std::memcpy(data, ring + at_, piece);
      data += piece;
      count -= piece;
      // at_ carries the read position across calls, so successive pulls walk the ring cyclically
      // whatever count the device asks for.
      at_ = (at_ + piece) % kRingBytes;
    }
  }

 private:
  TWaveM& mixer_;
  std::size_t at_ = 0;
};

// The preview plays its bytes once, then silence, or over and over.
class TWaveM::TPreviewPull final : public TAudioPull {
 public:
  TPreviewPull(std::vector<std::uint8_t> bytes, bool loop, std::uint8_t silence)
      : bytes_(std::move(bytes)), loop_(loop), silence_(silence) {}
  void Pull(std::uint8_t* data, std::size_t count) override {
    while (count > 0) {
      if (at_ >= bytes_.size()) {
        // An empty buffer with loop on would otherwise spin forever, so it is treated like the end
        // of a one-shot preview.
        if (!loop_ || bytes_.empty()) {
          std::memset(data, silence_, count);
          return;
        }
        at_ = 0;
      }
      const std::size_t piece = std::min(count, bytes_.size() - at_);
      std::memcpy(data, bytes_.data() + at_, piece);
      data += piece;
      count -= piece;
      at_ += piece;
    }
  }

 private:
  std::vector<std::uint8_t> bytes_;
  bool loop_;
  std::uint8_t silence_;
  std::size_t at_ = 0;
};

TWaveM::TWaveM() : ringPull_(std::make_unique<TRingPull>(*this)) {
  WaveM = this;
  LastRunTime = MillisecondsOfDay();
}

TWaveM::~TWaveM() {
  CloseOutput();
  // Sounds still listed belong to their parts; they are only forgotten.
  for (TWaveData*& slot : Slots)
    if (slot) slot->Playing = false;
  Slots.fill(nullptr);
  Count = 0;
  StopPreview();
  if (WaveM == this) WaveM = nullptr;
}

void TWaveM::OpenOutput(bool report) {
  if (OutputActive) return;
  OutputActive = true;
  CurrentBlock = 0;
  PlayedBlocks = 0;
  Count = 0;
  Slots.fill(nullptr);
  // The ring is zeroed before any sound is listed, so the device starts on silence rather than on
  // the previous run's leftovers.
  TRingWrite(*this).Silence();
  // Exporters pull blocks themselves.
  if (RunControl().IsOfflineStepping()) return;
  ModuleTimerEnabled = true;
  if (Device) return;
  Device = OpenAudioOutput(TAudioFormat{44100, 2, 16});
  if (Device) {
    ringPull_ = std::make_unique<TRingPull>(*this);
    if (!Device->Start(*ringPull_)) Device.reset();
  }
  // FailureReported makes the message appear at most once per process, even across repeated opens.
  if (!Device && report && !FailureReported) {
    FailureReported = true;
    ShowErrorMessage("ｻｳﾝﾄﾞ再生ﾃﾞﾊﾞｲｽが開けません。");
  }
}

void TWaveM::ClearOutput() {
  TRingWrite(*this).Silence();
  if (OutputActive) {
    OutputActive = false;
    ModuleTimerEnabled = false;
  }
}

void TWaveM::CloseOutput() { Device.reset(); }

void TWaveM::PauseOutput(bool on) {
  if (!Device) return;
  OutputPaused = on;
  Device->Suspend(on);
}

void TWaveM::RefreshSpeeds() {
  for (int i = 0; i < Count; ++i) {
    TWaveData* sound = Slots[static_cast<std::size_t>(i)];
    if (!sound) continue;
    const std::int32_t speed = sound->Speed;
    // Speed is cleared before the same value is set again, so the call is not a repeat of the
    // current value and the step is recomputed.
    sound->Speed = 0;
    sound->SetSpeed(speed);
  }
}

void TWaveM::WaveTimerTimer() {
  // An output that is no device (trials, tests) takes its bytes only when
  // asked how far it is: the editor's preview plays by being asked here.
  if (preview_) preview_->BytesTaken();
  // MixerBusy turns a nested call, such as one made from a message shown while decoding, into an
  // immediate return.
  if (!Device || OutputPaused || MixerBusy) return;
  MixerBusy = true;
  LastRunTime = MillisecondsOfDay();
  const std::uint64_t bytes = Device->BytesTaken();
  // Because kPositionWrap is a multiple of kRingBytes, wrapping the byte count does not change the
  // block. For example, 5,000,000 bytes give block 2441, and 2441 mod 256 = 137.
  const int playing = static_cast<int>((bytes % kPositionWrap) / kBlockBytes % kBlocks);
  int n = playing - CurrentBlock;
  // The ring wraps, so with CurrentBlock 250 and playing 4, n is -246 + 256 = 10 blocks to catch
  // up.
  if (n < 0) n += kBlocks;
  if (n < 1) {
    MixerBusy = false;
    return;
  }
  {
    TRingWrite ring(*this);
    for (int i = 0; i < n; ++i) {
      std::int16_t* block = ring.Block(static_cast<std::uint64_t>(CurrentBlock + i));
      // The played blocks become the far end of the ring that the sounds mix into next, so they
      // must start from silence.
      std::fill(block, block + kBlockFrames * 2, 0);
    }
  }
  // A sound may stop itself (and leave its slot) while it mixes.
  for (int i = 0; i < n; ++i)
    for (int s = 0; s < Count; ++s)
      if (TWaveData* sound = Slots[static_cast<std::size_t>(s)]) sound->MixBlock();
  CurrentBlock = playing;
  PlayedBlocks += static_cast<std::uint64_t>(n);
  for (int s = 0; s < Count; ++s)
    if (TWaveData* sound = Slots[static_cast<std::size_t>(s)]) sound->UpdateFromPart();
  if (Synth) Synth->RenderAhead();
  MixerBusy = false;
}

void TWaveM::WaveModuleTimerTimer() {
  if (!ModuleTimerEnabled || !OutputActive || !Device || OutputPaused) return;
  // The module timer only steps in when the regular mixer run has been silent for more than a
  // second.
  if (MillisecondsBetween(MillisecondsOfDay(), LastRunTime) > kModuleTimerGapMs) WaveTimerTimer();
}

const std::int16_t* TWaveM::NextExportBlock() {
  {
    TRingWrite ring(*this);
    std::int16_t* finished = ring.Block(static_cast<std::uint64_t>(CurrentBlock));
    // The finished block is cleared before the ring advances, so it is empty again when the sounds
    // come round to mix into it.
    std::fill(finished, finished + kBlockFrames * 2, 0);
  }
  CurrentBlock = (CurrentBlock + 1) % kBlocks;
  ++PlayedBlocks;
  if (OutputActive)
    for (int s = 0; s < Count; ++s)
      if (TWaveData* sound = Slots[static_cast<std::size_t>(s)]) sound->MixBlock();
  // The caller gets the block that has just become current, after every sound mixed its share.
  return &Ring[BlockStart(static_cast<std::uint64_t>(CurrentBlock))];
}

void TWaveM::ResetForExport() {
  TRingWrite(*this).Silence();
  for (int s = 0; s < Count; ++s)
    if (TWaveData* sound = Slots[static_cast<std::size_t>(s)]) sound->Stop(true, false);
  // Pulling all 256 blocks cycles the ring once and returns CurrentBlock to where it began.
  for (int i = 0; i < kBlocks; ++i) NextExportBlock();
}

void TWaveM::AddToBlock(std::uint64_t block, const std::int16_t* samples) {
  std::array<std::int32_t, 2 * kBlockFrames> wide;
  std::copy(samples, samples + wide.size(), wide.begin());
  AddToBlock(block, wide.data(), kBlockFrames);
}

void TWaveM::AddToBlock(std::uint64_t block, const std::int32_t* samples, int frames) {
  TRingWrite write(*this);
  std::int16_t* ring = write.Block(block);
  // Frames are clamped to 0..512 and each sum saturates: for example, 30000 + 5000 becomes 32767.
  for (int i = 0; i < 2 * std::clamp(frames, 0, kBlockFrames); ++i)
    ring[i] = static_cast<std::int16_t>(std::clamp(ring[i] + samples[i], -32768, 32767));
}

bool TWaveM::IsListed(const TWaveData* sound) const {
  // Only the first Count slots are searched; the slots above Count are always null.
  return std::find(Slots.begin(), Slots.begin() + Count, sound) != Slots.begin() + Count;
}

void TWaveM::List(TWaveData* sound) {
  const auto free = std::find(Slots.begin(), Slots.begin() + Count, nullptr);
  if (free != Slots.begin() + Count) {
    *free = sound;
  } else if (Count < kSlots) {
    // A hole below Count is reused first; once all 1024 slots are taken the sound is simply not
    // listed.
    Slots[static_cast<std::size_t>(Count++)] = sound;
  }
}

void TWaveM::Unlist(TWaveData* sound) {
  const auto found = std::find(Slots.begin(), Slots.begin() + Count, sound);
  if (found == Slots.begin() + Count) return;
  *found = nullptr;
  while (Count > 0 && !Slots[static_cast<std::size_t>(Count - 1)]) --Count;
}

void TWaveM::PlayPreview(const TWaveFormat& format, TVFile& stream, std::int64_t byteOffset, std::int64_t byteCount,
                         bool loop) {
  StopPreview();
  const TAudioFormat device{static_cast<int>(format.SamplesPerSec), format.Channels == 2 ? 2 : 1,
                            format.BitsPerSample > 8 ? 16 : 8};
  const std::int64_t size = stream.Size();
  byteOffset = std::clamp<std::int64_t>(byteOffset, 0, size);
  // A range past the stream's end shrinks; offset 1200 in a 1000-byte stream gives an empty
  // preview, which plays silence.
  byteCount = std::clamp<std::int64_t>(byteCount, 0, size - byteOffset);
  if (device.IsPlayable()) preview_ = OpenAudioOutput(device);
  if (!preview_) {
    ShowWarningMessage("ｻｳﾝﾄﾞ出力ﾃﾞﾊﾞｲｽが開けません。");
    return;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(byteCount));
  stream.Seek(static_cast<std::int32_t>(byteOffset));
  stream.Read(bytes.data(), static_cast<std::int32_t>(byteCount));
  // Silence is 128 for unsigned 8-bit samples and 0 for signed 16-bit ones.
  previewPull_ = std::make_unique<TPreviewPull>(std::move(bytes), loop, device.Bits == 8 ? 128 : 0);
  if (!preview_->Start(*previewPull_)) {
    StopPreview();
    ShowWarningMessage("ｻｳﾝﾄﾞ出力ﾃﾞﾊﾞｲｽが開けません。");
  }
}

void TWaveM::StopPreview() {
  // The device, started on the pull object, is released before that object.
  preview_.reset();
  previewPull_.reset();
}
