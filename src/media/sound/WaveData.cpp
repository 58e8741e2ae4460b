// Playing one sound: decoding, resampling, mixing ahead into the ring,
// taking mixed audio out again and following the part that owns it.

#include "media/sound/WaveData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "media/sound/SoundObjData.h"
#include "media/sound/WaveM.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/RunControl.h"
#include "storage/VFile.h"

namespace {

// The fixed-point unit for step, fraction and volume: a volume of kUnit is full loudness, and a
// step of kUnit is one source frame per output frame.
constexpr std::int32_t kUnit = 4096;
// Source frames per output frame at most (in 1/4096): a step beyond it
// would decode a whole second of a fast sound for every output frame.
constexpr std::int64_t kMaxStep = std::int64_t{kUnit} * 256;
// Sounds at least this long fade out over 512 frames when stopped.
constexpr std::int64_t kFadeFrames = 8820;
// kRemixBlocks is the most blocks a re-mix mixes again, and kRemixPause is the number of blocks to
// wait before the next re-mix. kNoRemix holds Countdown above 0 while a re-mix runs, so nested
// MixBlock calls cannot start another.
constexpr int kRemixBlocks = 256;
constexpr int kRemixPause = 48;
constexpr int kNoRemix = 99999;
// After this many re-mixed blocks, the mixer's timer runs between blocks.
constexpr int kMixerBreath = 64;
constexpr std::uint32_t kLargestRate = 384000;

// The mask wraps correctly only because kBlocks is a power of two.
int Wrap(int block) { return block & (TWaveM::kBlocks - 1); }

int RunSpeed() { return RunControl().GetRunSpeed(); }

}  // namespace

// A plain stream wider than 8 bits is coded in place on first open, and its header is read again.
// Length is in frames: for example, 88200 PCM bytes of 16-bit stereo give 22050.
TWaveData::TWaveData(TVFile* stream, TSoundObjData* owner) : Owner(owner), Stream(stream) {
  TSoundHeader header;
  if (Stream) {
    header.Read(*Stream);
    if (header.Format.Marker == 0 && header.Format.BitsPerSample > 8) {
      Compress16(*Stream);
      header.Read(*Stream);
    }
  }
  Format = header.Format;
  ExtraLength = header.ExtraLength;
  std::int64_t length = header.PcmBytes;
  if (Format.BitsPerSample > 8) length /= 2;
  if (Format.Channels == 2) length /= 2;
  // A rate no device plays is a damaged header: the sound is not played.
  Length = Format.SamplesPerSec > 0 && Format.SamplesPerSec <= kLargestRate ? length : 0;
  Reader.Bind(Stream, Format, header.DataStart(Stream ? Stream->Size() : 0));
  PendingStep = Step = StepOf(Speed);
}

TWaveData::~TWaveData() {
  Owner = nullptr;
  // Unlists the player and takes its mixed-ahead audio back out of the ring.
  Stop(false, true);
}

void TWaveData::SetStream(TVFile* stream) {
  Stream = stream;
  // The reader must read from the same stream.
  Reader.Stream = stream;
}

bool TWaveData::Listed() const { return WaveM && WaveM->IsListed(this); }

// Step = speed × rate / 44100, rounded by the added 22050, and scaled by run speeds above 100
// percent. For example, speed 4096 at 22050 Hz gives 90338850 / 44100 = 2048, half a source frame
// per output frame. At run speed 200 it gives 4097.
std::int32_t TWaveData::StepOf(std::int32_t speed) const {
  // 64 bits and more: a fast run of a fast sound at a high rate overflows 32.
  const __int128 base = static_cast<__int128>(speed) * Format.SamplesPerSec + 22050;
  const int run = RunSpeed();
  const __int128 step = run <= 100 ? base / 44100 : base * run / 4410000;
  return static_cast<std::int32_t>(std::clamp<__int128>(step, 1, kMaxStep));
}

std::int32_t TWaveData::SpeedOfAngle(double angle) {
  // For example, angle 0 gives 4096, angle −π gives 8192 (double speed), and angle π gives 2048
  // (half speed). A non-finite angle gives normal speed.
  if (!std::isfinite(angle)) return kUnit;
  const double speed = angle <= 0 ? (1 + (-angle) / std::numbers::pi) * kUnit : kUnit / (1 + angle / std::numbers::pi);
  return static_cast<std::int32_t>(std::clamp(std::trunc(speed), 1.0, 2147483647.0));
}

