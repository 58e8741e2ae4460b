// Media files read through the decoder library.
#include "media/MediaFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/Img.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace {

void PutLittle(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A mono 16-bit WAV file of frames samples at rate.
std::string Wav(std::uint32_t rate, std::uint32_t frames) {
  std::string wav = "RIFF";
  PutLittle(wav, 36 + frames * 2, 4);
  wav += "WAVEfmt ";
  PutLittle(wav, 16, 4);
  PutLittle(wav, 1, 2);  // PCM
  PutLittle(wav, 1, 2);
  PutLittle(wav, rate, 4);
  PutLittle(wav, rate * 2, 4);
  PutLittle(wav, 2, 2);
  PutLittle(wav, 16, 2);
  wav += "data";
  PutLittle(wav, frames * 2, 4);
  for (std::uint32_t i = 0; i < frames; ++i) PutLittle(wav, (i * 300) & 0xFFFF, 2);
  return wav;
}

TEST(MediaFile, ASoundFileOpensWithItsFormatAndLength) {
  TTempDir dir;
  std::ofstream(dir.File("a.wav"), std::ios::binary) << Wav(8000, 4000);
  TMediaFile media;
  ASSERT_TRUE(media.Open(dir.File("a.wav")));
  EXPECT_TRUE(media.Info().Sound);
  EXPECT_FALSE(media.Info().Video);
  EXPECT_EQ(media.Info().Audio.SamplesPerSec, 8000u);
  EXPECT_EQ(media.Info().Audio.Channels, 1);
  EXPECT_NEAR(media.Info().Length(), 0.5, 0.01);
}

// A 4 x 4 movie of raw 4:2:0 frames, one level of grey each.
std::string GreyMovie(int frames) {
  std::string movie = "YUV4MPEG2 W4 H4 F25:1 Ip A1:1 C420jpeg\n";
  for (int f = 0; f < frames; ++f) {
    movie += "FRAME\n";
    movie += std::string(16, static_cast<char>(60 + 40 * f));
    movie += std::string(8, static_cast<char>(128));
  }
  return movie;
}

// The decoder library's scaler stores blocks of pixels past the end of a
// narrow row: a frame fills the picture, and neither the image's spare rows
// nor anything after them.
TEST(MediaFile, AFrameFillsItsPictureAndNothingAfterIt) {
  TTempDir dir;
  std::ofstream(dir.File("grey.y4m"), std::ios::binary) << GreyMovie(2);
  TMediaFile media;
  ASSERT_TRUE(media.Open(dir.File("grey.y4m")));
  ASSERT_TRUE(media.Info().Video);
  ASSERT_EQ(media.Info().Width, 4);
  ASSERT_EQ(media.Info().Height, 4);
  TImg frame(TRect{0, 0, 4, 4});
  ASSERT_TRUE(frame.HasPixels());
  for (const double t : {0.0, 0.04}) {
    ASSERT_TRUE(media.FrameAt(t, frame));
    const std::uint32_t first = frame.Pixels[0];
    EXPECT_EQ(first >> 24, 0xFFu) << "opaque";
    for (int i = 0; i < 16; ++i) EXPECT_EQ(frame.Pixels[i], first) << "pixel " << i << " at " << t;
    for (int i = 16; i < 24; ++i) EXPECT_EQ(frame.Pixels[i], 0u) << "spare pixel " << i - 16 << " at " << t;
  }
}

// A playlist is no media of its own: it names other files, and a live one
// (no end mark) waits for more of them without end. It is refused at once.
TEST(MediaFile, APlaylistIsRefusedAtOnce) {
  TTempDir dir;
  std::ofstream(dir.File("a.wav"), std::ios::binary) << Wav(8000, 4000);
  std::ofstream(dir.File("live.m3u8")) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\na.wav\n";
  // Opened beside the test, which does not wait for it without end.
  const auto opened = std::make_shared<std::atomic<int>>(-1);
  std::thread([opened, path = dir.File("live.m3u8")] {
    TMediaFile media;
    *opened = media.Open(path) ? 1 : 0;
  }).detach();
  ASSERT_TRUE(WaitUntil([&] { return *opened >= 0; })) << "opening the playlist did not end";
  EXPECT_EQ(*opened, 0);
}

}  // namespace
