#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/export/AviPlan.h"
#include "media/export/AviStreams.h"
#include "script/run/OfflineRun.h"

class TImg;
class TObj;

// A parentless copy of a subject with its pages' drawing layers, which can
// step offline while the board on screen stays as it is.
TObj* MakeOfflineCopy(TObj* subject);

// Whether the subject needs a new frame, taking the change: it changed since
// the last frame, or it turned to a page other than shownPage, whose drawing
// may differ while its pictures look alike. shownPage becomes the page shown.
bool TakeFrameChange(TObj& subject, int& shownPage);

// The offline run of an exported subject: its pictures and its mixed sound
// at the times a movie's frames and samples are due. While it lives the run
// engine steps the subject offline; the run and the mixer are put back when
// it goes.
class TMovieFrames : public TAviFrameSource {
 public:
  static constexpr std::int64_t kFadeSamples = 4410;  // the last tenth of a second of each file
  static constexpr int kBlockSamples = 512;           // one mixer block, stereo 16-bit

  TMovieFrames(TObj& subject, std::int32_t width, std::int32_t height, std::uint32_t background,
               std::int64_t totalMs, std::int64_t totalFrames, std::int64_t totalSamples, bool sound);
  ~TMovieFrames() override;
  TMovieFrames(const TMovieFrames&) = delete;
  TMovieFrames& operator=(const TMovieFrames&) = delete;

  bool Ready() const;
  // The lengths of the next file; its frames and samples count from 0.
  void BeginFile(const TAviSegment& segment);
  void EndFile(const TAviSegment& segment);

  void ReadVideoFrame(std::int64_t frame, std::uint8_t* buffer) override;
  void ReadAudioSamples(std::int64_t first, std::int64_t count, std::uint8_t* buffer) override;
  // Moves the sound mixed so far (stereo 16-bit) to the end of out. With
  // `rest`, the sound owed for less than a mixer block is mixed and taken too.
  void TakeMixed(std::vector<std::int16_t>& out, bool rest);

  // Runs the board and mixes the sound up to `milliseconds`; redraws the
  // picture when the subject changed.
  void AdvanceTo(std::int64_t milliseconds);
  const TImg& Picture() const { return *Image; }
  // How many times the picture has been drawn: the same count means the
  // same picture.
  std::int64_t PicturesDrawn() const { return Drawn; }
  std::int64_t CurrentMs() const { return Now; }

  // When frame n (counted over all files) is due: on the 10 ms grid, never
  // at or past the end.
  static std::int64_t FrameTime(std::int64_t totalMs, std::int64_t frame, std::int64_t totalFrames);
  // When sample `end` (over all files) is due, by the same grid.
  static std::int64_t SampleTime(std::int64_t totalMs, std::int64_t end, std::int64_t totalSamples) {
    return FrameTime(totalMs, end, totalSamples);
  }
  // Fades a block mixed into a file of fileSamples samples once `delivered`
  // (this block included) reach its last kFadeSamples.
  static void FadeBlock(std::int16_t* block, std::int64_t fileSamples, std::int64_t delivered);
  // The picture as a bottom-up 24-bit frame, rows padded to 4 bytes.
  static void ToBottomUpBgr(const TImg& picture, std::uint8_t* buffer);

 private:
  void Render();
  void MixBlock();

  TObj& Subject;
  std::unique_ptr<TImg> Image;
  std::uint32_t Fill;
  double ScaleX, ScaleY;
  std::int64_t TotalMs, TotalFrames, TotalSamples;
  bool Sound;
  TOfflineRun Offline;
  int ShownPage = -1;
  std::int64_t Drawn = 0;
  std::int64_t Now = 0;
  std::int64_t FrameOffset = 0, SampleOffset = 0;
  std::int64_t FileSamples = 0, Delivered = 0;
  // Sound mixed and not yet read: samples from MixedFirst on, stereo.
  std::vector<std::int16_t> Mixed;
  std::int64_t MixedFirst = 0;
  std::int64_t OwedBytes = 0;
};