// Taken at the start of each mixed block, so that Unmix and Remix can decode the same audio again
// from that block.
void TWaveData::TakeSnapshot(TSnapshot& s) const {
  s.StreamPos = Reader.StreamPos;
  s.CachePos = Reader.CachePos;
  s.FrameCounter = FrameCounter;
  s.Fraction = Fraction;
  s.Decoder = Reader.State;
  s.CurLeft = CurLeft;
  s.CurRight = CurRight;
  s.PrevLeft = PrevLeft;
  s.PrevRight = PrevRight;
  s.VolLeft = VolLeft;
  s.VolRight = VolRight;
  s.Step = Step;
}

// Without step and volumes, settings changed since the snapshot stay in force.
void TWaveData::PutSnapshot(const TSnapshot& s, bool withStepAndVolumes) {
  FrameCounter = s.FrameCounter;
  Fraction = s.Fraction;
  Reader.State = s.Decoder;
  CurLeft = s.CurLeft;
  CurRight = s.CurRight;
  PrevLeft = s.PrevLeft;
  PrevRight = s.PrevRight;
  if (withStepAndVolumes) {
    VolLeft = s.VolLeft;
    VolRight = s.VolRight;
    Step = s.Step;
  }
  Reader.Reposition(s.StreamPos, s.CachePos);
}

// Linear interpolation between the previous and current source frames. A Fraction of kUnit or more
// reads further frames. For example, with Step 2048 the outputs are Prev, then the midpoint, then
// a new read.
bool TWaveData::NextOutputFrame(std::int32_t& left, std::int32_t& right) {
  while (Fraction >= kUnit) {
    PrevLeft = CurLeft;
    PrevRight = CurRight;
    Reader.NextFrame(CurLeft, CurRight);
    Fraction -= kUnit;
    ++FrameCounter;
    if (FrameCounter < Length) continue;
    if (!Loop) {
      Fraction = kUnit;
      return false;
    }
    // The previous and current samples carry over the seam, so that the
    // interpolation runs on without a step. A sound of one frame repeats it
    // (a new frame at once would end it again, for ever).
    Reader.Rewind();
    FrameCounter = 0;
    if (Length > 1) Fraction = kUnit;
  }
  // Mono output copies left into right.
  left = ((kUnit - Fraction) * PrevLeft + Fraction * CurLeft) / kUnit;
  right = Format.Channels == 2 ? ((kUnit - Fraction) * PrevRight + Fraction * CurRight) / kUnit : left;
  Fraction += Step;
  return true;
}

// Pending step and volumes take effect only at a block boundary. A pending change re-mixes once
// Countdown reaches 0.
void TWaveData::MixBlock() {
  if (!WaveM) return;
  if (Countdown > 0) --Countdown;
  Step = PendingStep;
  VolLeft = PendingLeft;
  VolRight = PendingRight;
  if (PendingChange && Countdown == 0) Remix();
  // A value of −1 means there is no main volume, so volumes stay unscaled. For example, 50 percent
  // of 4096 is 2048. A change in the main volume marks a re-mix.
  const int percent = BoardHost().MainVolume();
  if (percent != -1) {
    if (percent != WaveM->LastVolume && WaveM->LastVolume != -1) PendingChange = true;
    WaveM->LastVolume = percent;
    VolLeft = percent * VolLeft / 100;
    VolRight = percent * VolRight / 100;
  }
  // The snapshot comes before mixing, so it holds the block's starting state.
  TakeSnapshot(Snapshots[static_cast<std::size_t>(BlockIndex)]);
  // LastBlockIndex is the last block that still carries sound, where Unmix stops.
  if (FrameCounter < Length) LastBlockIndex = BlockIndex;
  // Decoded first and added in one go: the ring is held only while it is
  // written.
  std::array<std::int32_t, 2 * TWaveM::kBlockFrames> mixed;
  int frames = 0;
  bool ended = false;
  for (; frames < TWaveM::kBlockFrames; ++frames) {
    std::int32_t left = 0, right = 0;
    // After the end, each call still adds one to FrameCounter. The stop check below counts these
    // calls against kAhead before stopping.
    if (!NextOutputFrame(left, right)) {
      ended = true;
      break;
    }
    mixed[static_cast<std::size_t>(2 * frames)] = VolLeft * left / kUnit;
    mixed[static_cast<std::size_t>(2 * frames + 1)] = VolRight * right / kUnit;
  }
  // Frames may be fewer than a whole block when the sound ends inside it.
  WaveM->AddToBlock(static_cast<std::uint64_t>(BlockIndex), mixed.data(), frames);
  BlockIndex = Wrap(BlockIndex + 1);
  // The audio mixed ahead has been heard by now. Not inside a re-mix, which
  // goes on with this object.
  if (ended && FrameCounter > Length + TWaveM::kAhead && !remixing_) Stop(true, true);
}

