/*
 * Reads window-manager data from an X server over xcb. It gets the managed client list from the
 * root window, a window's client and frame rectangles in root coordinates, and its title. Property
 * reads go through TX11PropertyAnswer with decoding helpers. In X11WindowPlace both geometry
 * requests are sent before either reply is awaited.
 */
#include "platform/qt/X11Clients.h"

#include "platform/X11Property.h"
#include "platform/qt/X11WindowProperty.h"

namespace {

// More clients than any desktop keeps; a longer list is cut here.
constexpr std::uint32_t kMaxClients = 65536;
constexpr std::uint32_t kTitleWords = kX11TitleLength;  // four bytes a character at most

}  // namespace

std::vector<std::uint32_t> X11ManagedClients(xcb_connection_t* connection, xcb_window_t root) {
  // The stacking-order list is tried first and the plain list second. A missing atom or an empty
  // list moves on to the next; if both fail the result is empty.
  for (const char* list : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"}) {
    const xcb_atom_t atom = X11Atom(connection, list);
    if (atom == XCB_ATOM_NONE) continue;
    std::vector<std::uint32_t> clients =
        ItemsOf(TX11PropertyAnswer(connection, root, atom, XCB_ATOM_WINDOW, kMaxClients).Value(), XCB_ATOM_WINDOW);
    if (!clients.empty()) return clients;
  }
  return {};
}

std::optional<TX11WindowPlace> X11WindowPlace(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root,
                                              xcb_atom_t extentsAtom) {
  TX11PropertyAnswer extents(connection, window, extentsAtom, XCB_ATOM_CARDINAL, 4);
  const xcb_get_geometry_cookie_t size = xcb_get_geometry(connection, window);
  const xcb_translate_coordinates_cookie_t place = xcb_translate_coordinates(connection, window, root, 0, 0);
  const TXcbReply<xcb_get_geometry_reply_t> geometry = X11Answer(xcb_get_geometry_reply, connection, size);
  const TXcbReply<xcb_translate_coordinates_reply_t> origin =
      X11Answer(xcb_translate_coordinates_reply, connection, place);
  // Failing geometry or coordinates gives no place. Missing frame extents only leave the frame
  // equal to the client.
  if (!geometry || !origin) return std::nullopt;
  TX11WindowPlace where;
  where.client = {origin->dst_x, origin->dst_y, origin->dst_x + geometry->width, origin->dst_y + geometry->height};
  where.frame = where.client;
  // The frame grows by the extents: left 2 and top 24 turn a client at (100, 50) into a frame at
  // (98, 26).
  if (const std::optional<TX11FrameExtents> frame = FrameExtentsOf(extents.Value(), XCB_ATOM_CARDINAL)) {
    where.frame.left -= frame->left;
    where.frame.right += frame->right;
    where.frame.top -= frame->top;
    where.frame.bottom += frame->bottom;
  }
  return where;
}

std::string X11WindowTitle(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t netName, xcb_atom_t utf8) {
  TX11PropertyAnswer wide(connection, window, netName, utf8, kTitleWords);
  TX11PropertyAnswer plain(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, kTitleWords);
  std::string title = TitleOf(wide.Value(), utf8, XCB_ATOM_STRING);
  // The UTF-8 name is preferred. WM_NAME is used only when that gives an empty title.
  return title.empty() ? TitleOf(plain.Value(), utf8, XCB_ATOM_STRING) : title;
}
