// The two codings of the sound stream, byte by byte and back.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/sound/SoundCoding.h"
#include "media/sound/SoundObjData.h"
#include "media/sound/WaveData.h"
#include "media/sound/WaveM.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

namespace {

std::vector<std::uint8_t> Code16(const std::vector<std::int16_t>& samples, int channels = 1) {
  TDelta16Encoder encoder(channels);
  std::vector<std::uint8_t> out;
  for (std::int16_t s : samples) encoder.Put(s, out);
  return out;
}

std::vector<std::uint8_t> Code8(const std::vector<std::uint8_t>& samples, int channels = 1) {
  TNibble8Encoder encoder(channels);
  std::vector<std::uint8_t> out;
  for (std::uint8_t s : samples) encoder.Put(s, out);
  encoder.Finish(out);
  return out;
}

// The coded bytes as a sound stream of the format, read back frame by frame.
std::vector<std::int32_t> Decode(const std::vector<std::uint8_t>& coded, int bits, int channels, std::size_t values) {
  TFileM files(64);
  TVFile stream(files.ScratchFile(), "*coded");
  TSoundHeader header;
  header.Format.BitsPerSample = static_cast<std::uint16_t>(bits);
  header.Format.Channels = static_cast<std::uint16_t>(channels);
  header.Format.Marker = 1;
  header.Write(stream);
  stream.Write(coded.data(), static_cast<std::int32_t>(coded.size()));
  TSampleReader reader;
  reader.Bind(&stream, header.Format, TSoundHeader::kSize);
  std::vector<std::int32_t> out;
  while (out.size() < values) {
    std::int32_t left = 0, right = 0;
    reader.NextFrame(left, right);
    out.push_back(left);
    if (channels == 2) out.push_back(right);
  }
  return out;
}

}  // namespace

// Each row: one delta from the predictor 0 (the sample is 4 x d) and the
// bytes it takes. The one-byte range is -96..95: the byte d + 96 leaves
// 0xC0 and above for the escape of the two-byte form.
TEST(SoundCoding, SixteenBitDeltasTakeOneByteFromMinus96To95) {
  struct Row {
    int delta;
    std::vector<std::uint8_t> bytes;
  };
  const Row rows[] = {
      {0, {96}},
      {-96, {0}},
      {95, {191}},
      {-97, {0xFF, 0x9F}},   // 14-bit -97 = 0x3F9F
      {96, {0xC0, 0x60}},
      {8191, {0xDF, 0xFF}},  // the largest step, 0x1FFF
      {-8191, {0xE0, 0x01}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.delta);
    const std::vector<std::int16_t> samples{static_cast<std::int16_t>(4 * row.delta)};
    EXPECT_EQ(Code16(samples), row.bytes);
    EXPECT_EQ(Decode(row.bytes, 16, 1, 1), (std::vector<std::int32_t>{4 * row.delta}));
  }
}

// A jump larger than one code can carry (32764) is followed over several
// samples, each step at most 4 x 8191.
TEST(SoundCoding, ALargeJumpIsFollowedOverSeveralSamples) {
  const std::vector<std::int16_t> samples{-32768, 32767, 32767, 32767};
  const std::vector<std::int32_t> decoded = Decode(Code16(samples), 16, 1, samples.size());
  EXPECT_EQ(decoded, (std::vector<std::int32_t>{-32764, 0, 32764, 32764}));
}

// Samples on the coding's grid of 4 whose steps fit one code come back
// exactly; the two channels of a stereo sound keep predictors of their own.
TEST(SoundCoding, SixteenBitRoundTripsAreExactOnTheGrid) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 2000; ++i) samples.push_back(static_cast<std::int16_t>(4 * ((i * 37) % 8000 - 4000)));
  const std::vector<std::int32_t> mono = Decode(Code16(samples), 16, 1, samples.size());
  EXPECT_TRUE(std::equal(mono.begin(), mono.end(), samples.begin()));
  // Left rises, right falls: one predictor for both would take two bytes a sample.
  std::vector<std::int16_t> stereo;
  for (int i = 0; i < 200; ++i) {
    stereo.push_back(static_cast<std::int16_t>(40 * i));
    stereo.push_back(static_cast<std::int16_t>(-40 * i));
  }
  const std::vector<std::uint8_t> coded = Code16(stereo, 2);
  EXPECT_EQ(coded.size(), stereo.size());
  const std::vector<std::int32_t> back = Decode(coded, 16, 2, stereo.size());
  EXPECT_TRUE(std::equal(back.begin(), back.end(), stereo.begin()));
}

