#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TObj;

// What the camera still dialog needs of the camera client: the device list,
// a connection for its hidden preview part and the camera's current frame.
// The program's link goes to the instance's camera client; tests give their
// own frames.
class TStillCameraLink {
 public:
  virtual std::vector<std::string> DeviceNames() = 0;
  virtual void Connect(TObj* part) = 0;
  virtual void Disconnect(TObj* part) = 0;
  // The part's camera frame (bottom-up BGR24), false without one.
  virtual bool Frame(const TObj* part, const std::uint8_t*& pixels, int& width, int& height) = 0;

 protected:
  ~TStillCameraLink() = default;
};

// The link over the instance's camera client (none made: no frames).
TStillCameraLink& ClientStillLink();

// Where a taken still goes: the main window offers it for inserting as a
// new part in the middle of its client area. Until a window registers,
// nothing takes it.
class TStillInsertHost {
 public:
  virtual void InsertStill(TObj* part) = 0;

 protected:
  ~TStillInsertHost() = default;
};

void SetStillInsertHost(TStillInsertHost* host);
TStillInsertHost* StillInsertHost();
