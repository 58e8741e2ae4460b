#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Video-input devices as the camera server sees them: a list of devices,
// each offering capture formats and delivering frames on a thread of its
// own. The desktop's cameras come from a backend installed at start-up; the
// synthetic camera (a moving test pattern) is always listed after them, so
// that a machine without a camera (and every test) has one.

// One capture format of a device. VideoInfo false: a format the server
// cannot use at all. Sizes from Min to Max can be asked for (equal for a
// fixed size); Bits is the depth of the device's own pixels (16 or 24 are
// what the server converts).
struct TCameraCapability {
  bool VideoInfo = true;
  int MinWidth = 0;
  int MinHeight = 0;
  int MaxWidth = 0;
  int MaxHeight = 0;
  int Bits = 24;
};

// Receives the frames of a running device, on the device's thread. The
// device writes each frame itself into the memory BeginSample gives, where
// the boards read it, so that no copy of the frame is made on its way:
// bottom-up BGR24 rows of exactly width x 3 bytes, the whole frame's size.
// While the last frame is still being published the span is empty, and the
// device drops its frame; a span it was given is always ended.
class TCameraFrameSink {
 public:
  virtual std::span<std::uint8_t> BeginSample() = 0;
  // The frame begun holds its first `written` bytes; the rest is black.
  virtual void EndSample(std::size_t written) = 0;

 protected:
  ~TCameraFrameSink() = default;
};

// Hands over a frame a device made in memory of its own (size may be short
// of a whole frame).
void DeliverSample(TCameraFrameSink& sink, const std::uint8_t* bgr, std::size_t size);

class TCameraDevice {
 public:
  virtual ~TCameraDevice() = default;
  virtual std::vector<TCameraCapability> Capabilities() = 0;
  // Starts delivering width x height frames of that capability about ten
  // times a second; false when the device refuses.
  virtual bool Start(int capability, int width, int height, TCameraFrameSink& sink) = 0;
  // Returns once no further sample will arrive.
  virtual void Stop() = 0;
};

// The desktop's cameras.
class TCameraBackend {
 public:
  virtual ~TCameraBackend() = default;
  virtual std::vector<std::string> DeviceNames() = 0;
  virtual std::unique_ptr<TCameraDevice> OpenDevice(int index) = 0;
};

// Installs the desktop's backend (nullptr: none); answers the previous one.
TCameraBackend* InstallCameraBackend(TCameraBackend* backend);

// Installs the desktop's cameras from their plug-in (Qt Multimedia), opened
// only by a camera server; answers why it could not be opened (empty when it
// was). Without it the synthetic camera is the only one.
std::string InstallDesktopCameras();

// A board instance lists and numbers the desktop's cameras as its camera
// servers do: from this call on, the first list or device asked for opens
// their plug-in (once), so that a board that shows no camera never loads it.
void LoadDesktopCamerasWhenAsked();

// The names of the devices, in camera-number order, the synthetic camera last.
std::vector<std::string> CameraDeviceNames();
// The device of that camera number, or none.
std::unique_ptr<TCameraDevice> OpenCameraDevice(int camera);

// The synthetic camera's name in the list.
extern const char kSyntheticCameraName[];
