#include "platform/CameraDevice.h"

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
  if (camera < real) return Backend->OpenDevice(camera);
  if (camera == real) return std::make_unique<TSyntheticCamera>();
  return nullptr;
}
