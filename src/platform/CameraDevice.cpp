/*
 * Holds the one installed camera backend and numbers cameras: its devices first, then the
 * synthetic camera at the next number. The desktop plug-in is installed directly or, after
 * LoadDesktopCamerasWhenAsked, by the first list or open.
 */
#include "platform/CameraDevice.h"

#include <algorithm>
#include <cstring>

#include "platform/PluginLibrary.h"
#include "platform/SyntheticCamera.h"

const char kSyntheticCameraName[] = "テストパターン";

namespace {

TCameraBackend* Backend = nullptr;
bool DesktopCamerasWanted = false;

// A missing plug-in leaves the test pattern as the only camera, the same
// in the board as in its servers.
void LoadWantedDesktopCameras() {
  if (!DesktopCamerasWanted) return;
  // Cleared first, so one request tries the plug-in once; an installed backend is kept.
  DesktopCamerasWanted = false;
  if (!Backend) InstallDesktopCameras();
}

}  // namespace

TCameraBackend* InstallCameraBackend(TCameraBackend* backend) {
  TCameraBackend* previous = Backend;
  Backend = backend;
  return previous;
}

std::string InstallDesktopCameras() {
  std::string reason;
  using TEntry = TCameraBackend* (*)();
  if (auto entry = reinterpret_cast<TEntry>(PluginEntry("tarmola-qtcamera", "TarmolaCameraBackend", reason)))
    InstallCameraBackend(entry());
  return reason;
}

void LoadDesktopCamerasWhenAsked() { DesktopCamerasWanted = true; }

std::vector<std::string> CameraDeviceNames() {
  LoadWantedDesktopCameras();
  std::vector<std::string> names;
  if (Backend) names = Backend->DeviceNames();
  names.push_back(kSyntheticCameraName);
  return names;
}

std::unique_ptr<TCameraDevice> OpenCameraDevice(int camera) {
  if (camera < 0) return nullptr;
  LoadWantedDesktopCameras();
  const int real = Backend ? static_cast<int>(Backend->DeviceNames().size()) : 0;
  // Example: with 2 desktop devices, 0 and 1 open them, 2 the synthetic camera, 3 and up none.
  if (camera < real) return Backend->OpenDevice(camera);
  if (camera == real) return std::make_unique<TSyntheticCamera>();
  return nullptr;
}

void DeliverSample(TCameraFrameSink& sink, const std::uint8_t* bgr, std::size_t size) {
  const std::span<std::uint8_t> frame = sink.BeginSample();
  if (frame.empty()) return;
  // A null frame writes nothing, leaving it all black; a longer one is cut to the frame.
  const std::size_t written = bgr ? std::min(size, frame.size()) : 0;
  if (written) std::memcpy(frame.data(), bgr, written);
  sink.EndSample(written);
}
