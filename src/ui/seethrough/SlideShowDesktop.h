#pragma once

// What the presentation under the transparent board needs of the desktop
// beyond its window list (TCaptureWindows): the programs that show a
// presentation, and bringing a window forward, paging it with keys and the
// wheel, moving and closing it. The program installs the desktop's one at
// start-up; without one nothing opens.

#include <cstdint>
#include <string>
#include <vector>

#include "media/capture/CaptureWindows.h"

class TSlideShowDesktop {
 public:
  virtual ~TSlideShowDesktop() = default;
  // Our own slide show of the file, full screen; false when the slide-show
  // program is not installed or did not start.
  virtual bool StartSlideShow(const std::string& path) = 0;
  // The file opened by the desktop's program for its kind; false when none
  // could be asked.
  virtual bool OpenWithDesktop(const std::string& path) = 0;
  // Our own slide show's program ends, if it still runs.
  virtual void EndSlideShow() = 0;
  // The window comes to the front and takes the keys.
  virtual void Activate(std::uint64_t id) = 0;
  // Page Down pressed and released for the window that has the keys.
  virtual void PressPageDown() = 0;
  // One wheel notch down over the window; the pointer stays where it was.
  virtual void WheelDown(std::uint64_t id) = 0;
  // The window is asked to close.
  virtual void Close(std::uint64_t id) = 0;
  // The window's left edge on the desktop, and moving it there.
  virtual int WindowLeft(std::uint64_t id) = 0;
  virtual void MoveWindowLeft(std::uint64_t id, int left) = 0;
};

void SetSlideShowDesktop(TSlideShowDesktop* desktop);
TSlideShowDesktop& SlideShowDesktop();

// The window a show runs in, scored by its area (a frameless window filling
// the monitor counts twice). With requireTitle: only windows titled as a
// slide show and at least a fortieth of workArea, which is added to their
// score. Without it, for a show opened by the desktop's program (desktopShow)
// windows below a fortieth of workArea are left out and slide-show titles
// get workArea added; otherwise every window counts by its area. The first
// of equal scores wins; 0 when none.
std::uint64_t PickSlideShowWindow(const std::vector<TCaptureWindow>& windows, const TDesktopRect& monitor,
                                  std::int64_t workArea, bool requireTitle, bool desktopShow);
