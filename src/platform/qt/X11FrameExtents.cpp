#include "platform/qt/X11FrameExtents.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/qt/X11Screen.h"

namespace {

// Window managers answer within a few milliseconds; one that has not
// answered by then will not, and a window waits no longer to show.
constexpr std::chrono::milliseconds kAnswerDeadline{250};
constexpr std::chrono::milliseconds kPollInterval{2};

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const TXcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Whether the running window manager lists the atom among those it supports.
bool ManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t atom) {
  const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
  if (supported == XCB_ATOM_NONE || atom == XCB_ATOM_NONE) return false;
  const TXcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
  if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) return false;
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  for (int i = 0; i < count; ++i)
    if (atoms[i] == atom) return true;
  return false;
}

bool ReadExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                 TX11FrameExtents& extents) {
  const TXcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 4), nullptr));
  if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
      xcb_get_property_value_length(reply.get()) != 16)
    return false;
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // A frame wider than any screen is no frame the manager meant.
  for (int i = 0; i < 4; ++i)
    if (values[i] > 4096) return false;
  extents = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
             static_cast<int>(values[3])};
  return true;
}

}  // namespace

bool RequestX11FrameExtents(xcb_connection_t* connection, std::uint32_t window, TX11FrameExtents& extents) {
  const xcb_screen_t* screen = connection ? FirstX11Screen(connection) : nullptr;
  if (!screen || window == 0) return false;
  const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t property = Atom(connection, "_NET_FRAME_EXTENTS");
  if (property == XCB_ATOM_NONE || !ManagerSupports(connection, screen->root, request)) return false;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = request;
  xcb_send_event(connection, 0, screen->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
  // The answer is a property of the window; its notice goes to Qt's own
  // event queue, so the property itself is read until it is there.
  const auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
  do {
    if (ReadExtents(connection, window, property, extents)) return true;
    std::this_thread::sleep_for(kPollInterval);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}
