#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"

// What the window manager says of its clients, read through the checked
// property answers: another program may write anything into its windows'
// properties.

// The window manager's clients, bottom first; empty without a manager.
std::vector<std::uint32_t> X11ManagedClients(xcb_connection_t* connection, xcb_window_t root);

// Where a window stands on the root: its client area and the frame the
// manager gave it around that; none when the window has gone meanwhile.
struct TX11WindowPlace {
  TDesktopRect client;
  TDesktopRect frame;
};
std::optional<TX11WindowPlace> X11WindowPlace(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root,
                                              xcb_atom_t extentsAtom);

// A window's title as UTF-8: its _NET_WM_NAME (netName of type utf8), else
// its WM_NAME; empty when it has neither.
std::string X11WindowTitle(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t netName, xcb_atom_t utf8);
