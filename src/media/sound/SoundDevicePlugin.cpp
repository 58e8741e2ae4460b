/*
 * Connects the program's audio output and input factories to a sound-device plug-in that is loaded
 * when a factory is first called. Each factory call asks the plug-in's entry point for its device
 * set. When the plug-in cannot be loaded or reports no output device, outputs fall back to a
 * silent null output, while inputs come back null. An opened capture is wrapped so that each Poll
 * drains what the device captured into the program's ring of buffers.
 */
#include "media/sound/SoundDevicePlugin.h"

#include "media/MediaPlugins.h"

namespace {

TAudioDevices* Devices() {
  // A plug-in that cannot be loaded gives a null entry, and so null devices, which both factories
  // check.
  auto entry = reinterpret_cast<TAudioDevicesEntry>(LoadMediaPlugin(TMediaPlugin::SoundDevice));
  return entry ? entry() : nullptr;
}

// The device's capture fed into the program's ring of buffers.
class TCaptureInput final : public TRingAudioInput {
 public:
  TCaptureInput(const TAudioFormat& format, std::unique_ptr<TAudioCapture> capture)
      : TRingAudioInput(format), capture_(std::move(capture)) {}
  // The byte buffer is reused across polls, so its capacity stays. Only a non-empty take is fed to
  // the ring.
  void Poll() override {
    bytes_.clear();
    capture_->TakeAll(bytes_);
    if (!bytes_.empty()) Ring.Feed(bytes_.data(), bytes_.size());
  }

 private:
  std::unique_ptr<TAudioCapture> capture_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

void InstallSoundDevicePlugin() {
  SetAudioOutputFactory([](const TAudioFormat& format) -> std::unique_ptr<TAudioOutput> {
    TAudioDevices* devices = Devices();
    if (!devices) return std::make_unique<TNullAudioOutput>(format);
    bool noDevice = false;
    std::unique_ptr<TAudioOutput> output = devices->OpenOutput(format, noDevice);
    // A null output without noDevice means the device refused the format. It is handed back as
    // null rather than as the silent output.
    if (!output && noDevice) return std::make_unique<TNullAudioOutput>(format);
    return output;
  });
  SetAudioInputFactory([](const TAudioFormat& format) -> std::unique_ptr<TAudioInput> {
    TAudioDevices* devices = Devices();
    if (!devices) return nullptr;
    std::unique_ptr<TAudioCapture> capture = devices->OpenInput(format);
    if (!capture) return nullptr;
    return std::make_unique<TCaptureInput>(format, std::move(capture));
  });
}
