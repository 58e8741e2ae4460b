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
#include "support/FakeClock.h"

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
