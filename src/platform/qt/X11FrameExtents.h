#pragma once

#include <cstdint>

#include "platform/X11Property.h"

struct xcb_connection_t;

// Asks the window manager for the frame it will give the window, not yet
// mapped, and waits a moment for its answer; false when the manager does not
// offer that estimate or did not answer in time.
bool RequestX11FrameExtents(xcb_connection_t* connection, std::uint32_t window, TX11FrameExtents& extents);
