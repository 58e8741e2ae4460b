/*
 * Reads the video stream's information record for its length, rate and size, opens a movie writer
 * on the caller's handle, then pulls frames one by one, writes the sound due by each frame's end,
 * and finishes the file. Failed stream reads answer BadParam; writer failures copy the writer's
 * reason into error and answer Unsupported.
 */
#include "media/export/AviSave.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// At most a tenth of a second of sound a read.
constexpr std::int64_t kAudioReadSamples = 4410;

}  // namespace

TAviResult SaveAviFile(int handle, const TAviStream& video, const TAviStream* audio, TMovieVideoCodec codec,
                       const std::function<bool()>& cancelled, std::string& error) {
  std::uint8_t info[TAviStream::kInfoBytes];
  if (video.Info(info, sizeof info) != TAviResult::Ok) return TAviResult::BadParam;
  // Little-endian 32-bit field at the offsets TAviStream::Info writes: 24 rate, 32 length, 60 and
  // 64 width and height of the frame rectangle.
  auto get32 = [&info](int at) {
    return static_cast<std::int64_t>(info[at] | info[at + 1] << 8 | info[at + 2] << 16 |
                                     static_cast<std::uint32_t>(info[at + 3]) << 24);
  };
  const std::int64_t frames = get32(32), rate = get32(24);
  const std::int32_t width = static_cast<std::int32_t>(get32(60)), height = static_cast<std::int32_t>(get32(64));
  std::int64_t samples = 0;
  if (audio && audio->Info(info, sizeof info) == TAviResult::Ok) samples = get32(32);

  TMovieFormat format;
  format.Container = TMovieContainer::Avi;
  format.Video = codec == TMovieVideoCodec::MsVideo1 && !TMovieWriter::FitsMsVideo1(width, height)
                     ? TMovieVideoCodec::Uncompressed
                     : codec;
  format.Audio = audio ? TMovieAudioCodec::PcmMono22050 : TMovieAudioCodec::None;
  format.Width = width;
  format.Height = height;
  // The frame rate is held to 1 to 1000.
  format.FramesPerSecond = static_cast<std::int32_t>(std::clamp<std::int64_t>(rate, 1, 1000));
  TMovieWriter writer;
  if (!writer.Open(handle, format)) {
    error = writer.Error;
    return TAviResult::Unsupported;
  }
  // Rows of 3 bytes a pixel padded to 4, as in TAviStreamDesc::FrameBytes, so the buffer is
  // exactly one stream frame.
  const std::int64_t rowBytes = (std::int64_t{width} * 3 + 3) & ~std::int64_t{3};
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(rowBytes * height));
  std::vector<std::int16_t> sound(static_cast<std::size_t>(kAudioReadSamples * 2));
  std::int64_t soundDone = 0;
  // Reads sound in pieces of at most a tenth of a second into a stereo buffer of two 16-bit values
  // a sample, whose byte size is passed as the read's bound.
  const auto soundUpTo = [&](std::int64_t due) {
    while (soundDone < due) {
      const std::int64_t count = std::min(due - soundDone, kAudioReadSamples);
      std::int64_t got = 0;
      if (audio->Read(soundDone, count, reinterpret_cast<std::uint8_t*>(sound.data()),
                      static_cast<std::int64_t>(sound.size() * 2), nullptr, &got) != TAviResult::Ok)
        return false;
      if (!writer.WriteAudio(sound.data(), count)) return false;
      soundDone += count;
    }
    return true;
  };
  for (std::int64_t n = 0; n < frames; ++n) {
    if (video.Read(n, 1, frame.data(), static_cast<std::int64_t>(frame.size()), nullptr, nullptr) != TAviResult::Ok)
      return TAviResult::BadParam;
    // The stream's pictures are bottom-up: the writer starts at the top row.
    if (!writer.WriteVideo(frame.data() + rowBytes * (height - 1), -rowBytes, TMoviePixels::Bgr24, 0)) {
      error = writer.Error;
      return TAviResult::Unsupported;
    }
    // The sound due grows with each frame: 44100 samples over 10 frames gives 4410 after frame 0.
    // Integer division can leave a remainder, which the final call after the loop writes.
    if (audio && !soundUpTo(samples * (n + 1) / frames)) {
      error = writer.Error;
      return TAviResult::Unsupported;
    }
    if (cancelled && cancelled()) return TAviResult::UserAbort;
  }
  // With no frames the loop is skipped, so all the sound is written here and no division by a zero
  // frame count happens.
  if ((audio && !soundUpTo(samples)) || !writer.Finish()) {
    error = writer.Error;
    return TAviResult::Unsupported;
  }
  return TAviResult::Ok;
}
