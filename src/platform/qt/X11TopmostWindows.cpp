#include "platform/qt/X11TopmostWindows.h"

#include <optional>

#include "platform/qt/X11Clients.h"
#include "platform/qt/X11Screen.h"
#include "platform/qt/X11WindowProperty.h"

namespace {

// The states a client is in (a few).
constexpr std::uint32_t kMaxStates = 64;

struct TAtoms {
  xcb_atom_t state, above, hidden, pid, extents, name, utf8;
};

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
  for (const std::uint32_t window : X11ManagedClients(connection, screen->root))
    clients.push_back({window, TX11PropertyAnswer(connection, window, atoms.state, XCB_ATOM_ATOM, kMaxStates),
                       TX11PropertyAnswer(connection, window, atoms.pid, XCB_ATOM_CARDINAL, 1),
                       xcb_get_window_attributes(connection, window)});
  std::vector<TTopmostWindow> topmost;
  for (TClientQuestions& client : clients) {
    if (!Counts(connection, client, atoms, ownPid)) continue;
    if (const std::optional<TX11WindowPlace> place = X11WindowPlace(connection, client.window, screen->root, atoms.extents))
      topmost.push_back({X11WindowTitle(connection, client.window, atoms.name, atoms.utf8), place->frame});
  }
  return topmost;
}
