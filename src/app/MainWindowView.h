#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/Rect.h"

class TImg;

// One display monitor: its whole rectangle and the part of it that windows
// may use (without panels and docks), both in screen pixels.
struct TMonitor {
  TRect Bounds;
  TRect WorkArea;
};

// What the main window's handlers ask of the window on the desktop. The Qt
// window implements it; tests give the handlers a window of their own over
// screens they make up.
class TMainWindowView {
 public:
  virtual ~TMainWindowView() = default;

  // The monitors in the order the screen lists them.
  virtual std::vector<TMonitor> Monitors() = 0;
  // The outer rectangle of the window, frame included, in screen pixels.
  virtual TRect Bounds() = 0;
  virtual void SetBounds(const TRect& bounds) = 0;
  // Where the board's client pixel (0, 0) lies on the screen.
  virtual TIntPoint BoardScreenOrigin() = 0;
  virtual int ClientWidth() = 0;
  virtual int ClientHeight() = 0;
  virtual bool Borderless() = 0;
  // Borderless, or a sizeable frame with a caption.
  virtual void SetBorderless(bool on) = 0;
  virtual void SetStayOnTop(bool on) = 0;
  // The whole window's opacity, 0 … 255 (255 opaque).
  virtual void SetOpacity(int alpha) = 0;
  // Brings the window to the top of the windows of its kind.
  virtual void Raise() = 0;
  virtual bool Minimized() = 0;
  virtual void Minimize() = 0;
  virtual bool Maximized() = 0;
  // Shows the window maximized (at once when it is shown, else when it shows).
  virtual void Maximize() = 0;
  // Leaves the maximized (or minimized) state for the normal one.
  virtual void ShowNormal() = 0;
  // The minimize and maximize boxes of a framed window.
  virtual bool HasSizeBoxes() = 0;
  virtual void SetSizeBoxes(bool on) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Closes the window for good.
  virtual void CloseWindow() = 0;
  // Closes the program's other visible windows that take input.
  virtual void CloseOtherWindows() = 0;
  // Where the board shows in the client area: its picture (and its pointer
  // positions) are offset by the area's corner, and the rest of the client
  // area shows the colour (0xAARRGGBB).
  virtual void SetBoardArea(const TRect& area, std::uint32_t colour) = 0;
  // The window shows its picture (TMainForRunF::ScreenImage) anew inside the
  // rectangle (the board's pixels).
  virtual void UpdateRect(const TRect& rect) = 0;
  // The pointer's shape over the window: a screen cursor id of the desktop.
  virtual void SetCursor(int cursor) = 0;
  // The window shows TMainForRunF::SeeThrough's premultiplied picture over
  // the desktop (on), or its opaque picture again. False when the desktop
  // cannot show a see-through window (no compositing manager).
  virtual bool SetSeeThrough(bool on) = 0;
  // Only the picture's pixels above zero take the pointer; the others pass
  // it to what lies below. None: the whole window takes it.
  virtual void SetPointerArea(const TImg* picture) = 0;
  // Whether another window of the program (the page list, the part
  // information window, …) lies over the board's client point.
  virtual bool OwnWindowOver(int x, int y) = 0;
};
