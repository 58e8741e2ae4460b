// The windows offered for capture, read from a real X server without a
// window manager: another client names its windows as old and new programs
// do, and one writes a frame no manager would give. The list shows each
// title as UTF-8, leaves out the untitled and unmapped, and believes no
// frame it cannot read.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qt/X11Screen.h"
#include "support/x11/X11Session.h"
#include "ui/capture/qt/X11Windows.h"

namespace {

// Interns the atom with only_if_exists 0, so the server creates it if no client has yet. A failed
// reply gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* x11, const char* name) {
  const TXcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      x11, xcb_intern_atom(x11, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Another program's connection and its windows, gone with it.
class TOtherClient {
 public:
  // Opens its own connection on the default display, apart from X11Connection() that the list
  // reads. The windows below therefore belong to another client, as a real program's would.
  TOtherClient() : x11_(xcb_connect(nullptr, nullptr)) {}
  ~TOtherClient() { xcb_disconnect(x11_); }
  TOtherClient(const TOtherClient&) = delete;
  TOtherClient& operator=(const TOtherClient&) = delete;

  bool Connected() const { return !xcb_connection_has_error(x11_); }
  // Creates a 200 x 100 borderless child of the first screen's root at (x, y). Without a window
  // manager, that position is also the client origin the list reports. Only a mapped window can be
  // listed.
  xcb_window_t Show(int x, int y, bool mapped) {
    const xcb_screen_t* screen = FirstX11Screen(x11_);
    const xcb_window_t window = xcb_generate_id(x11_);
    xcb_create_window(x11_, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      0, nullptr);
    if (mapped) xcb_map_window(x11_, window);
    return window;
  }
  // Replaces the property with the bytes as 8-bit items of the given type, unconverted, so Latin-1
  // and invalid bytes reach the server as written.
  void Name(xcb_window_t window, const char* property, const char* type, const std::string& bytes) {
    xcb_change_property(x11_, XCB_PROP_MODE_REPLACE, window, Atom(x11_, property), Atom(x11_, type), 8,
                        static_cast<std::uint32_t>(bytes.size()), bytes.data());
  }
  // The item count comes from the vector, so a three-value list stays three values rather than
  // being padded.
  void Frame(xcb_window_t window, const std::vector<std::uint32_t>& sides) {
    xcb_change_property(x11_, XCB_PROP_MODE_REPLACE, window, Atom(x11_, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL,
                        32, static_cast<std::uint32_t>(sides.size()), sides.data());
  }
  // A round trip: the focus reply arrives only after the server has handled every earlier request
  // on this connection. Every window and property then exists before the list is read.
  void Sync() { free(xcb_get_input_focus_reply(x11_, xcb_get_input_focus(x11_), nullptr)); }

 private:
  xcb_connection_t* x11_;
};

// Returns a pointer into windows, or nullptr when the id is absent; absence is how the test sees a
// window left out.
const TCaptureWindow* Listed(const std::vector<TCaptureWindow>& windows, std::uint64_t id) {
  const auto found = std::find_if(windows.begin(), windows.end(), [id](const TCaptureWindow& w) { return w.id == id; });
  return found == windows.end() ? nullptr : &*found;
}

TEST(CaptureWindowList, TitlesAreUtf8AndFramesOnlyAsTheyCanBeRead) {
  if (!X11SessionFailure().empty()) GTEST_SKIP() << X11SessionFailure();
  TOtherClient other;
  ASSERT_TRUE(other.Connected());
  const xcb_window_t latin1 = other.Show(10, 20, true);
  // STRING is Latin-1, so the title check expects these bytes converted to UTF-8.
  other.Name(latin1, "WM_NAME", "STRING", "Caf\xE9 \xBD");
  const xcb_window_t utf8 = other.Show(300, 40, true);
  // Both names are set: the UTF-8 _NET_WM_NAME must win over WM_NAME, and its trailing invalid
  // byte must become U+FFFD.
  other.Name(utf8, "_NET_WM_NAME", "UTF8_STRING", "黒板\xFF");
  other.Name(utf8, "WM_NAME", "STRING", "old name");
  other.Frame(utf8, {4, 4, 24, 4});
  const xcb_window_t wideFrame = other.Show(600, 60, true);
  other.Name(wideFrame, "WM_NAME", "STRING", "wide frame");
  // A side far wider than the window here, and only three values below: neither frame is believed,
  // so each frame equals its client rectangle.
  other.Frame(wideFrame, {4, 100000, 24, 4});
  const xcb_window_t shortFrame = other.Show(600, 300, true);
  other.Name(shortFrame, "WM_NAME", "STRING", "short frame");
  other.Frame(shortFrame, {4, 4, 24});
  const xcb_window_t untitled = other.Show(50, 300, true);
  const xcb_window_t hidden = other.Show(60, 400, false);
  other.Name(hidden, "WM_NAME", "STRING", "hidden");
  other.Sync();

  const std::vector<TCaptureWindow> windows = ListX11Windows(X11Connection(), {});
  const TCaptureWindow* old = Listed(windows, latin1);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->title, "Café ½");
  EXPECT_EQ(old->client.left, 10);
  EXPECT_EQ(old->client.top, 20);
  EXPECT_EQ(old->client.Width(), 200);
  // With no frame extents, the frame is the client rectangle itself.
  EXPECT_EQ(old->frame.left, old->client.left);
  EXPECT_EQ(old->frame.bottom, old->client.bottom);

  const TCaptureWindow* modern = Listed(windows, utf8);
  ASSERT_NE(modern, nullptr);
  EXPECT_EQ(modern->title, "黒板\uFFFD");
  // Extents {4, 4, 24, 4} put the frame 24 above the client top and 4 beyond its right edge.
  EXPECT_EQ(modern->frame.top, modern->client.top - 24);
  EXPECT_EQ(modern->frame.right, modern->client.right + 4);

  for (const xcb_window_t unread : {wideFrame, shortFrame}) {
    const TCaptureWindow* odd = Listed(windows, unread);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->frame.top, odd->client.top);
    EXPECT_EQ(odd->frame.left, odd->client.left);
    EXPECT_EQ(odd->frame.right, odd->client.right);
  }

  // One window has no name and the other was never mapped, so neither is offered.
  EXPECT_EQ(Listed(windows, untitled), nullptr);
  EXPECT_EQ(Listed(windows, hidden), nullptr);
}

}  // namespace
