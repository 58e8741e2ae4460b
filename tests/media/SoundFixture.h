#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/sound/SoundStream.h"
#include "media/sound/WaveM.h"
#include "platform/AudioDevice.h"
#include "storage/FileM.h"
#include "storage/VFile.h"
#include "platform/LittleEndian.h"
#include "support/FakeClock.h"

// The fields of a WAV file's fmt chunk (16 bytes) and its data.
struct TWavSpec {
  int Tag = 1;
  int Channels = 1;
  std::uint32_t Rate = 22050;
  int Bits = 16;
  int BlockAlign = -1;  // -1: channels x bits / 8
  std::vector<std::uint8_t> Data;
  // Claimed size of the data chunk; -1: the data's size.
  std::int64_t DataClaim = -1;
  // A chunk of this many bytes between fmt and data (odd sizes are padded).
  int Filler = 0;
};

inline std::vector<std::uint8_t> WavBytes(const TWavSpec& spec) {
  std::vector<std::uint8_t> body;
  body.insert(body.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  AppendLe32(body, 16);
  const int align = spec.BlockAlign >= 0 ? spec.BlockAlign : spec.Channels * spec.Bits / 8;
  AppendLe16(body, static_cast<std::uint32_t>(spec.Tag));
  AppendLe16(body, static_cast<std::uint32_t>(spec.Channels));
  AppendLe32(body, spec.Rate);
  AppendLe32(body, static_cast<std::uint32_t>(align) * spec.Rate);
  AppendLe16(body, static_cast<std::uint32_t>(align));
  AppendLe16(body, static_cast<std::uint32_t>(spec.Bits));
  if (spec.Filler > 0) {
    body.insert(body.end(), {'L', 'I', 'S', 'T'});
    AppendLe32(body, static_cast<std::uint32_t>(spec.Filler));
    body.insert(body.end(), static_cast<std::size_t>(spec.Filler + (spec.Filler & 1)), 0x55);
  }
  body.insert(body.end(), {'d', 'a', 't', 'a'});
  AppendLe32(body, static_cast<std::uint32_t>(spec.DataClaim >= 0 ? spec.DataClaim : static_cast<std::int64_t>(spec.Data.size())));
  body.insert(body.end(), spec.Data.begin(), spec.Data.end());
  std::vector<std::uint8_t> file{'R', 'I', 'F', 'F'};
  AppendLe32(file, static_cast<std::uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// 16-bit little-endian samples as bytes.
inline std::vector<std::uint8_t> Pcm16(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> bytes;
  for (std::int16_t s : samples) AppendLe16(bytes, static_cast<std::uint16_t>(s));
  return bytes;
}

// A mixer over the null output, which keeps what it plays, on a clock that
// stands still until a test runs it; sound streams in the scratch container.
class TSoundFixture : public testing::Test {
 protected:
  TSoundFixture() {
    previous_ = SetAudioOutputFactory([this](const TAudioFormat& format) -> std::unique_ptr<TAudioOutput> {
      auto output = std::make_unique<TNullAudioOutput>(format);
      output->Keep = true;
      if (format == TAudioFormat{}) Output = output.get();
      return output;
    });
    Mixer = std::make_unique<TWaveM>();
  }
  ~TSoundFixture() override {
    Mixer.reset();
    SetAudioOutputFactory(previous_);
  }

  // Time passes in steps of 10 ms, the mixer running after each.
  void Run(int ms) {
    for (int t = 0; t < ms; t += 10) {
      Clock.Advance(10);
      Mixer->WaveTimerTimer();
    }
  }

  // A new stream in the scratch container holding a sound of plain PCM
  // (marker 0): 16-bit samples, or 8-bit ones when bits is 8.
  TVFile& Sound(const std::vector<std::int16_t>& samples, int channels = 1, std::uint32_t rate = 44100, int bits = 16) {
    TVFile& stream = NewStream();
    TSoundHeader header;
    header.Format.Channels = static_cast<std::uint16_t>(channels);
    header.Format.SamplesPerSec = rate;
    header.Format.BitsPerSample = static_cast<std::uint16_t>(bits);
    header.Format.BlockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    header.Format.AvgBytesPerSec = header.Format.BlockAlign * rate;
    header.PcmBytes = static_cast<std::uint32_t>(samples.size() * static_cast<std::size_t>(bits / 8));
    header.Write(stream);
    std::vector<std::uint8_t> bytes;
    for (std::int16_t s : samples) {
      if (bits == 8) {
        bytes.push_back(static_cast<std::uint8_t>(s));
      } else {
        bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
      }
    }
    stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    stream.Seek(0);
    return stream;
  }

  TVFile& NewStream() {
    streams_.push_back(std::make_unique<TVFile>(Files.ScratchFile(), "*sound" + std::to_string(streams_.size())));
    return *streams_.back();
  }

  // The left and right sample of frame i of a ring block.
  std::int16_t Left(int block, int frame) const { return Mixer->Ring[static_cast<std::size_t>(((block & 255) * 512 + frame) * 2)]; }
  std::int16_t Right(int block, int frame) const {
    return Mixer->Ring[static_cast<std::size_t>(((block & 255) * 512 + frame) * 2 + 1)];
  }

  TFakeClock Clock;
  TFileM Files{64};
  std::unique_ptr<TWaveM> Mixer;
  TNullAudioOutput* Output = nullptr;

 private:
  TAudioOutputFactory previous_;
  std::vector<std::unique_ptr<TVFile>> streams_;
};
