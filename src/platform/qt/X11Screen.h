#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Desktop.h"

struct xcb_connection_t;
struct xcb_screen_t;

// A reply of the X server, freed with it.
struct TXcbFree {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using TXcbReply = std::unique_ptr<Reply, TXcbFree>;

// The first screen of the server; null when the setup names none.
xcb_screen_t* FirstX11Screen(xcb_connection_t* connection);

// The X server the application shows its windows on; null when it does not
// run on X11 (Wayland, offscreen).
xcb_connection_t* X11Connection();
// Why the screen cannot be read where the application does not run on X11.
std::string NoX11ScreenReason();

// The buttons held now on the first screen, from the server; false when the
// server did not answer.
bool QueryX11Buttons(xcb_connection_t* connection, bool& left, bool& right, bool& middle);

// Copies the first screen's pixels inside rect (screen pixels, not scaled)
// into image, which takes the rect's size; pixels off the screen are opaque
// black. Screens of true colour in 16, 24 or 32 bits a pixel are read.
TScreenGrab GrabX11Screen(xcb_connection_t* connection, const TDesktopRect& rect, TImg& image);
