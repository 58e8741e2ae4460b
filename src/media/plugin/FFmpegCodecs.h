#pragma once

#include <memory>

#include "media/MediaCodecs.h"

// The codecs plug-in's parts, over FFmpeg.
std::unique_ptr<TMediaDecoder> NewFFmpegDecoder();
std::unique_ptr<TMovieEncoder> NewFFmpegEncoder();
bool CanWriteMovie(const TMovieFormat& format);
