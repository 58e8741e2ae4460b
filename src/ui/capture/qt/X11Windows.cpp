/*
 * Provides the X11 side of choosing a capture window: listing the windows, resizing one to a
 * chosen outer size, and telling whether a compositor runs. The listing walks the stack from the
 * top down. It drops windows in skip, those not viewable, those without a title, and those whose
 * place cannot be read. Resizing goes through the window manager when one manages clients;
 * otherwise it configures the window directly.
 */
#include "ui/capture/qt/X11Windows.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/qt/X11Clients.h"
#include "platform/qt/X11Screen.h"
#include "platform/qt/X11WindowProperty.h"

namespace {

// The candidates, bottom first: the manager's clients, or without a manager
// the root's children.
std::vector<xcb_window_t> StackedWindows(xcb_connection_t* connection, xcb_window_t root) {
  // The manager's client list is preferred when it is non-empty; the root's children are the
  // fallback.
  const std::vector<std::uint32_t> clients = X11ManagedClients(connection, root);
  if (!clients.empty()) return std::vector<xcb_window_t>(clients.begin(), clients.end());
  const TXcbReply<xcb_query_tree_reply_t> tree = X11Answer(xcb_query_tree_reply, connection, xcb_query_tree(connection, root));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

}  // namespace

std::vector<TCaptureWindow> ListX11Windows(xcb_connection_t* connection, const std::vector<std::uint64_t>& skip) {
  std::vector<TCaptureWindow> windows;
  xcb_screen_t* screen = connection ? FirstX11Screen(connection) : nullptr;
  if (!screen) return windows;
  const xcb_atom_t netName = X11Atom(connection, "_NET_WM_NAME");
  const xcb_atom_t utf8 = X11Atom(connection, "UTF8_STRING");
  const xcb_atom_t extents = X11Atom(connection, "_NET_FRAME_EXTENTS");
  std::vector<xcb_window_t> stacked = StackedWindows(connection, screen->root);
  // Reversed so the list comes out topmost first.
  std::reverse(stacked.begin(), stacked.end());
  for (xcb_window_t id : stacked) {
    // Skip holds 64-bit ids, so each window id is widened for the comparison.
    if (std::find(skip.begin(), skip.end(), id) != skip.end()) continue;
    // A window that went away meanwhile answers nothing and is left out.
    const TXcbReply<xcb_get_window_attributes_reply_t> attributes =
        X11Answer(xcb_get_window_attributes_reply, connection, xcb_get_window_attributes(connection, id));
    // Only viewable windows count: an unmapped window, or a mapped one under an unmapped parent,
    // is skipped.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    std::string title = X11WindowTitle(connection, id, netName, utf8);
    // Untitled windows are left out.
    if (title.empty()) continue;
    const std::optional<TX11WindowPlace> place = X11WindowPlace(connection, id, screen->root, extents);
    if (!place) continue;
    TCaptureWindow window;
    window.id = id;
    window.title = std::move(title);
    window.client = place->client;
    window.frame = place->frame;
    windows.push_back(std::move(window));
  }
  return windows;
}

bool ResizeX11Window(xcb_connection_t* connection, const TCaptureWindow& window, int width, int height) {
  xcb_screen_t* screen = connection ? FirstX11Screen(connection) : nullptr;
  // The requested size includes the frame, but both the manager message and configure take the
  // client size, so the decoration is subtracted. For example, a frame of 810x630 around a client
  // of 800x600, asked for 640x480, gives 630x450.
  const int clientWidth = width - (window.frame.Width() - window.client.Width());
  const int clientHeight = height - (window.frame.Height() - window.client.Height());
  // A size that leaves no client area, as when the request is smaller than the decoration, fails
  // without sending anything.
  if (!screen || clientWidth <= 0 || clientHeight <= 0) return false;
  const auto id = static_cast<xcb_window_t>(window.id);
  // A non-empty client list is what counts as a running manager here.
  const bool managed = !X11ManagedClients(connection, screen->root).empty();
  if (managed) {
    // The window manager places managed windows: ask it.
    constexpr uint32_t kWidthHeight = (1u << 10) | (1u << 11);
    // In the EWMH message layout, bits 10 and 11 say width and height are given, and bits 12 and
    // 13 name the source, 2 for a pager. X, y and gravity are left unset.
    constexpr uint32_t kFromPager = 2u << 12;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = X11Atom(connection, "_NET_MOVERESIZE_WINDOW");
    message.data.data32[0] = kWidthHeight | kFromPager;
    message.data.data32[3] = static_cast<uint32_t>(clientWidth);
    message.data.data32[4] = static_cast<uint32_t>(clientHeight);
    constexpr uint32_t kToManager = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Sent to the root with the substructure masks, so that the manager, which selects redirect on
    // the root, receives it.
    xcb_send_event(connection, 0, screen->root, kToManager, reinterpret_cast<const char*>(&message));
    xcb_client_message_event_t raise = message;
    raise.type = X11Atom(connection, "_NET_ACTIVE_WINDOW");
    // The same window is asked to be activated, with 2 again naming a pager as the source; the
    // size fields are cleared.
    raise.data.data32[0] = 2;
    raise.data.data32[3] = raise.data.data32[4] = 0;
    xcb_send_event(connection, 0, screen->root, kToManager, reinterpret_cast<const char*>(&raise));
  } else {
    // The values follow the order of their mask bits (width, height, stack mode), as the protocol
    // reads them.
    const uint32_t values[] = {static_cast<uint32_t>(clientWidth), static_cast<uint32_t>(clientHeight),
                               XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection, id,
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE, values);
  }
  // True means only that the requests were flushed to the server, not that the window took the
  // size.
  return xcb_flush(connection) > 0;
}

bool X11CompositorRuns(xcb_connection_t* connection) {
  if (!connection) return false;
  // A compositing manager announces itself on screen 0 by owning this selection.
  const xcb_atom_t selection = X11Atom(connection, "_NET_WM_CM_S0");
  if (selection == XCB_ATOM_NONE) return false;
  const TXcbReply<xcb_get_selection_owner_reply_t> owner =
      X11Answer(xcb_get_selection_owner_reply, connection, xcb_get_selection_owner(connection, selection));
  return owner && owner->owner != XCB_WINDOW_NONE;
}
