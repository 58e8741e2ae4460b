// WAV files into sound streams, and the check of stream headers read from
// boards.

#include <fcntl.h>
#include <unistd.h>

#include "media/SoundFixture.h"
#include "media/sound/SoundObjData.h"
#include "model/Obj.h"
#include "support/TempDir.h"

namespace {

class WavImport : public TSoundFixture {
 protected:
  std::string Write(const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir.File("f" + std::to_string(++count) + ".wav");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    return path;
  }

  TTempDir dir;
  int count = 0;
};

std::vector<std::int16_t> Ramp(int n) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < n; ++i) samples.push_back(static_cast<std::int16_t>(4 * (i % 1000) - 2000));
  return samples;
}

}  // namespace

// A plain 16-bit file: a header of its format with marker 1 after coding,
// the length of its data, the samples back by decoding; the duration comes
// from its frame, whatever byte rate the file claims.
TEST_F(WavImport, SixteenBitFilesAreStoredCodedWithTheirLength) {
  TWavSpec spec;
  spec.Channels = 2;
  spec.Rate = 11025;
  spec.Data = Pcm16(Ramp(2 * 11025));
  spec.Filler = 3;
  TVFile& sound = NewStream();
  EXPECT_EQ(TWaveM::ImportWavFile(sound, Write(WavBytes(spec))), 1000);
  TSoundHeader header;
  ASSERT_TRUE(header.Read(sound));
  EXPECT_EQ(header.Format.Marker, 1);
  EXPECT_EQ(header.Format.Channels, 2);
  EXPECT_EQ(header.Format.SamplesPerSec, 11025u);
  EXPECT_EQ(header.Format.AvgBytesPerSec, 44100u);
  EXPECT_EQ(header.PcmBytes, spec.Data.size());
  TVFile& back = NewStream();
  TWaveFormat format;
  TWaveM::DecodeToPcm(format, sound, back);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(back.Size()));
  back.Seek(0);
  back.Read(bytes.data(), back.Size());
  EXPECT_EQ(bytes, spec.Data);
}

// 24-bit samples have no coding: marker 0 and the plain samples.
TEST_F(WavImport, TwentyFourBitFilesStayPlain) {
  TWavSpec spec;
  spec.Bits = 24;
  spec.Data.assign(3 * 300, 0x11);
  TVFile& sound = NewStream();
  EXPECT_GE(TWaveM::ImportWavFile(sound, Write(WavBytes(spec))), 0);
  TSoundHeader header;
  ASSERT_TRUE(header.Read(sound));
  EXPECT_EQ(header.Format.Marker, 0);
  EXPECT_EQ(header.Format.BitsPerSample, 24);
  EXPECT_EQ(sound.Size(), TSoundHeader::kSize + 900);
}

// A data chunk that claims more than the file holds: the bytes copied are
// stored, in whole frames, and the length says so.
TEST_F(WavImport, ATruncatedFileStoresTheBytesItHolds) {
  TWavSpec spec;
  spec.Channels = 2;
  spec.Data = Pcm16(Ramp(1001));
  spec.Data.pop_back();
  spec.DataClaim = 1 << 30;
  TVFile& sound = NewStream();
  EXPECT_GE(TWaveM::ImportWavFile(sound, Write(WavBytes(spec))), 0);
  TSoundHeader header;
  ASSERT_TRUE(header.Read(sound));
  EXPECT_EQ(header.PcmBytes, 2000u);
}

