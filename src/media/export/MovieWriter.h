#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TMovieEncoder;

// Encodes pictures and sound into a movie file through FFmpeg (the codecs
// plug-in, opened with the first movie): AVI with
// Microsoft Video 1 (or uncompressed frames) and PCM, or ASF with WMV2 and
// WMA2. The file is an open handle the caller owns (a file beside the target
// that replaces it only when complete).

enum class TMovieContainer : std::uint8_t { Avi, Asf };
enum class TMovieVideoCodec : std::uint8_t { MsVideo1, Uncompressed, Wmv2 };
enum class TMovieAudioCodec : std::uint8_t { None, PcmMono22050, Wma2 };
// The pictures handed in: 3 bytes blue, green, red, or 4 with alpha after.
enum class TMoviePixels : std::uint8_t { Bgr24, Bgra32 };

struct TMovieFormat {
  TMovieContainer Container = TMovieContainer::Avi;
  TMovieVideoCodec Video = TMovieVideoCodec::MsVideo1;
  TMovieAudioCodec Audio = TMovieAudioCodec::None;
  std::int32_t Width = 0, Height = 0;
  std::int32_t FramesPerSecond = 10;
  std::int64_t VideoBitRate = 0;  // 0: the codec's own
  std::int64_t AudioBitRate = 0;
};

class TMovieWriter {
 public:
  TMovieWriter();
  ~TMovieWriter();
  TMovieWriter(const TMovieWriter&) = delete;
  TMovieWriter& operator=(const TMovieWriter&) = delete;

  // Whether this FFmpeg build can write the format at all; false when the
  // codecs plug-in is missing (the user has been told).
  static bool Available(const TMovieFormat& format);
  // Microsoft Video 1 codes blocks of 4 x 4 pixels.
  static bool FitsMsVideo1(std::int32_t width, std::int32_t height) {
    return width >= 4 && height >= 4 && width % 4 == 0 && height % 4 == 0;
  }

  bool Open(int handle, const TMovieFormat& format);
  // One picture of the format's size: rows `stride` bytes apart from `first`
  // (a negative stride walks a bottom-up picture from its top row). The
  // picture is shown from `milliseconds`.
  bool WriteVideo(const std::uint8_t* first, std::int64_t stride, TMoviePixels pixels, std::int64_t milliseconds);
  // The picture last written, shown again from `milliseconds`: a board that
  // stands still costs no conversion. False before any picture.
  bool RepeatVideo(std::int64_t milliseconds);
  // Sound of 44100 Hz stereo 16-bit, left then right.
  bool WriteAudio(const std::int16_t* samples, std::int64_t frames);
  // Flushes the encoders and writes the index; the file is complete after.
  bool Finish();

  std::string Error;

 private:
  std::unique_ptr<TMovieEncoder> encoder_;
  // Error takes the encoder's reason after each call that failed.
  bool Answer(bool done);
};
