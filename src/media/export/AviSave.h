#pragma once

#include <functional>
#include <string>

#include "media/export/AviStreams.h"
#include "media/export/MovieWriter.h"

// Writes one AVI file from the two streams: every frame of the video stream
// in order, each followed by the sound due up to its end. `cancelled` is
// asked after each frame; a true answer ends the file as a user abort.
// Microsoft Video 1 needs sizes of whole 4 x 4 blocks: other sizes are
// written as uncompressed frames.
TAviResult SaveAviFile(int handle, const TAviStream& video, const TAviStream* audio, TMovieVideoCodec codec,
                       const std::function<bool()>& cancelled, std::string& error);
