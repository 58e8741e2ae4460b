#pragma once

// Devices that the main loop serves every tick of a run, even while the
// tick's work is held back: the serial link of executable parts, which
// lives above the engine and registers itself when it is first used.
class TDevicePoller {
 public:
  virtual ~TDevicePoller() = default;
  virtual void Poll() = 0;
  // Whether any device is open: while none is, no tick needs to poll.
  virtual bool HasDevices() const = 0;
};

// The registered poller; none until one registers (none unregisters).
TDevicePoller* DevicePoller();
void SetDevicePoller(TDevicePoller* poller);

// One poll from the main loop: a failure shows "USB通信エラーが発生しました。"
// and resets the main window's input state; the next tick polls again.
void PollDevices();
