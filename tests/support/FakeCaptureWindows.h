#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "media/capture/CaptureWindows.h"

// A desktop of the size given with the windows a test lists; it counts how
// deep the program's windows are hidden and records every resize request.
class TFakeCaptureWindows final : public TCaptureWindows {
 public:
  explicit TFakeCaptureWindows(TDesktopRect bounds) : bounds_(bounds) { SetCaptureWindows(this); }
  ~TFakeCaptureWindows() override { SetCaptureWindows(nullptr); }

  std::vector<TCaptureWindow> windows;
  TDesktopRect workArea;
  int hiddenDepth = 0;
  int hideCalls = 0;
  bool resizeAnswer = true;
  std::vector<std::pair<int, int>> resizes;
  // Runs at each settling pause (the screen may change there).
  std::function<void()> onSettle;
  // Runs at a resize request that is answered (the window may change there).
  std::function<void()> onResize;

  TDesktopRect DesktopBounds() override { return bounds_; }
  TDesktopRect PrimaryMonitor() override { return bounds_; }
  TDesktopRect PrimaryWorkArea() override { return workArea; }
  std::vector<TCaptureWindow> Windows() override { return windows; }
  bool ResizeWindow(std::uint64_t, int width, int height) override {
    resizes.push_back({width, height});
    if (resizeAnswer && onResize) onResize();
    return resizeAnswer;
  }
  void HideOwnWindows() override {
    ++hiddenDepth;
    ++hideCalls;
  }
  void RestoreOwnWindows() override { --hiddenDepth; }
  void Settle(int) override {
    if (onSettle) onSettle();
  }

 private:
  TDesktopRect bounds_;
};