// What cannot be played right is refused, and the stream is left as it was.
TEST_F(WavImport, FilesThatAreNoPlainPcmAreRefused) {
  struct Case {
    const char* name;
    TWavSpec spec;
  };
  auto spec = [](auto change) {
    TWavSpec s;
    s.Data = Pcm16(Ramp(100));
    change(s);
    return s;
  };
  const Case cases[] = {
      {"compressed", spec([](TWavSpec& s) { s.Tag = 2; })},
      {"three channels", spec([](TWavSpec& s) { s.Channels = 3; })},
      {"no channel", spec([](TWavSpec& s) { s.Channels = 0; })},
      {"rate 0", spec([](TWavSpec& s) { s.Rate = 0; })},
      {"block align not the frame", spec([](TWavSpec& s) { s.BlockAlign = 3; })},
      {"block align 0", spec([](TWavSpec& s) { s.BlockAlign = 0; })},
      {"12 bits", spec([](TWavSpec& s) { s.Bits = 12; })},
      {"empty data", spec([](TWavSpec& s) { s.Data.clear(); })},
      {"less than a frame", spec([](TWavSpec& s) { s.Data.resize(1); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVFile& sound = NewStream();
    sound.Write("keep", 4);
    EXPECT_EQ(TWaveM::ImportWavFile(sound, Write(WavBytes(c.spec))), -1);
    EXPECT_EQ(sound.Size(), 4);
  }
  for (const std::vector<std::uint8_t>& bytes :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}}) {
    TVFile& sound = NewStream();
    EXPECT_EQ(TWaveM::ImportWavFile(sound, Write(bytes)), -1);
  }
  TVFile& sound = NewStream();
  EXPECT_EQ(TWaveM::ImportWavFile(sound, dir.File("missing.wav")), -1);
}

// The part's side: a file imported (1), an empty sound of a format code
// for an empty name (0), a failure leaving the sound empty (0).
TEST_F(WavImport, ASoundPartImportsAFileOrMakesAnEmptySound) {
  TObj board(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(&board, "Sound", kKindSound, 0);
  auto* data = part->GetTypeData<TSoundObjData>();
  ASSERT_NE(data, nullptr);
  TWavSpec spec;
  spec.Channels = 2;
  spec.Rate = 44100;
  spec.Data = Pcm16(Ramp(400));
  EXPECT_EQ(data->ImportWaveFile(Write(WavBytes(spec)), 0), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(data->GetFormatCode()), 0x2200AC44u);
  EXPECT_EQ(data->ImportWaveFile("", 0x21002B11), 0);
  EXPECT_EQ(data->GetFormatCode(), 0x21002B11);
  EXPECT_EQ(data->Stream()->Size(), TSoundHeader::kSize);
  spec.Tag = 3;
  EXPECT_EQ(data->ImportWaveFile(Write(WavBytes(spec)), 0), 0);
  EXPECT_EQ(data->Stream()->Size(), 0);
  EXPECT_EQ(data->GetFormatCode(), 0);
}

// A header read from a board: the quick check lets a plausible one stand;
// the full check counts what the samples code.
TEST_F(WavImport, StreamHeadersAreCheckedAgainstTheirSamples) {
  TObj board(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(&board, "Sound", kKindSound, 0);
  auto* data = part->GetTypeData<TSoundObjData>();
  TVFile& plain = NewStream();
  const std::vector<std::uint8_t> bytes = Pcm16(Ramp(1000));
  plain.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  TWaveM::StorePcm(TSoundObjData::MakeWaveFormat(0), plain, *data->Stream());
  auto lengthAfter = [&](std::uint32_t stored, bool quick) {
    TSoundHeader header;
    header.Read(*data->Stream());
    header.PcmBytes = stored;
    header.Write(*data->Stream());
    data->CheckStreamHeader(quick);
    EXPECT_EQ(data->Stream()->Position, 0);
    header.Read(*data->Stream());
    return header.PcmBytes;
  };
  EXPECT_EQ(lengthAfter(2000, true), 2000u);
  // 1000 samples of 2 bytes, whatever the header said.
  EXPECT_EQ(lengthAfter(2000, false), 2000u);
  EXPECT_EQ(lengthAfter(7, false), 2000u);
  const std::uint32_t size = static_cast<std::uint32_t>(data->Stream()->Size());
  EXPECT_EQ(lengthAfter(32 * size - 1, true), 32 * size - 1);
  EXPECT_EQ(lengthAfter(32 * size, true), 2000u);
}

// An extra header length: the samples move up behind a header without one.
TEST_F(WavImport, ExtraHeaderBytesAreTakenOut) {
  TObj board(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(&board, "Sound", kKindSound, 0);
  auto* data = part->GetTypeData<TSoundObjData>();
  TVFile& stream = *data->Stream();
  TSoundHeader header;
  header.Format.BitsPerSample = 8;
  header.Format.Channels = 1;
  header.ExtraLength = 5;
  header.PcmBytes = 4;
  header.Write(stream);
  const std::uint8_t rest[] = {1, 2, 3, 4, 5, 128, 129, 130, 131};
  stream.Write(rest, sizeof rest);
  data->CheckStreamHeader(true);
  header.Read(stream);
  EXPECT_EQ(header.ExtraLength, 0);
  EXPECT_EQ(header.PcmBytes, 4u);
  EXPECT_EQ(stream.Size(), TSoundHeader::kSize + 4);
  std::uint8_t samples[4] = {};
  stream.Seek(TSoundHeader::kSize);
  stream.Read(samples, 4);
  EXPECT_EQ(samples[0], 128);
  EXPECT_EQ(samples[3], 131);
}
