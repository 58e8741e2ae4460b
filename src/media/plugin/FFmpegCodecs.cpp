/*
 * Hands out the FFmpeg decoder, encoder and format check through one TMediaCodecs object reached
 * by an exported C entry point.
 */
#include "media/plugin/FFmpegCodecs.h"

namespace {

class TFFmpegCodecs final : public TMediaCodecs {
 public:
  std::unique_ptr<TMediaDecoder> NewDecoder() override { return NewFFmpegDecoder(); }
  std::unique_ptr<TMovieEncoder> NewEncoder() override { return NewFFmpegEncoder(); }
  bool CanWrite(const TMovieFormat& format) override { return CanWriteMovie(format); }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TMediaCodecs* TarmolaMediaCodecs() {
  // A function-local static: built on the first call, the same object every time after.
  static TFFmpegCodecs codecs;
  return &codecs;
}
