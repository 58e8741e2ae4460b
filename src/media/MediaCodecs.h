#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/MediaFile.h"
#include "media/export/MovieWriter.h"

// What the codecs plug-in (FFmpeg) does for the program: the decoding behind
// TMediaFile and the encoding behind TMovieWriter. Only plain types cross:
// the plug-in links none of the program's code.

class TMediaDecoder {
 public:
  virtual ~TMediaDecoder() = default;
  // As TMediaFile::Open, filling info.
  virtual bool Open(const std::string& path, TMediaInfo& info) = 0;
  // The frame shown at t seconds into pixels: width x height opaque
  // 0xAARRGGBB words, of the size Open found.
  virtual bool FrameAt(double t, std::uint32_t* pixels, int width, int height) = 0;
  virtual void Rewind(double t) = 0;
  // The sound from from to to seconds as PCM of the format Open found,
  // handed to take in pieces; take answers false to stop (no room left).
  virtual bool ReadSound(double from, double to, const std::function<bool(const std::uint8_t*, std::size_t)>& take,
                         const std::function<bool(double)>& progress) = 0;
};

class TMovieEncoder {
 public:
  virtual ~TMovieEncoder() = default;
  // As TMovieWriter's; what failed is in Error().
  virtual bool Open(int handle, const TMovieFormat& format) = 0;
  virtual bool WriteVideo(const std::uint8_t* first, std::int64_t stride, TMoviePixels pixels,
                          std::int64_t milliseconds) = 0;
  virtual bool RepeatVideo(std::int64_t milliseconds) = 0;
  virtual bool WriteAudio(const std::int16_t* samples, std::int64_t frames) = 0;
  virtual bool Finish() = 0;
  virtual const std::string& Error() const = 0;
};

class TMediaCodecs {
 public:
  virtual ~TMediaCodecs() = default;
  virtual std::unique_ptr<TMediaDecoder> NewDecoder() = 0;
  virtual std::unique_ptr<TMovieEncoder> NewEncoder() = 0;
  // Whether this FFmpeg build can write the format at all.
  virtual bool CanWrite(const TMovieFormat& format) = 0;
};

// The plug-in's entry point: its one set of codecs, alive for the process.
using TMediaCodecsEntry = TMediaCodecs* (*)();

// The codecs, the plug-in opened on first use; null when it is missing (the
// user has been told).
TMediaCodecs* MediaCodecs();
