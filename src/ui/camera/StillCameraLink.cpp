/*
 * Gives the still dialog its camera link by passing each call on to CaptureImageF when that is
 * set, and otherwise giving no frame and doing nothing; it also keeps the one registered insert
 * host.
 */
#include "ui/camera/StillCameraLink.h"

#include "media/camera/CaptureImageF.h"
#include "platform/CameraDevice.h"

namespace {

class TClientStillLink final : public TStillCameraLink {
 public:
  std::vector<std::string> DeviceNames() override { return CameraDeviceNames(); }
  void Connect(TObj* part) override {
    if (CaptureImageF) CaptureImageF->ConnectCamera(part);
  }
  void Disconnect(TObj* part) override {
    if (CaptureImageF) CaptureImageF->DisconnectCamera(part, true);
  }
  bool Frame(const TObj* part, const std::uint8_t*& pixels, int& width, int& height) override {
    return CaptureImageF && CaptureImageF->GetCameraFrame(part, pixels, width, height);
  }
};

TStillInsertHost* InsertHost = nullptr;

}  // namespace

TStillCameraLink& ClientStillLink() {
  // One link, made on the first call and shared by every caller.
  static TClientStillLink link;
  return link;
}

void SetStillInsertHost(TStillInsertHost* host) { InsertHost = host; }
TStillInsertHost* StillInsertHost() { return InsertHost; }
