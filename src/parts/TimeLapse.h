#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TImg;
class TObj;
class TPFile;

// A camera part's time-lapse recording: a frame every interval, stored
// compact in the part's streams P!rec0, P!rec1, ... as it is taken, so that
// a long recording stays in the container rather than in memory.

// The engine clock runs 100 steps a second.
constexpr double kClockStepsPerSecond = 100;
constexpr int kMaxRecordedFrames = 1000;

struct TTimeLapseSettings {
  double Interval = 0.01;  // seconds
  std::int32_t Width = 160;
  std::int32_t Height = 120;
};

// The part's text "interval,WIDTHxHEIGHT" (for example 0.5,320x240): the
// interval at least 0.01 s; the width raised to 160 and then lowered to the
// part's width, the height raised to 120 and lowered to the part's height.
TTimeLapseSettings ReadTimeLapseText(const std::string& text, std::int32_t partWidth, std::int32_t partHeight);

// "録画" and the elapsed time in intervals, with more decimals the longer
// the interval; "録画終了 1000" once every frame is taken.
std::string RecordingLabel(double elapsedIntervals, double interval, int frames);

class TTimeLapse {
 public:
  TTimeLapse(const TTimeLapseSettings& settings, std::int64_t clock);

  // At or after the next frame tick, stores picture (scaled to the frame
  // size unless it has it) as frame number FrameCount() and moves the tick
  // to the next whole interval. Answers whether a frame was taken.
  bool Step(std::int64_t clock, TImg& picture, TPFile& file, const std::string& partPath);
  // Elapsed time in intervals.
  double Elapsed(std::int64_t clock) const;
  std::string Label(std::int64_t clock) const;
  int FrameCount() const { return static_cast<int>(Times.size()); }
  bool Full() const { return FrameCount() >= kMaxRecordedFrames; }

  TTimeLapseSettings Settings;
  std::int64_t Start = 0;
  std::int64_t NextTick = 0;
  // The clock of each frame and its size, height x 65536 + width.
  std::vector<std::int32_t> Times;
  std::vector<std::int32_t> Sizes;
};

// What the strip over a camera part's bottom-left corner offers.
enum class TStripKind { None, Label, Still, Live };

// Which strip the part shows: while recording the label; a one-page part
// nothing else; page 0 the still kind, any other page the live kind.
TStripKind StripKindOf(bool recording, int pageCount, int page);

// The strip for scales sx, sy of the part (64 pixels high on screen); the
// label kind needs the part's width and the label text.
std::unique_ptr<TImg> MakeButtonStrip(TStripKind kind, double scaleX, double scaleY, std::int32_t partWidth,
                                      const std::string& label);

// The strip button under local point (x, y) of a part of width x height
// whose strip is stripWidth x stripHeight: -1 outside the bottom band, 0 left
// half of the strip, 1 right half, 2 right of the strip.
int StripButtonAt(int x, int y, std::int32_t width, std::int32_t height, std::int32_t stripWidth,
                  std::int32_t stripHeight);

// What a recording needs from the layers above: the deferred command that
// turns the part into an image part, and whether the board is drawn off
// screen (no strip then).
class TTimeLapseHost {
 public:
  virtual void PostFinishRecording(TObj* part) = 0;
  virtual bool RenderingOffScreen() const = 0;
  virtual std::int64_t Clock() const = 0;

 protected:
  ~TTimeLapseHost() = default;
};

// Registers the host (nullptr: none); answers the previous one.
TTimeLapseHost* SetTimeLapseHost(TTimeLapseHost* host);
void PostFinishRecording(TObj* part);
bool RenderingOffScreen();

// The strip composited at half opacity over picture's bottom-left corner
// (when it is narrower and lower than the picture) for as long as this
// lives; the covered pixels are put back after, so that the strip is never
// part of the stored picture.
class TStripOverlay {
 public:
  TStripOverlay(TImg& picture, const TImg* strip);
  ~TStripOverlay();
  TStripOverlay(const TStripOverlay&) = delete;
  TStripOverlay& operator=(const TStripOverlay&) = delete;

 private:
  TImg& Picture;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint32_t> Saved;
};

// The engine clock the recordings read; 0 without a host.
std::int64_t RecordingClock();
