/*
 * Sends every CaptureWindows() caller to the desktop installed with SetCaptureWindows. While none
 * is installed, or after null is installed, callers get a fallback that reports empty rectangles
 * and no windows, refuses every resize and does nothing to hide or settle.
 */
#include "media/capture/CaptureWindows.h"

namespace {

// No desktop: nothing to list, size or hide.
class TNoCaptureWindows final : public TCaptureWindows {
 public:
  TDesktopRect DesktopBounds() override { return {}; }
  TDesktopRect PrimaryMonitor() override { return {}; }
  TDesktopRect PrimaryWorkArea() override { return {}; }
  std::vector<TCaptureWindow> Windows() override { return {}; }
  bool ResizeWindow(std::uint64_t, int, int) override { return false; }
  void HideOwnWindows() override {}
  void RestoreOwnWindows() override {}
  void Settle(int) override {}
};

TNoCaptureWindows NoWindows;
TCaptureWindows* Installed = nullptr;

}  // namespace

void SetCaptureWindows(TCaptureWindows* windows) { Installed = windows; }

TCaptureWindows& CaptureWindows() { return Installed ? *Installed : NoWindows; }
