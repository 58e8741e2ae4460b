#include "platform/qt/X11TopmostWindows.h"

#include <optional>

#include "platform/qt/X11Screen.h"
#include "platform/qt/X11WindowProperty.h"

namespace {

// More clients than any desktop keeps; a longer list is cut here.
constexpr std::uint32_t kMaxClients = 65536;
// The states a client is in (a few), and a title's longest UTF-8 form.
constexpr std::uint32_t kMaxStates = 64;
constexpr std::uint32_t kTitleWords = kX11TitleLength;  // four bytes a character at most

struct TAtoms {
  xcb_atom_t state, above, hidden, pid, extents, name, utf8;
};

// The window manager's clients, bottom first.
std::vector<std::uint32_t> ManagedClients(xcb_connection_t* connection, xcb_window_t root) {
  for (const char* list : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"}) {
    const xcb_atom_t atom = X11Atom(connection, list);
    if (atom == XCB_ATOM_NONE) continue;
    std::vector<std::uint32_t> clients =
        ItemsOf(TX11PropertyAnswer(connection, root, atom, XCB_ATOM_WINDOW, kMaxClients).Value(), XCB_ATOM_WINDOW);
    if (!clients.empty()) return clients;
  }
  return {};
}

// What tells whether a client counts, asked for every client at once.
struct TClientQuestions {
  xcb_window_t window;
  TX11PropertyAnswer state;
  TX11PropertyAnswer pid;
  xcb_get_window_attributes_cookie_t attributes;
};

bool Counts(xcb_connection_t* connection, TClientQuestions& client, const TAtoms& atoms, std::uint32_t ownPid) {
  const TXcbReply<xcb_get_window_attributes_reply_t> attributes =
      X11Answer(xcb_get_window_attributes_reply, connection, client.attributes);
  // A client that went away meanwhile answers nothing and is left out.
  if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
  const TX11Property& state = client.state.Value();
  if (!AtomListHolds(state, XCB_ATOM_ATOM, atoms.above) || AtomListHolds(state, XCB_ATOM_ATOM, atoms.hidden))
    return false;
  // Without a process id it is no window of ours: the program's own name it.
  const std::optional<std::uint32_t> pid = CardinalOf(client.pid.Value(), XCB_ATOM_CARDINAL);
  return !pid || *pid != ownPid;
}

// The frame's outer rectangle: the client's area on the root, widened by
// the frame the manager gave it.
std::optional<TDesktopRect> FrameOnRoot(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root,
                                        xcb_atom_t extentsAtom) {
  TX11PropertyAnswer extents(connection, window, extentsAtom, XCB_ATOM_CARDINAL, 4);
  const xcb_get_geometry_cookie_t size = xcb_get_geometry(connection, window);
  const xcb_translate_coordinates_cookie_t place = xcb_translate_coordinates(connection, window, root, 0, 0);
  const TXcbReply<xcb_get_geometry_reply_t> geometry = X11Answer(xcb_get_geometry_reply, connection, size);
  const TXcbReply<xcb_translate_coordinates_reply_t> origin =
      X11Answer(xcb_translate_coordinates_reply, connection, place);
  if (!geometry || !origin) return std::nullopt;
  TDesktopRect rect{origin->dst_x, origin->dst_y, origin->dst_x + geometry->width, origin->dst_y + geometry->height};
  if (const std::optional<TX11FrameExtents> frame = FrameExtentsOf(extents.Value(), XCB_ATOM_CARDINAL)) {
    rect.left -= frame->left;
    rect.right += frame->right;
    rect.top -= frame->top;
    rect.bottom += frame->bottom;
  }
  return rect;
}

std::string TitleOfWindow(xcb_connection_t* connection, xcb_window_t window, const TAtoms& atoms) {
  TX11PropertyAnswer netName(connection, window, atoms.name, atoms.utf8, kTitleWords);
  TX11PropertyAnswer name(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, kTitleWords);
  std::string title = TitleOf(netName.Value(), atoms.utf8, XCB_ATOM_STRING);
  return title.empty() ? TitleOf(name.Value(), atoms.utf8, XCB_ATOM_STRING) : title;
}

}  // namespace

std::vector<TTopmostWindow> ListX11TopmostWindows(xcb_connection_t* connection, std::uint32_t ownPid) {
  const xcb_screen_t* screen = connection ? FirstX11Screen(connection) : nullptr;
  if (!screen) return {};
  const TAtoms atoms{X11Atom(connection, "_NET_WM_STATE"),  X11Atom(connection, "_NET_WM_STATE_ABOVE"),
                     X11Atom(connection, "_NET_WM_STATE_HIDDEN"), X11Atom(connection, "_NET_WM_PID"),
                     X11Atom(connection, "_NET_FRAME_EXTENTS"), X11Atom(connection, "_NET_WM_NAME"),
                     X11Atom(connection, "UTF8_STRING")};
  // No window is in a state the server has never heard of.
  if (atoms.state == XCB_ATOM_NONE || atoms.above == XCB_ATOM_NONE) return {};
  std::vector<TClientQuestions> clients;
  for (const std::uint32_t window : ManagedClients(connection, screen->root))
    clients.push_back({window, TX11PropertyAnswer(connection, window, atoms.state, XCB_ATOM_ATOM, kMaxStates),
                       TX11PropertyAnswer(connection, window, atoms.pid, XCB_ATOM_CARDINAL, 1),
                       xcb_get_window_attributes(connection, window)});
  std::vector<TTopmostWindow> topmost;
  for (TClientQuestions& client : clients) {
    if (!Counts(connection, client, atoms, ownPid)) continue;
    if (const std::optional<TDesktopRect> frame = FrameOnRoot(connection, client.window, screen->root, atoms.extents))
      topmost.push_back({TitleOfWindow(connection, client.window, atoms), *frame});
  }
  return topmost;
}