// Nibbles: a delta of up to 7 either way is one nibble, any other the
// escape 8 and two nibbles; an odd count of nibbles ends with a whole byte
// whose low nibble is 0.
TEST(SoundCoding, EightBitDeltasOfSevenTakeOneNibbleAndOfEightThree) {
  EXPECT_EQ(Code8({128 + 7}), (std::vector<std::uint8_t>{0x70}));
  EXPECT_EQ(Code8({128 - 7}), (std::vector<std::uint8_t>{0x90}));
  EXPECT_EQ(Code8({128 + 8}), (std::vector<std::uint8_t>{0x80, 0x80}));
  EXPECT_EQ(Code8({128 - 8}), (std::vector<std::uint8_t>{0x8F, 0x80}));
  EXPECT_EQ(Code8({128 + 7, 128 + 7}), (std::vector<std::uint8_t>{0x70}));
  // 8 then 0: three nibbles, then one; 8 then 8: six, even.
  EXPECT_EQ(Code8({136, 136}).size(), 2u);
  EXPECT_EQ(Code8({136, 144}).size(), 3u);
}

TEST(SoundCoding, EightBitRoundTripsAreExact) {
  std::vector<std::uint8_t> samples;
  for (int i = 0; i < 1000; ++i) samples.push_back(static_cast<std::uint8_t>(128 + ((i * 29) % 200 - 100) / 2));
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const std::vector<std::int32_t> back = Decode(Code8(samples, channels), 8, channels, samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(back[i], (samples[i] - 128) * 256) << i;
  }
}

// Through the stream: StorePcm codes plain PCM, DecodeToPcm gives it back.
TEST(SoundCoding, StoredPcmDecodesToTheSameBytes) {
  TFileM files(64);
  for (int bits : {8, 16}) {
    SCOPED_TRACE(bits);
    TVFile plain(files.ScratchFile(), "*plain");
    TVFile sound(files.ScratchFile(), "*sound");
    TVFile back(files.ScratchFile(), "*back");
    plain.Clear();
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 3000; ++i) {
      if (bits == 8) {
        bytes.push_back(static_cast<std::uint8_t>(128 + (i % 40) - 20));
      } else {
        const std::int16_t v = static_cast<std::int16_t>(4 * ((i % 300) - 150));
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
      }
    }
    plain.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    const TWaveFormat format = TSoundObjData::MakeWaveFormat(bits == 8 ? 0x21005622 : 0x22005622);
    TWaveM::StorePcm(format, plain, sound);
    TSoundHeader header;
    ASSERT_TRUE(header.Read(sound));
    EXPECT_EQ(header.Format.Marker, 1);
    EXPECT_EQ(header.PcmBytes, bytes.size());
    EXPECT_LT(sound.Size(), static_cast<std::int32_t>(bytes.size()));
    TWaveFormat decoded;
    TWaveM::DecodeToPcm(decoded, sound, back);
    EXPECT_EQ(decoded.SamplesPerSec, 22050u);
    EXPECT_EQ(decoded.Channels, 2);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(back.Size()));
    back.Seek(0);
    back.Read(out.data(), static_cast<std::int32_t>(out.size()));
    EXPECT_EQ(out, bytes);
  }
}

TEST(SoundStream, FormatCodes) {
  TWaveFormat stereo = TSoundObjData::MakeWaveFormat(0);
  stereo.Channels = 2;
  stereo.SamplesPerSec = 44100;
  EXPECT_EQ(static_cast<std::uint32_t>(FormatCode(stereo)), 0x2200AC44u);
  const TWaveFormat mono = TSoundObjData::MakeWaveFormat(0);
  EXPECT_EQ(mono.Channels, 1);
  EXPECT_EQ(mono.BitsPerSample, 16);
  EXPECT_EQ(mono.SamplesPerSec, 22050u);
  EXPECT_EQ(mono.BlockAlign, 2);
  EXPECT_EQ(mono.AvgBytesPerSec, 44100u);
  // Channels and widths other than 1 and 2 keep the default; the rate is
  // always taken.
  const TWaveFormat odd = TSoundObjData::MakeWaveFormat(0x33002B11);
  EXPECT_EQ(odd.Channels, 1);
  EXPECT_EQ(odd.BitsPerSample, 16);
  EXPECT_EQ(odd.SamplesPerSec, 11025u);
  const TWaveFormat byteStereo = TSoundObjData::MakeWaveFormat(0x21002B11);
  EXPECT_EQ(byteStereo.BlockAlign, 2);
  EXPECT_EQ(byteStereo.AvgBytesPerSec, 22050u);
  EXPECT_EQ(FormatCode(byteStereo), 0x21002B11);
}
