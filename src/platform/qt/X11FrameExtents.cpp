#include "platform/qt/X11FrameExtents.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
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

// A property of the window as the server answered, while reply lives.
TX11Property PropertyOf(const xcb_get_property_reply_t* reply) {
  const int length = std::max(0, xcb_get_property_value_length(reply));
  return {reply->type, reply->format,
          {static_cast<const std::uint8_t*>(xcb_get_property_value(reply)), static_cast<std::size_t>(length)}};
}

// Whether the running window manager lists the atom among those it supports.
bool ManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t atom) {
  const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
  if (supported == XCB_ATOM_NONE || atom == XCB_ATOM_NONE) return false;
  const TXcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
  return reply && AtomListHolds(PropertyOf(reply.get()), XCB_ATOM_ATOM, atom);
}

bool ReadExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                 TX11FrameExtents& extents) {
  const TXcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 4), nullptr));
  const std::optional<TX11FrameExtents> read = reply ? FrameExtentsOf(PropertyOf(reply.get()), XCB_ATOM_CARDINAL)
                                                     : std::nullopt;
  if (read) extents = *read;
  return read.has_value();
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