// Decodes again the audio mixed into each block, starting from that block's snapshot, and adds its
// negation to the ring until LastBlockIndex. With fade, the ramp starts at 0 and grows over 512
// frames, so the sound fades out. Without fade, the ramp starts at 2048 and the whole sound is
// removed at once.
void TWaveData::Unmix(bool fade) {
  const TSnapshot& first = Snapshots[static_cast<std::size_t>(BlockIndex)];
  // No snapshot there means nothing was mixed from that block on.
  if (first.FrameCounter == -1) return;
  FrameCounter = first.FrameCounter;
  Fraction = first.Fraction;
  Reader.State.NibblePhase = first.Decoder.NibblePhase;
  int ramp = fade ? 0 : 2048;
  for (int n = 0; n < TWaveM::kBlocks; ++n) {
    const TSnapshot& s = Snapshots[static_cast<std::size_t>(BlockIndex)];
    // A block whose snapshot is earlier than the first block's, such as an unset −1, is left
    // alone.
    if (s.FrameCounter >= FrameCounter) {
      PutSnapshot(s, true);
      std::array<std::int32_t, 2 * TWaveM::kBlockFrames> taken;
      int frames = 0;
      for (; frames < TWaveM::kBlockFrames; ++frames) {
        std::int32_t left = 0, right = 0;
        if (!NextOutputFrame(left, right)) break;
        std::int32_t l = VolLeft * left / kUnit;
        std::int32_t r = VolRight * right / kUnit;
        if (ramp <= 512) {
          l = ramp * l / 512;
          r = ramp * r / 512;
          ++ramp;
        }
        taken[static_cast<std::size_t>(2 * frames)] = -l;
        taken[static_cast<std::size_t>(2 * frames + 1)] = -r;
      }
      WaveM->AddToBlock(static_cast<std::uint64_t>(BlockIndex), taken.data(), frames);
    }
    if (BlockIndex == LastBlockIndex) break;
    BlockIndex = Wrap(BlockIndex + 1);
  }
}

// Takes the audio out from kLead blocks past the current block, then mixes it again with the new
// step and volumes up to the block mixing had reached, at most kRemixBlocks blocks. remixing_
// keeps MixBlock from stopping this object along the way.
void TWaveData::Remix() {
  PendingChange = false;
  Countdown = kNoRemix;
  const int remembered = BlockIndex;
  WaveM->WaveTimerTimer();
  BlockIndex = Wrap(WaveM->CurrentBlock + TWaveM::kLead);
  Unmix(false);
  BlockIndex = Wrap(WaveM->CurrentBlock + TWaveM::kLead);
  const TSnapshot& s = Snapshots[static_cast<std::size_t>(BlockIndex)];
  // If the block holds no snapshot, there is nothing to re-mix, and mixing resumes where it was.
  if (s.FrameCounter == -1) {
    BlockIndex = remembered;
  } else {
    // The new step and volumes stay.
    PutSnapshot(s, false);
    remixing_ = true;
    for (int mixed = 0; BlockIndex != remembered && mixed < kRemixBlocks; ++mixed) {
      MixBlock();
      if (mixed > kMixerBreath) WaveM->WaveTimerTimer();
    }
    remixing_ = false;
  }
  Countdown = kRemixPause;
}

// Decodes without output and never goes past Length.
void TWaveData::SkipTo(std::int64_t frame) {
  const std::int64_t target = std::min(frame, Length);
  while (FrameCounter < target) {
    PrevLeft = CurLeft;
    PrevRight = CurRight;
    Reader.NextFrame(CurLeft, CurRight);
    ++FrameCounter;
  }
}

