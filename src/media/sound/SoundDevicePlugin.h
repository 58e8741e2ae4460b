#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/AudioDevice.h"

// What the sound-device plug-in (Qt Multimedia) does for the program: the
// machine's own outputs and inputs. Only plain types cross: the plug-in
// links none of the program's code.

// One opened capture: what the device captured since the last call.
class TAudioCapture {
 public:
  virtual ~TAudioCapture() = default;
  virtual void TakeAll(std::vector<std::uint8_t>& bytes) = 0;
};

class TAudioDevices {
 public:
  virtual ~TAudioDevices() = default;
  // The default output in that format; none with noDevice set when the
  // machine has no output, none alone when the device refuses the format.
  virtual std::unique_ptr<TAudioOutput> OpenOutput(const TAudioFormat& format, bool& noDevice) = 0;
  // The default input capturing in that format; none when the machine has
  // none or it would not start.
  virtual std::unique_ptr<TAudioCapture> OpenInput(const TAudioFormat& format) = 0;
};

// The plug-in's entry point: its one set of devices, alive for the process.
using TAudioDevicesEntry = TAudioDevices* (*)();

// Installs the sound device's output and input factories, which open the
// plug-in when the first sound plays or records. Without the plug-in,
// outputs are the silent null output and no input opens, and the user is
// told once what is missing.
void InstallSoundDevicePlugin();
