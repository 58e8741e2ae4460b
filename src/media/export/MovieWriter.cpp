/*
 * Wraps one encoder of the codecs plug-in: Open makes a new one, each call forwards to it, and
 * Answer copies the encoder's reason into Error when a call fails. While no encoder exists, the
 * calls answer false.
 */
#include "media/export/MovieWriter.h"

#include "media/MediaCodecs.h"
#include "media/MediaPlugins.h"

TMovieWriter::TMovieWriter() = default;
TMovieWriter::~TMovieWriter() = default;

bool TMovieWriter::Available(const TMovieFormat& format) {
  TMediaCodecs* codecs = MediaCodecs();
  return codecs && codecs->CanWrite(format);
}

bool TMovieWriter::Answer(bool done) {
  // On success Error is left as it was.
  if (!done && encoder_) Error = encoder_->Error();
  return done;
}

bool TMovieWriter::Open(int handle, const TMovieFormat& format) {
  // The earlier encoder goes first, so when the plug-in is missing no encoder is left and later
  // calls answer false.
  encoder_.reset();
  TMediaCodecs* codecs = MediaCodecs();
  if (!codecs) {
    Error = MissingPluginMessage(TMediaPlugin::Codecs, "");
    return false;
  }
  encoder_ = codecs->NewEncoder();
  return Answer(encoder_->Open(handle, format));
}

bool TMovieWriter::WriteVideo(const std::uint8_t* first, std::int64_t stride, TMoviePixels pixels,
                              std::int64_t milliseconds) {
  // With no encoder this answers false without touching Error.
  return encoder_ && Answer(encoder_->WriteVideo(first, stride, pixels, milliseconds));
}

bool TMovieWriter::RepeatVideo(std::int64_t milliseconds) {
  return encoder_ && Answer(encoder_->RepeatVideo(milliseconds));
}

bool TMovieWriter::WriteAudio(const std::int16_t* samples, std::int64_t frames) {
  return encoder_ && Answer(encoder_->WriteAudio(samples, frames));
}

bool TMovieWriter::Finish() { return encoder_ && Answer(encoder_->Finish()); }
