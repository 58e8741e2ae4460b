/*
 * Keeps one registered poller in a file-level pointer. PollDevices does nothing without one, and a
 * std::exception from Poll shows a message and resets the input state.
 */
#include "script/run/DevicePoll.h"

#include <exception>

#include "core/Messages.h"
#include "script/RunLoopHost.h"

namespace {
TDevicePoller* RegisteredPoller = nullptr;
}

TDevicePoller* DevicePoller() { return RegisteredPoller; }

void SetDevicePoller(TDevicePoller* poller) { RegisteredPoller = poller; }

void PollDevices() {
  if (!RegisteredPoller) return;
  try {
    RegisteredPoller->Poll();
  } catch (const std::exception&) {
    ShowErrorMessage("USB通信エラーが発生しました。");
    RunLoopWork().ResetInputState();
  }
}
