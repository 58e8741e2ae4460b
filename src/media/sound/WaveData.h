#pragma once

#include <array>
#include <cstdint>

#include "media/sound/SoundCoding.h"
#include "media/sound/SoundStream.h"

class TSoundObjData;
class TVFile;

// One sound being played, paused or decoded over a sound stream, mixed by
// the mixer (`WaveM`) into its ring. It decodes the stream, resamples it to
// 44100 Hz by linear interpolation in steps of 1/4096 source frame, scales
// it by its volumes (4096 = full) and adds it into the ring 8 to 248 blocks
// ahead of the play position. For every ring block it mixed it keeps a
// snapshot of its decoder and resampler, so that the audio mixed ahead can
// be subtracted again exactly (a stop, or a change of speed or volume that
// is mixed anew).
class TWaveData {
 public:
  // Reads the header; a 16-bit stream still in plain samples is rewritten
  // into its coding first.
  TWaveData(TVFile* stream, TSoundObjData* owner);
  // Stops the sound, removing the audio mixed ahead.
  ~TWaveData();
  TWaveData(const TWaveData&) = delete;
  TWaveData& operator=(const TWaveData&) = delete;

  // The part reopened its stream under a new name.
  void SetStream(TVFile* stream);
  // Starts from the frame; nothing for a sound of no frames or one already
  // listed, or when 1023 sounds play already.
  void Play(std::int64_t startFrame);
  // free: with an owner, the owner is told and the object destroyed. unmix:
  // the audio mixed ahead is taken out of the ring (faded over 512 frames
  // for sounds of 8820 frames or more); otherwise it is heard to its end.
  void Stop(bool free, bool unmix);
  // On: stops, remembering the frame due 8 blocks after the play position;
  // off: plays on from there.
  void Pause(bool on);
  // Speed in 1/4096 (4096 normal); volumes 0..4096. Changes are mixed anew
  // from 8 blocks after the play position, at most once per 48 blocks.
  void SetSpeed(std::int32_t speed);
  void SetVolume(std::int32_t left, std::int32_t right);
  // Speed, volumes and loop from the owner's part: angle, opacity, position
  // and the signs of its scales.
  void UpdateFromPart();

  // The mixer's side: one block into the ring at BlockIndex.
  void MixBlock();

  // Rewrites a stream with marker 0 into the coding of its width (16 bits
  // for Compress16, 8 bits for Compress8) through the scratch stream
  // "*TempWaveData" of its container; other widths stay as they are.
  static void Compress16(TVFile& stream);
  static void Compress8(TVFile& stream);

  // The speed of an angle in radians: a half turn one way doubles it, the
  // other way halves it; never below 1.
  static std::int32_t SpeedOfAngle(double angle);

  struct TSnapshot {
    std::int64_t StreamPos = 0;
    std::int32_t CachePos = 0;
    std::int64_t FrameCounter = -1;  // -1: this sound did not mix the block
    std::int32_t Fraction = 0;
    TDecoderState Decoder;
    std::int32_t CurLeft = 0, CurRight = 0, PrevLeft = 0, PrevRight = 0;
    std::int32_t VolLeft = 0, VolRight = 0;
    std::int32_t Step = 0;
  };

  TSoundObjData* Owner;
  TVFile* Stream;
  TWaveFormat Format;
  std::int32_t ExtraLength = 0;
  std::int64_t Length = 0;  // frames
  TSampleReader Reader;
  std::int32_t CurLeft = 0, CurRight = 0, PrevLeft = 0, PrevRight = 0;
  std::int32_t Step = 4096;
  std::int32_t Fraction = 4096;
  std::int32_t VolLeft = 4096, VolRight = 4096;
  std::int32_t PendingStep = 4096;
  std::int32_t PendingLeft = 4096, PendingRight = 4096;
  std::int64_t FrameCounter = 0;
  int BlockIndex = 0;
  int LastBlockIndex = 0;
  std::int32_t Speed = 4096;
  bool PendingChange = false;
  std::int32_t Countdown = 0;
  bool Loop = false;
  bool Playing = false;
  std::int64_t PausedAt = -1;
  std::array<TSnapshot, 256> Snapshots;

 private:
  friend class TWaveM;
  // The end of the sound reached while mixing: the frame counter grows past
  // the length; answers whether the block ends here.
  bool ReachEnd();
  void TakeSnapshot(TSnapshot& s) const;
  void PutSnapshot(const TSnapshot& s, bool withStepAndVolumes);
  // Decodes the next output frame into left and right (volumes not
  // applied); false when the sound ended without loop in this block.
  bool NextOutputFrame(std::int32_t& left, std::int32_t& right);
  void Unmix(bool fade);
  void Remix();
  void SkipTo(std::int64_t frame);
  std::int32_t StepOf(std::int32_t speed) const;
  bool Listed() const;

  bool remixing_ = false;
};
