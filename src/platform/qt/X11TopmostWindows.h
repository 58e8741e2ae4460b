#pragma once

#include <cstdint>
#include <vector>

#include "platform/Desktop.h"

struct xcb_connection_t;

// The stay-on-top windows of other processes than ownPid on the first
// screen, as the window manager lists its clients: shown (mapped and not
// minimised) and in the above state, each with its title and its frame's
// outer rectangle on the root window. Empty where no window manager keeps
// that list.
std::vector<TTopmostWindow> ListX11TopmostWindows(xcb_connection_t* connection, std::uint32_t ownPid);
