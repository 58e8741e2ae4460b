#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Desktop.h"

// Another program's top-level window as the capture form lists it: its
// outer rectangle with the window manager's frame, and its client area.
struct TCaptureWindow {
  std::uint64_t id = 0;
  std::string title;
  TDesktopRect frame;
  TDesktopRect client;
};

// What screen capture needs of the desktop beyond the screen grab: the
// desktop's extent, the other programs' windows, and keeping the program's
// own windows out of the picture. The program installs the desktop's one at
// start-up; without one there is no desktop and no window.
class TCaptureWindows {
 public:
  virtual ~TCaptureWindows() = default;
  // The whole desktop over every monitor, the primary monitor and its area
  // without the panels and task bars.
  virtual TDesktopRect DesktopBounds() = 0;
  virtual TDesktopRect PrimaryMonitor() = 0;
  virtual TDesktopRect PrimaryWorkArea() = 0;
  // The visible titled windows of other programs, topmost first.
  virtual std::vector<TCaptureWindow> Windows() = 0;
  // Asks for the window's outer size to become width x height and raises it;
  // false when the request could not be made.
  virtual bool ResizeWindow(std::uint64_t id, int width, int height) = 0;
  // Makes every shown window of the program invisible (see-through where a
  // compositor runs, hidden otherwise) until RestoreOwnWindows; the windows
  // opened in between are not touched. Calls nest.
  virtual void HideOwnWindows() = 0;
  virtual void RestoreOwnWindows() = 0;
  // Lets the desktop repaint what the hidden windows uncovered.
  virtual void Settle(int milliseconds) = 0;
};

void SetCaptureWindows(TCaptureWindows* windows);
TCaptureWindows& CaptureWindows();

// Keeps the program's own windows out of sight for its lifetime, and brings
// them back whatever way it ends.
class TOwnWindowsHidden {
 public:
  TOwnWindowsHidden() { CaptureWindows().HideOwnWindows(); }
  ~TOwnWindowsHidden() { CaptureWindows().RestoreOwnWindows(); }
  TOwnWindowsHidden(const TOwnWindowsHidden&) = delete;
  TOwnWindowsHidden& operator=(const TOwnWindowsHidden&) = delete;
};
