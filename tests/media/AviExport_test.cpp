/*
 * Tests the AVI export: how page lengths are cut into files, how a size is chosen from the size
 * list, how the stream objects answer info, format and read requests, and that the writer makes
 * files ffmpeg reads back or stops on cancel. TCountingSource stands in for the movie and records
 * each frame index and sample count it is asked for. SmallDesc gives the shared stream shape, and
 * each test sets desc.Source after building the source, before the streams are made from desc.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "media/export/AviPlan.h"
#include "media/export/AviSave.h"
#include "media/export/AviStreams.h"
#include "support/MovieProbe.h"
#include "support/TempDir.h"

namespace {

// One planning case: page lengths in milliseconds, whether splitting is on, and the expected
// length of each output file.
struct TPlanCase {
  const char* Name;
  std::vector<std::int32_t> Pages;
  bool Split;
  std::vector<std::int64_t> FileMs;
};

TEST(AviPlan, CutsAtPageEndsOrWholeMaximums) {
  const TPlanCase cases[] = {
      // The accumulator passes 180 s at the end of page 2: 240 s, then the rest.
      {"three 120 s pages", {120000, 120000, 120000}, true, {240000, 120000}},
      // 700 s is above 300 s: two whole files of 300 s, the rest at the end.
      {"one 700 s page", {700000}, true, {300000, 300000, 100000}},
      {"three pages, no split", {120000, 120000, 120000}, false, {360000}},
      {"one page, no split", {700000}, false, {700000}},
      // Nothing at all still makes a file of 1 ms.
      {"no page", {}, true, {1}},
  };
  for (const TPlanCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Rate 10, split point 180000 ms and maximum 300000 ms; frames follow from milliseconds
    // (240000 ms gives 2400 frames) and samples are 4410 a frame (2400 frames give 10,584,000).
    const std::vector<TAviSegment> plan = PlanAviSegments(c.Pages, 10, c.Split, 180000, 300000);
    ASSERT_EQ(plan.size(), c.FileMs.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
      EXPECT_EQ(plan[i].Milliseconds, c.FileMs[i]);
      EXPECT_EQ(plan[i].Frames, c.FileMs[i] * 10 / 1000);
      EXPECT_EQ(plan[i].Samples, plan[i].Frames * 4410);
    }
  }
}

// At 30 frames a second the longest movie is 1,080,000 frames, and at 1470 samples a frame that is
// 1,587,600,000 samples.
TEST(AviPlan, TenHoursFitInSixtyFourBits) {
  const std::vector<TAviSegment> plan = PlanAviSegments({kMaxMovieMs}, 30, false, 180000, 300000);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].Frames, 1'080'000);
  EXPECT_EQ(plan[0].Samples, std::int64_t{1'587'600'000});
}

TEST(AviPlan, ListSizes) {
  struct {
    int Item;
    const char* Text;
    std::int32_t W, H;
    TMovieSize Want;
  } cases[] = {
      {3, "640x480以下", 320, 240, {640, 480}},    // enlarged to the bound
      {3, "640x480以下", 1920, 1080, {640, 360}},  // keeps its proportions
      {2, "1/4ｻｲｽﾞ", 1022, 766, {255, 191}},
      {1, "1/2ｻｲｽﾞ", 1023, 767, {511, 383}},
      {0, "今のｻｲｽﾞ", 1022, 766, {1022, 766}},
  };
  // Halving and quartering round down (1023/2 gives 511, 766/4 gives 191), and the bound keeps the
  // aspect ratio (1920x1080 gives 640x360).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(AviListSize(c.Item, c.Text, c.W, c.H), c.Want);
  }
}

// Frames whose blue byte is the frame index and sound whose value is the
// sample index, so that what the writer asked for can be told apart.
class TCountingSource : public TAviFrameSource {
 public:
  explicit TCountingSource(const TAviStreamDesc& desc) : Desc(desc) {}
  // Records the index and fills the whole frame with frame*20 mod 256, so frame 19 is filled with
  // 124.
  void ReadVideoFrame(std::int64_t frame, std::uint8_t* buffer) override {
    Frames.push_back(frame);
    std::memset(buffer, static_cast<int>(frame * 20 & 0xFF), static_cast<std::size_t>(Desc.FrameBytes()));
  }
  // Writes count*2 16-bit values, 4 bytes a sample, numbered from first*2 so that consecutive
  // calls continue the same ramp modulo 2000.
  void ReadAudioSamples(std::int64_t first, std::int64_t count, std::uint8_t* buffer) override {
    SamplesAsked += count;
    for (std::int64_t i = 0; i < count * 2; ++i) {
      const std::int16_t v = static_cast<std::int16_t>((first * 2 + i) % 2000);
      std::memcpy(buffer + 2 * i, &v, 2);
    }
  }
  // Held by reference, so the description must outlive the source.
  const TAviStreamDesc& Desc;
  std::vector<std::int64_t> Frames;
  std::int64_t SamplesAsked = 0;
};

// 20 frames at 10 a second make two seconds of video, 33x17 pixels, with sound.
TAviStreamDesc SmallDesc() {
  TAviStreamDesc desc;
  desc.FrameCount = 20;
  desc.Rate = 10;
  desc.Width = 33;
  desc.Height = 17;
  desc.AudioPresent = true;
  desc.SampleCount = 88200;
  return desc;
}

TEST(AviStreams, AnswerTheirRecordsAndCodes) {
  TAviStreamDesc desc = SmallDesc();
  TCountingSource source(desc);
  desc.Source = &source;
  const TAviStream video(TAviStreamKind::Video, desc), audio(TAviStreamKind::Audio, desc);

  std::uint8_t info[200];
  // The stream record needs 140 bytes; 139 is refused before anything is written.
  EXPECT_EQ(video.Info(info, 139), TAviResult::BufferTooSmall);
  ASSERT_EQ(video.Info(info, 140), TAviResult::Ok);
  EXPECT_EQ(std::memcmp(info, "vidsBris", 8), 0);
  EXPECT_EQ(info[24], 10);  // rate
  EXPECT_EQ(info[32], 20);  // length in frames
  // The stream name is stored as UTF-16LE text at offset 76.
  const std::uint8_t videoName[] = {'V', 0, 'i', 0, 'd', 0, 'e', 0, 'o', 0, ' ', 0, 'S', 0, 't', 0,
                                    'r', 0, 'e', 0, 'a', 0, 'm', 0, '.', 0, 0, 0};
  EXPECT_EQ(std::memcmp(info + 76, videoName, sizeof videoName), 0);
  ASSERT_EQ(audio.Info(info, 140), TAviResult::Ok);
  EXPECT_EQ(std::memcmp(info, "audsWAVE", 8), 0);
  EXPECT_EQ(info[48], 4);  // bytes a sample
  EXPECT_EQ(info[76], 'A');

  // FIND_FORMAT | FIND_NEXT from 5 finds nothing; from 0 the format at 0;
  // FIND_KEY | FIND_PREV answers the position itself.
  EXPECT_EQ(video.FindSample(5, 0x41), -1);
  EXPECT_EQ(video.FindSample(0, 0x41), 0);
  EXPECT_EQ(audio.FindSample(5, 0x14), 5);

  std::int32_t size = 0;
  // A null buffer asks only for the size: 40 bytes for the video format, 18 for the audio format.
  EXPECT_EQ(video.ReadFormat(0, nullptr, &size), TAviResult::Ok);
  EXPECT_EQ(size, 40);
  EXPECT_EQ(audio.ReadFormat(0, nullptr, &size), TAviResult::Ok);
  EXPECT_EQ(size, 18);
  std::uint8_t format[40] = {};
  size = 39;
  EXPECT_EQ(video.ReadFormat(0, format, &size), TAviResult::BufferTooSmall);
  size = 40;
  ASSERT_EQ(video.ReadFormat(0, format, &size), TAviResult::Ok);
  EXPECT_EQ(format[14], 24);               // bits a pixel
  EXPECT_EQ(format[20], 17 * 100 & 0xFF);  // rows of 33 x 3 = 99 bytes padded to 100

  std::vector<std::uint8_t> frame(static_cast<std::size_t>(desc.FrameBytes()));
  std::int64_t bytes = 0, samples = 0;
  // Frame 19 is the last of 20; one frame is 17 padded rows of 100 bytes, 1700 in all.
  EXPECT_EQ(video.Read(19, 1, frame.data(), static_cast<std::int64_t>(frame.size()), &bytes, &samples),
            TAviResult::Ok);
  EXPECT_EQ(bytes, 1700);
  EXPECT_EQ(samples, 1);
  // Frame 20 is past the end, so the read is rejected as a bad parameter rather than clipped.
  EXPECT_EQ(video.Read(20, 1, frame.data(), static_cast<std::int64_t>(frame.size()), &bytes, &samples),
            TAviResult::BadParam);
  EXPECT_EQ(video.Read(0, 1, frame.data(), 1699, &bytes, &samples), TAviResult::BufferTooSmall);
  // Sample 88200 is past the last one; 100 samples at 4 bytes need exactly 400 bytes.
  EXPECT_EQ(audio.Read(88200, 1, frame.data(), 4, &bytes, &samples), TAviResult::BadParam);
  EXPECT_EQ(audio.Read(0, 100, frame.data(), 399, &bytes, &samples), TAviResult::BufferTooSmall);
  EXPECT_EQ(audio.Read(0, 100, frame.data(), 400, &bytes, &samples), TAviResult::Ok);
  EXPECT_EQ(bytes, 400);
  // The streams are read-only: writing and setting a format are refused.
  EXPECT_EQ(video.Write(), TAviResult::Unsupported);
  EXPECT_EQ(audio.SetFormat(), TAviResult::Unsupported);
}

struct TWriteCase {
  const char* Name;
  std::int32_t Width, Height;
  bool Audio;
  AVCodecID WantVideo;
};

// Both cases ask for Microsoft Video 1; the 33x17 case is expected to come out as uncompressed
// frames instead.
TEST(AviSave, FfmpegReadsBackEveryFrameAndTheSound) {
  const TWriteCase cases[] = {
      {"Microsoft Video 1 with sound", 64, 48, true, AV_CODEC_ID_MSVIDEO1},
      {"odd size as uncompressed frames", 33, 17, false, AV_CODEC_ID_RAWVIDEO},
  };
  TTempDir dir;
  for (const TWriteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAviStreamDesc desc = SmallDesc();
    desc.Width = c.Width;
    desc.Height = c.Height;
    desc.AudioPresent = c.Audio;
    TCountingSource source(desc);
    desc.Source = &source;
    const TAviStream video(TAviStreamKind::Video, desc), audio(TAviStreamKind::Audio, desc);
    const std::string path = dir.File(std::string(c.Name) + ".avi");
    // The writer works on this descriptor, which is closed before the file is probed.
    const int handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(handle, 0);
    std::string error;
    EXPECT_EQ(SaveAviFile(handle, video, c.Audio ? &audio : nullptr, TMovieVideoCodec::MsVideo1, nullptr, error),
              TAviResult::Ok)
        << error;
    ::close(handle);
    // Each frame is read once, and all 88200 samples are read only when there is sound.
    EXPECT_EQ(source.Frames.size(), 20u);
    EXPECT_EQ(source.SamplesAsked, c.Audio ? 88200 : 0);

    const TMovieProbe probe(path);
    ASSERT_TRUE(probe.Opened);
    EXPECT_EQ(probe.Container, "avi");
    EXPECT_EQ(probe.Streams, c.Audio ? 2 : 1);
    EXPECT_EQ(probe.VideoCodec, c.WantVideo);
    EXPECT_EQ(probe.Width, c.Width);
    EXPECT_EQ(probe.Height, c.Height);
    EXPECT_EQ(probe.FrameMs.size(), 20u);
    EXPECT_EQ(probe.DecodedFrames, 20);
    if (!probe.FrameMs.empty()) {
      // The last frame, index 19, is shown at 19 x 100 ms.
      EXPECT_EQ(probe.FrameMs.back(), 1900);
    }
    if (c.Audio) {
      EXPECT_EQ(probe.AudioCodec, AV_CODEC_ID_PCM_S16LE);
      EXPECT_EQ(probe.SampleRate, 22050);
      EXPECT_EQ(probe.Channels, 1);
      EXPECT_NEAR(probe.AudioSeconds, 2.0, 0.01);
    }
  }
}

TEST(AviSave, ACancelEndsTheFileAsAbort) {
  TAviStreamDesc desc = SmallDesc();
  desc.Width = 16;
  desc.Height = 16;
  TCountingSource source(desc);
  desc.Source = &source;
  const TAviStream video(TAviStreamKind::Video, desc);
  TTempDir dir;
  const std::string path = dir.File("cancel.avi");
  const int handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(handle, 0);
  std::string error;
  int asked = 0;
  // The cancel callback answers true on its third call; the writer must then return UserAbort
  // having read only three frames.
  EXPECT_EQ(SaveAviFile(handle, video, nullptr, TMovieVideoCodec::MsVideo1, [&] { return ++asked == 3; }, error),
            TAviResult::UserAbort);
  ::close(handle);
  EXPECT_EQ(source.Frames.size(), 3u);
}

}  // namespace
