#pragma once

#include <cstdint>
#include <vector>

#include "media/capture/CaptureWindows.h"

struct xcb_connection_t;

// The visible titled top-level windows of the first screen, topmost first,
// with their frames from the window manager's _NET_FRAME_EXTENTS, leaving
// out the windows in skip. Without a window manager the root's mapped
// children are listed.
std::vector<TCaptureWindow> ListX11Windows(xcb_connection_t* connection, const std::vector<std::uint64_t>& skip);

// Asks for the window's outer size (frame included) to become width x
// height and for it to come to the top.
bool ResizeX11Window(xcb_connection_t* connection, const TCaptureWindow& window, int width, int height);

// A compositing manager runs on the first screen (see-through windows work).
bool X11CompositorRuns(xcb_connection_t* connection);
