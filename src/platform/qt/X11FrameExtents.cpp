#include "platform/qt/X11FrameExtents.h"

#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/qt/X11Screen.h"
#include "platform/qt/X11WindowProperty.h"

namespace {

// Window managers answer within a few milliseconds; one that has not
// answered by then will not, and a window waits no longer to show.
constexpr std::chrono::milliseconds kAnswerDeadline{250};
constexpr std::chrono::milliseconds kPollInterval{2};

// Whether the running window manager lists the atom among those it supports.
bool ManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t atom) {
  const xcb_atom_t supported = X11Atom(connection, "_NET_SUPPORTED");
  if (supported == XCB_ATOM_NONE || atom == XCB_ATOM_NONE) return false;
  return AtomListHolds(TX11PropertyAnswer(connection, root, supported, XCB_ATOM_ATOM, 4096).Value(), XCB_ATOM_ATOM,
                       atom);
}

bool ReadExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                 TX11FrameExtents& extents) {
  const std::optional<TX11FrameExtents> read =
      FrameExtentsOf(TX11PropertyAnswer(connection, window, property, XCB_ATOM_CARDINAL, 4).Value(), XCB_ATOM_CARDINAL);
  if (read) extents = *read;
  return read.has_value();
}

}  // namespace

bool RequestX11FrameExtents(xcb_connection_t* connection, std::uint32_t window, TX11FrameExtents& extents) {
  const xcb_screen_t* screen = connection ? FirstX11Screen(connection) : nullptr;
  if (!screen || window == 0) return false;
  const xcb_atom_t request = X11Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t property = X11Atom(connection, "_NET_FRAME_EXTENTS");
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
