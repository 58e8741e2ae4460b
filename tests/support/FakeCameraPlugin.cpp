// A camera plug-in in place of the desktop's: it names two cameras, neither
// of which delivers frames.

#include <memory>
#include <string>
#include <vector>

#include "platform/CameraDevice.h"

namespace {

class TNamedCameras final : public TCameraBackend {
 public:
  std::vector<std::string> DeviceNames() override { return {"書画カメラ", "USB Webcam"}; }
  std::unique_ptr<TCameraDevice> OpenDevice(int) override { return nullptr; }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TCameraBackend* TarmolaCameraBackend() {
  static TNamedCameras cameras;
  return &cameras;
}