// Mixes kAhead blocks ahead, starting kLead blocks past the current block, before listing the
// player. A device opened here is resumed only after that first mixing, and only when output is
// not paused.
void TWaveData::Play(std::int64_t startFrame) {
  PausedAt = -1;
  if (Length <= 0 || !WaveM) return;
  WaveM->WaveTimerTimer();
  bool opened = false;
  if (!WaveM->DeviceOpen()) {
    WaveM->OpenOutput(true);
    opened = WaveM->DeviceOpen();
  }
  if (Listed()) return;
  for (TSnapshot& s : Snapshots) s.FrameCounter = -1;
  CurLeft = CurRight = PrevLeft = PrevRight = 0;
  FrameCounter = 0;
  Fraction = kUnit;
  PendingChange = false;
  Countdown = 0;
  // With the slots nearly full, the state is reset but nothing plays and Playing stays false.
  if (WaveM->Count >= TWaveM::kSlots - 1) return;
  Reader.Rewind();
  if (startFrame > 0) SkipTo(startFrame);
  WaveM->WaveTimerTimer();
  BlockIndex = LastBlockIndex = Wrap(WaveM->CurrentBlock + TWaveM::kLead);
  // WaveM is checked again on every block.
  for (int i = 0; i < TWaveM::kAhead && WaveM; ++i) MixBlock();
  if (!WaveM) return;
  if (opened && !WaveM->OutputPaused && WaveM->Device) WaveM->Device->Suspend(false);
  WaveM->List(this);
  WaveM->WaveTimerTimer();
  Playing = true;
}

void TWaveData::Stop(bool free, bool unmix) {
  PausedAt = -1;
  Playing = false;
  // An unlisted player only clears its flags.
  if (!Listed()) return;
  WaveM->Unlist(this);
  PendingChange = false;
  Countdown = 0;
  WaveM->WaveTimerTimer();
  BlockIndex = Wrap(WaveM->CurrentBlock + TWaveM::kLead);
  // Sounds of 8820 frames or more fade out; shorter ones are cut at once.
  if (unmix) Unmix(Length >= kFadeFrames);
  for (TSnapshot& s : Snapshots) s.FrameCounter = -1;
  // This must be the last step, since nothing may touch members afterwards.
  if (free && Owner) Owner->OnPlayerFreed();  // destroys this object
}

void TWaveData::Pause(bool on) {
  if (on && PausedAt == -1) {
    if (WaveM) WaveM->WaveTimerTimer();
    const int due = WaveM ? Wrap(WaveM->CurrentBlock + TWaveM::kLead) : 0;
    // The frame due next. It is −1 when nothing was mixed there, which the max below turns into 0.
    const std::int64_t frame = Snapshots[static_cast<std::size_t>(due)].FrameCounter;
    Stop(false, true);
    PausedAt = std::max<std::int64_t>(frame, 0);
  } else if (!on && PausedAt != -1) {
    Play(PausedAt);
  }
}

void TWaveData::SetVolume(std::int32_t left, std::int32_t right) {
  left = std::clamp(left, 0, kUnit);
  right = std::clamp(right, 0, kUnit);
  // Only a real change marks a re-mix.
  if (left != PendingLeft || right != PendingRight) PendingChange = true;
  PendingLeft = left;
  PendingRight = right;
}

void TWaveData::SetSpeed(std::int32_t speed) {
  if (speed != Speed) {
    PendingChange = true;
    Speed = speed;
  }
  // The step is recomputed on every call, so a change in run speed applies even when the speed is
  // unchanged.
  PendingStep = StepOf(Speed);
}

void TWaveData::UpdateFromPart() {
  if (!Owner || !Owner->Part) return;
  const TObj& part = *Owner->Part;
  const std::int32_t speed = SpeedOfAngle(part.Angle);
  const int pan = TSoundObjData::PanOf(part);
  const std::int32_t opacity = std::clamp(part.Alpha, 0, 255);
  // For example, opacity 255 with pan 100 gives 3072 on each side, three quarters of full. Pan 0
  // gives 6144 on the left, capped at 4096, and 0 on the right.
  const std::int32_t left = std::min(kUnit, opacity * (200 - pan) * 3072 / 25500);
  const std::int32_t right = std::min(kUnit, opacity * pan * 3072 / 25500);
  Loop = part.ScaleX < 0;
  if (speed != Speed) SetSpeed(speed);
  // Compared with what was asked, not with the active volumes: those carry
  // the main volume, and would differ for ever.
  if (left != PendingLeft || right != PendingRight) SetVolume(left, right);
}
