#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SerialPort.h"
#include "script/run/DevicePoll.h"

class TExeObjData;
class TObj;

// The serial link of executable parts: opens devices for parts, lets parts
// share one device, and from the main loop sends each part's queued bytes
// and hands received bytes to the script through the part's data list.
// Every part with an open request is registered under its sharing key (the
// device path and the explicit key), so two ports never share a descriptor
// and a shared device closes only when the last part using it leaves.
class TUSBCommF final : public TDevicePoller {
 public:
  static constexpr std::size_t kMaxSendBuffer = 65536;
  static constexpr std::size_t kMaxWaitingValues = 65536;
  static constexpr std::size_t kMaxReadPerPoll = 4096;

  TUSBCommF();
  ~TUSBCommF() override;
  TUSBCommF(const TUSBCommF&) = delete;
  TUSBCommF& operator=(const TUSBCommF&) = delete;

  void Open(TObj* part, const std::string& deviceText);
  void Close(TObj* part);
  // Detaches the part whose type data is data (also while it is destroyed).
  void Close(TObj* part, TExeObjData& data);
  // Queues the byte the part's text names (its leading integer's low 8 bits;
  // nothing for a negative number).
  void SendByte(TObj* part);
  void Poll() override;
  bool HasDevices() const override { return !Devices.empty(); }
  // Appends the bytes to the part's data list and lets its script take them.
  void Receive(TObj* part, const std::uint8_t* bytes, std::size_t count);

  struct TEntry {
    std::string Key;
    TObj* Part = nullptr;
  };
  // In registration order.
  std::vector<TEntry> Devices;

 private:
  bool Registered(const TObj* part) const;
  // The registered part that receives what the device sends: the first
  // one holding the handle.
  const TObj* Receiver(int handle) const;
  void PollPart(TObj* part);
};

// The link, created on first use and registered with the main loop; it
// lives until the program ends. USBCommF is none before.
TUSBCommF& UseUSBCommF();
extern TUSBCommF* USBCommF;
