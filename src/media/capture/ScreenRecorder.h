#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/capture/CaptureRecord.h"
#include "media/capture/RecordingBuilder.h"
#include "media/capture/RecordingSettings.h"
#include "platform/AudioDevice.h"
#include "platform/Desktop.h"

class TVFile;

// The keys a recording polls.
enum class TRecordingKey { Escape, NumLock, PrintScreen };

// The pointer as a recording sees it: its shape (0 while hidden) and where
// it is on the screen.
struct TRecordedPointer {
  std::uint64_t shape = 0;
  int x = 0;
  int y = 0;
};

// A grabbed frame's rows in the stored format of the screen's bits per
// pixel, read where they lie: row y starts at data + y * stride. The bytes
// of a row past its pixels are never read.
struct TCaptureRows {
  const std::uint8_t* data = nullptr;
  std::int64_t stride = 0;
};

// What a screen recording reads of the desktop, and its waits. The program's
// one works on the X11 screen; tests drive a fake one with the fake clock.
class TRecordingSource {
 public:
  virtual ~TRecordingSource() = default;
  // Reads the screen inside area (black off the screen) into rows of the
  // format of ScreenBits, which stay valid until the next grab.
  virtual TScreenGrab Grab(const TDesktopRect& area, TCaptureRows& rows) = 0;
  // The screen's own bits per pixel, which the recording keeps.
  virtual int ScreenBits() = 0;
  virtual TRecordedPointer Pointer() = 0;
  // The picture and hot spot of the pointer's shape now.
  virtual TCursorShape PointerShape() = 0;
  virtual TMouseButtons Buttons() = 0;
  // While on, a key pressed and let go between two questions still counts:
  // a recording watches its keys from its start wait to its end.
  virtual void WatchKeys(bool on) = 0;
  // Pressed since the previous question about that key.
  virtual bool KeyPressed(TRecordingKey key) = 0;
  // Free bytes where the recording's temporary data goes.
  virtual std::int64_t FreeBytes() = 0;
  // Lets the desktop run for the milliseconds given (0: just its events).
  virtual void Pause(int milliseconds) = 0;
};

// The program's source; none where the desktop cannot be recorded.
void SetRecordingSource(TRecordingSource* source);
TRecordingSource* InstalledRecordingSource();

// The main window asks for this when the user clicks the program's taskbar
// button: it ends the start wait, and then the recording. A recording
// forgets a request made before its start wait and before its first frame.
void RequestCaptureStop();

// The format of a sound choice of the settings dialog (1 to 12).
TAudioFormat RecordingSoundFormat(int soundChoice);
// Takes the mean of each channel out of a buffer of samples of that format.
void RemoveDcOffset(std::span<std::uint8_t> samples, const TAudioFormat& format);

// One screen recording: the start wait and the capture loop, writing every
// changed frame and every pointer change into the frame stream.
class TScreenRecorder {
 public:
  static constexpr int kWaitLimitMs = 60000;
  static constexpr int kDelayedStartMs = 3000;
  static constexpr int kStopAfterMs = 60000;
  static constexpr int kPassLimit = 2400;
  static constexpr std::int64_t kSizeLimit = 1000000000;

  TScreenRecorder(TRecordingSource& source, TVFile& frames, const TDesktopRect& area,
                  const TRecordingSettings& settings);
  ~TScreenRecorder();
  TScreenRecorder(const TScreenRecorder&) = delete;
  TScreenRecorder& operator=(const TScreenRecorder&) = delete;

  // Sound from input goes, each buffer copied out and evened, into sound.
  void AttachSound(TAudioInput* input, TVFile* sound);
  // Waits for the start condition (or the stop key, or a minute).
  void WaitForStart();
  // Records until a stop condition or a limit; the limit's message is shown.
  void Record();
  // Writes the grabbed rows of the area from the first to the last that
  // changed since the frame before (nothing when none did); true when it wrote.
  bool WriteChangedRows(std::int32_t time, const TCaptureRows& rows);

  // The pointer shapes met, in order, with their pictures; a record's shape
  // index points here.
  std::vector<std::uint64_t> Shapes;
  std::vector<TCursorShape> ShapePictures;
  // The format the rows are stored in: the screen's own.
  TCapturePixelBits PixelBits = TCapturePixelBits::Bits32;
  int Passes = 0;
  int ImageRecords = 0;
  std::int64_t BytesWritten = 0;

 private:
  int ShapeIndex(std::uint64_t shape);
  std::int32_t ButtonBits();
  void WriteCursor(std::int32_t time, int index, int x, int y, std::int32_t buttons);
  bool StopAsked(int sinceStart);
  void DrainSound(bool keep);

  TRecordingSource& source_;
  TVFile& frames_;
  TDesktopRect area_;
  TRecordingSettings settings_;
  bool pollButtons_ = false;
  TAudioInput* input_ = nullptr;
  TVFile* sound_ = nullptr;
  // The area's rows as last written.
  std::vector<std::uint8_t> previous_;
  std::int32_t lastTime_ = 0;
};
