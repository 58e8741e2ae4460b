#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/sound/SoundStream.h"

class TImg;
class TMediaDecoder;
class TVFile;

// What a media file holds, as its decoder found it. Sizes, rates and
// channel counts are checked before anything is sized by them: a video
// stream of a frame size outside 1..16384 or a sound of a rate outside
// 1..384000 or without channels counts as absent.
struct TMediaInfo {
  bool Video = false;
  bool Sound = false;
  // A single picture: no time, one frame, no sound.
  bool StillPicture = false;
  int Width = 0;
  int Height = 0;
  // Seconds; Stop is not after Start for media of no length.
  double Start = 0;
  double Stop = 0;
  // The sound as it is handed out: 16-bit PCM at the file's rate, at most
  // two channels.
  TWaveFormat Audio;

  double Length() const { return Stop > Start ? Stop - Start : 0; }
};

// A movie or sound file decoded offline, faster than real time (FFmpeg,
// through the codecs plug-in, opened with the first file). Frames come in
// time order; the sound as plain PCM.
class TMediaFile {
 public:
  TMediaFile();
  ~TMediaFile();
  TMediaFile(const TMediaFile&) = delete;
  TMediaFile& operator=(const TMediaFile&) = delete;

  // False when the file cannot be read as media, or holds neither video nor
  // sound, or the codecs plug-in is missing (the user has been told).
  bool Open(const std::string& path);
  const TMediaInfo& Info() const { return info_; }

  // The frame shown at t seconds: the last one decoded at or before t (the
  // first one while none is that early), into image, a picture of the frame
  // size (Info's Width x Height). Calls go forward in time from the last
  // Rewind; false when the file gives no frame.
  bool FrameAt(double t, TImg& image);
  // Frames start again from t.
  void Rewind(double t);
  // The sound from from to to seconds as PCM of Info().Audio, appended to
  // out; progress (seconds reached) answers true to stop early. False when
  // the sound could not be read at all.
  bool ReadSound(double from, double to, TVFile& out, const std::function<bool(double)>& progress);

 private:
  std::unique_ptr<TMediaDecoder> decoder_;
  TMediaInfo info_;
};
