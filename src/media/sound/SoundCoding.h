#pragma once

#include <cstdint>
#include <vector>

#include "media/sound/SoundStream.h"

class TVFile;

// The two codings of the sound stream. Samples are taken in PCM order (with
// two channels left and right alternate), each channel with its own
// predictor that starts at 0.
//
// 16 bits: d = (s - p) / 4 toward zero, clamped to -8191..8191, p += 4 d;
// -96 <= d <= 95 is the byte d + 96, any other d the two bytes
// 0xC0 | (d >> 8 & 0x3F), d & 0xFF (14-bit two's complement).
//
// 8 bits: samples are the unsigned bytes minus 128; d = s - p clamped to
// -127..127, p += d. The codes are 4-bit nibbles, high nibble first: |d| <= 7
// is the nibble d & 0xF, any other d the escape nibble 8 followed by d's
// high and low nibble; a last odd nibble is written with a low nibble 0.

class TDelta16Encoder {
 public:
  explicit TDelta16Encoder(int channels) : stereo_(channels == 2) {}
  void Put(std::int16_t sample, std::vector<std::uint8_t>& out);

 private:
  bool stereo_;
  bool right_ = false;
  int predictor_[2] = {0, 0};
};

class TNibble8Encoder {
 public:
  explicit TNibble8Encoder(int channels) : stereo_(channels == 2) {}
  void Put(std::uint8_t sample, std::vector<std::uint8_t>& out);
  // Writes a pending high nibble as a byte of its own.
  void Finish(std::vector<std::uint8_t>& out);

 private:
  void Nibble(int n, std::vector<std::uint8_t>& out);
  bool stereo_;
  bool right_ = false;
  int predictor_[2] = {0, 0};
  int pending_ = -1;
};

// The decoding state that a player snapshots and puts back.
struct TDecoderState {
  std::int32_t AccLeft = 0;
  std::int32_t AccRight = 0;
  std::int32_t NibblePhase = 0;
  std::uint8_t LastByte = 0;
};

// Reads the frames of a sound stream through a 64 KB cache: each frame as a
// left and a right value on the 16-bit scale (8-bit samples times 256; a
// mono frame gives the same value twice). Sounds of other widths, other
// channel counts or plain samples of a width other than 8 read as silence.
// Bytes missing at the end of the stream read as zeros.
class TSampleReader {
 public:
  static constexpr std::int32_t kCacheBytes = 65536;

  TSampleReader();
  // Reads through stream, whose header gave format; samples start at
  // dataStart.
  void Bind(TVFile* stream, const TWaveFormat& format, std::int32_t dataStart);
  // Back to the first sample: cache emptied, predictors and nibble phase 0.
  void Rewind();
  // The next frame.
  void NextFrame(std::int32_t& left, std::int32_t& right);
  // Makes the cache hold the 64 KB before streamPos, for a cache position
  // inside it (what a snapshot took), and takes that position.
  void Reposition(std::int64_t streamPos, std::int32_t cachePos);

  TVFile* Stream = nullptr;
  // Just after the bytes in the cache.
  std::int64_t StreamPos = 0;
  std::int32_t CachePos = kCacheBytes;
  TDecoderState State;

 private:
  enum class TKind { Silence, Delta16, Nibble8, Plain8, Plain16 };
  std::uint8_t NextByte();
  std::int32_t NextSample(std::int32_t& predictor);

  TKind kind_ = TKind::Silence;
  bool stereo_ = false;
  std::int32_t dataStart_ = TSoundHeader::kSize;
  std::vector<std::uint8_t> cache_;
};
