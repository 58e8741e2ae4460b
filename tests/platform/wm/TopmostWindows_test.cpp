// Other programs' stay-on-top windows, on a desktop as users have it: an X
// server with a window manager (support/wm/main.cpp). Another process shows
// its windows there as programs do, asking the manager to keep one above
// the others; the desktop lists only that one, with the frame the server
// shows, and a message box opened with the pointer over it opens beside it.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/X11Screen.h"
#include "support/WaitUntil.h"
#include "support/x11/ShownFrame.h"
#include "support/x11/X11Session.h"

namespace {

// A window the other process shows: its title, where it asks to stand,
// whether it asks to be kept above, whether it names the test's process as
// its own, and whether it is minimised.
struct TOtherWindow {
  const char* title;
  QRect place;
  bool above;
  bool namesTestProcess;
  bool minimised;
};

const TOtherWindow kWindows[] = {
    {"above", {300, 200, 320, 240}, true, false, false},
    {"normal", {700, 150, 200, 150}, false, false, false},
    {"above, minimised", {700, 400, 200, 150}, true, false, true},
    {"above, of the test's process", {100, 500, 200, 150}, true, true, false},
};

xcb_atom_t Atom(xcb_connection_t* x11, const char* name) {
  const TXcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      x11, xcb_intern_atom(x11, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// What a program asks of the window manager for one of its shown windows:
// a change of its state (EWMH), or to be minimised (ICCCM).
void AskManager(xcb_connection_t* x11, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                std::uint32_t first, std::uint32_t second) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  message.data.data32[0] = first;
  message.data.data32[1] = second;
  message.data.data32[3] = 1;  // asked by a normal program
  xcb_send_event(x11, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
}

// The other process: it shows the windows with a connection of its own,
// writes their ids to report, and keeps them until hold is closed.
[[noreturn]] void ShowOtherWindows(int report, int hold, pid_t testProcess) {
  xcb_connection_t* x11 = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x11)) _exit(1);
  const xcb_screen_t* screen = FirstX11Screen(x11);
  const xcb_atom_t pid = Atom(x11, "_NET_WM_PID"), state = Atom(x11, "_NET_WM_STATE"),
                   above = Atom(x11, "_NET_WM_STATE_ABOVE"), changeState = Atom(x11, "WM_CHANGE_STATE");
  std::vector<std::uint32_t> ids;
  for (const TOtherWindow& shown : kWindows) {
    const xcb_window_t window = xcb_generate_id(x11);
    const std::uint32_t background = screen->white_pixel;
    xcb_create_window(x11, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(shown.place.x()),
                      static_cast<std::int16_t>(shown.place.y()), static_cast<std::uint16_t>(shown.place.width()),
                      static_cast<std::uint16_t>(shown.place.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, &background);
    xcb_change_property(x11, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(std::strlen(shown.title)), shown.title);
    const std::uint32_t owner = static_cast<std::uint32_t>(shown.namesTestProcess ? testProcess : getpid());
    xcb_change_property(x11, XCB_PROP_MODE_REPLACE, window, pid, XCB_ATOM_CARDINAL, 32, 1, &owner);
    // The place is the user's wish (USPosition, USSize), which the manager keeps.
    std::uint32_t hints[18] = {1 | 2, 0, 0, 0, 0};
    xcb_change_property(x11, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        18, hints);
    xcb_map_window(x11, window);
    if (shown.above) AskManager(x11, screen->root, window, state, 1 /* add */, above);
    if (shown.minimised) AskManager(x11, screen->root, window, changeState, 3 /* IconicState */, 0);
    ids.push_back(window);
  }
  xcb_flush(x11);
  const ssize_t written = write(report, ids.data(), ids.size() * sizeof ids[0]);
  char byte;
  while (written > 0 && read(hold, &byte, 1) > 0) {
  }
  _exit(0);
}

// Whether the window manager has put the window in the state.
bool InState(std::uint32_t window, const char* state) {
  xcb_connection_t* x11 = X11Connection();
  const xcb_atom_t wanted = Atom(x11, state);
  const TXcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      x11, xcb_get_property(x11, 0, window, Atom(x11, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr));
  if (!reply || reply->format != 32) return false;
  const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::find(states, states + count, wanted) != states + count;
}

QRect RectOf(const TDesktopRect& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

std::string Text(const QRect& r) {
  return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " + std::to_string(r.width()) + " x " +
         std::to_string(r.height());
}

std::optional<TTopmostWindow> Listed(const std::vector<TTopmostWindow>& listed, const char* title) {
  for (const TTopmostWindow& window : listed)
    if (window.title == title) return window;
  return std::nullopt;
}

class TopmostWindows : public testing::Test {
 protected:
  void SetUp() override {
    if (!X11SessionFailure().empty()) GTEST_SKIP() << X11SessionFailure();
    desktop = std::make_unique<TQtDesktop>();
    int report[2], hold[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(hold), 0);
    const pid_t testProcess = getpid();
    other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
      close(report[0]);
      close(hold[1]);
      ShowOtherWindows(report[1], hold[0], testProcess);
    }
    close(report[1]);
    close(hold[0]);
    holdOther = hold[1];
    ids.resize(std::size(kWindows));
    const ssize_t wanted = static_cast<ssize_t>(ids.size() * sizeof ids[0]);
    const ssize_t got = read(report[0], ids.data(), static_cast<std::size_t>(wanted));
    close(report[0]);
    ASSERT_EQ(got, wanted) << "the other process showed no windows";
    // Framed, and in the states asked for, before anything is looked at.
    ASSERT_TRUE(WaitUntil([&] {
      for (std::size_t i = 0; i < ids.size(); ++i)
        if (ShownFrame(ids[i]).isEmpty() || (kWindows[i].above && !InState(ids[i], "_NET_WM_STATE_ABOVE")) ||
            (kWindows[i].minimised && !InState(ids[i], "_NET_WM_STATE_HIDDEN")))
          return false;
      return true;
    })) << "the window manager did not take the other process's windows";
  }

  // The other process ends, and the next test starts without its windows.
  void TearDown() override {
    if (holdOther >= 0) close(holdOther);
    if (other > 0) waitpid(other, nullptr, 0);
    EXPECT_TRUE(WaitUntil([&] {
      for (const std::uint32_t id : ids)
        if (!ShownFrame(id).isEmpty()) return false;
      return true;
    }));
    desktop.reset();
  }

  std::unique_ptr<TQtDesktop> desktop;
  pid_t other = -1;
  int holdOther = -1;
  std::vector<std::uint32_t> ids;
};

TEST_F(TopmostWindows, OnlyAnotherProgramsShownWindowKeptAboveIsListedWithItsFrame) {
  const std::vector<TTopmostWindow> listed = desktop->TopmostWindows();
  for (std::size_t i = 0; i < std::size(kWindows); ++i) {
    const TOtherWindow& shown = kWindows[i];
    SCOPED_TRACE(shown.title);
    const std::optional<TTopmostWindow> window = Listed(listed, shown.title);
    const bool wanted = shown.above && !shown.minimised && !shown.namesTestProcess;
    ASSERT_EQ(window.has_value(), wanted);
    if (!wanted) continue;
    const QRect frame = ShownFrame(ids[i]);
    EXPECT_EQ(Text(RectOf(window->rect)), Text(frame));
    // The frame the manager put around the window, title bar and all.
    EXPECT_GE(frame.width(), shown.place.width());
    EXPECT_GT(frame.height(), shown.place.height());
  }
}

TEST_F(TopmostWindows, AMessageBoxOpenedOverThatWindowOpensBesideIt) {
  const QRect above = ShownFrame(ids[0]);
  QCursor::setPos(above.center());
  ASSERT_TRUE(WaitUntil([&] {
    QApplication::processEvents();
    return QCursor::pos() == above.center();
  }));
  QRect box;
  bool closed = false;
  const auto deadline = std::chrono::steady_clock::now() + kWaitDeadline;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A box that never settles is put away, so that the test ends.
    if (shown && !closed && std::chrono::steady_clock::now() > deadline) shown->reject();
    if (!shown || !shown->windowHandle() || !shown->windowHandle()->isExposed() || closed) return;
    const QRect frame = ShownFrame(*shown);
    if (frame != shown->frameGeometry()) return;
    box = frame;
    closed = true;
    // Escape to the widget that has the focus, as the keyboard sends it.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : shown;
    QTest::keyClick(focus, Qt::Key_Escape);
  });
  watch.start(5);
  ShowInfoMessage("ほかのプログラムの窓をよけて開きます。");
  watch.stop();
  ASSERT_TRUE(closed) << "the message box did not show";
  EXPECT_FALSE(box.intersects(above)) << "box " << Text(box) << " over " << Text(above);
  // Still as near the pointer as the free area allows: beside the window.
  const QRect around = above.adjusted(-box.width() - 16, -box.height() - 16, box.width() + 16, box.height() + 16);
  EXPECT_TRUE(around.contains(box)) << "box " << Text(box) << " far from " << Text(above);
}

}  // namespace
