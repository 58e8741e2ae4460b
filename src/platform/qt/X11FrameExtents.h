#pragma once

#include <cstdint>

struct xcb_connection_t;

// The borders a window manager puts around a window: left, right, top
// (title bar included) and bottom, in screen pixels.
struct TX11FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// Asks the window manager for the frame it will give the window, not yet
// mapped, and waits a moment for its answer; false when the manager does not
// offer that estimate or did not answer in time.
bool RequestX11FrameExtents(xcb_connection_t* connection, std::uint32_t window, TX11FrameExtents& extents);
