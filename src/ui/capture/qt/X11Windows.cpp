#include "ui/capture/qt/X11Windows.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <string>

#include "platform/qt/X11Screen.h"

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name) {
  const TXcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A property's 32-bit values; empty when it is missing or of another format.
std::vector<uint32_t> Words(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  constexpr uint32_t kMaxWords = 65536;
  const TXcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, kMaxWords), nullptr));
  if (!reply || reply->format != 32) return {};
  const int length = xcb_get_property_value_length(reply.get());
  if (length <= 0) return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  return std::vector<uint32_t>(values, values + length / 4);
}

std::string Text(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  constexpr uint32_t kMaxWords = 1024;
  const TXcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, kMaxWords), nullptr));
  if (!reply || reply->format != 8) return {};
  const int length = xcb_get_property_value_length(reply.get());
  if (length <= 0) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), static_cast<size_t>(length));
}

// The candidates, bottom first.
std::vector<xcb_window_t> StackedWindows(xcb_connection_t* connection, xcb_window_t root) {
  for (const char* name : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"}) {
    const std::vector<uint32_t> list = Words(connection, root, Atom(connection, name), XCB_ATOM_WINDOW);
    if (!list.empty()) return std::vector<xcb_window_t>(list.begin(), list.end());
  }
  const TXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

}  // namespace

std::vector<TCaptureWindow> ListX11Windows(xcb_connection_t* connection, const std::vector<std::uint64_t>& skip) {
  std::vector<TCaptureWindow> windows;
  xcb_screen_t* screen = connection ? FirstX11Screen(connection) : nullptr;
  if (!screen) return windows;
  const xcb_atom_t netName = Atom(connection, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
  const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
  std::vector<xcb_window_t> stacked = StackedWindows(connection, screen->root);
  std::reverse(stacked.begin(), stacked.end());
  for (xcb_window_t id : stacked) {
    if (std::find(skip.begin(), skip.end(), id) != skip.end()) continue;
    // A window that went away meanwhile answers nothing and is left out.
    const TXcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    std::string title = Text(connection, id, netName, utf8);
    if (title.empty()) title = Text(connection, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    if (title.empty()) continue;
    const TXcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    const TXcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, screen->root, 0, 0), nullptr));
    if (!geometry || !origin) continue;
    TCaptureWindow window;
    window.id = id;
    window.title = title;
    window.client = {origin->dst_x, origin->dst_y, origin->dst_x + geometry->width, origin->dst_y + geometry->height};
    window.frame = window.client;
    const std::vector<uint32_t> frame = Words(connection, id, extents, XCB_ATOM_CARDINAL);
    if (frame.size() == 4) {
      // left, right, top, bottom; a frame wider than the screen is not believed.
      constexpr uint32_t kMaxFrame = 4096;
      if (std::all_of(frame.begin(), frame.end(), [](uint32_t side) { return side <= kMaxFrame; })) {
        window.frame.left -= static_cast<int>(frame[0]);
        window.frame.right += static_cast<int>(frame[1]);
        window.frame.top -= static_cast<int>(frame[2]);
        window.frame.bottom += static_cast<int>(frame[3]);
      }
    }
    windows.push_back(std::move(window));
  }
  return windows;
}

bool ResizeX11Window(xcb_connection_t* connection, const TCaptureWindow& window, int width, int height) {
  xcb_screen_t* screen = connection ? FirstX11Screen(connection) : nullptr;
  const int clientWidth = width - (window.frame.Width() - window.client.Width());
  const int clientHeight = height - (window.frame.Height() - window.client.Height());
  if (!screen || clientWidth <= 0 || clientHeight <= 0) return false;
  const auto id = static_cast<xcb_window_t>(window.id);
  const bool managed = !Words(connection, screen->root, Atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW).empty();
  if (managed) {
    // The window manager places managed windows: ask it.
    constexpr uint32_t kWidthHeight = (1u << 10) | (1u << 11);
    constexpr uint32_t kFromPager = 2u << 12;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = Atom(connection, "_NET_MOVERESIZE_WINDOW");
    message.data.data32[0] = kWidthHeight | kFromPager;
    message.data.data32[3] = static_cast<uint32_t>(clientWidth);
    message.data.data32[4] = static_cast<uint32_t>(clientHeight);
    constexpr uint32_t kToManager = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_send_event(connection, 0, screen->root, kToManager, reinterpret_cast<const char*>(&message));
    xcb_client_message_event_t raise = message;
    raise.type = Atom(connection, "_NET_ACTIVE_WINDOW");
    raise.data.data32[0] = 2;
    raise.data.data32[3] = raise.data.data32[4] = 0;
    xcb_send_event(connection, 0, screen->root, kToManager, reinterpret_cast<const char*>(&raise));
  } else {
    const uint32_t values[] = {static_cast<uint32_t>(clientWidth), static_cast<uint32_t>(clientHeight),
                               XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection, id,
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE, values);
  }
  return xcb_flush(connection) > 0;
}

bool X11CompositorRuns(xcb_connection_t* connection) {
  if (!connection) return false;
  const TXcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, Atom(connection, "_NET_WM_CM_S0")), nullptr));
  return owner && owner->owner != XCB_WINDOW_NONE;
}
