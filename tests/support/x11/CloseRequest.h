#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstring>

#include "platform/qt/X11Screen.h"

// What a window manager sends a window when its title bar's close button is
// pressed (WM_DELETE_WINDOW), through the test's own connection; false when
// the application does not run on X11.
inline bool SendCloseRequest(std::uint32_t window) {
  xcb_connection_t* x11 = X11Connection();
  if (!x11) return false;
  const auto atom = [x11](const char* name) {
    const TXcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        x11, xcb_intern_atom(x11, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  };
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom("WM_PROTOCOLS");
  message.data.data32[0] = atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(x11, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(x11);
  return true;
}
