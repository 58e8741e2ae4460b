/*
 * Implements TSlideShowDesktop for an X11 desktop through xcb and QProcess. Our own show runs as a
 * child process held in show_. Other files go to xdg-open, but only after xdg-mime says a default
 * program exists for the file's MIME type. Windows are activated and closed with EWMH client
 * messages sent to the root window, paged with XTest key and button events, and moved with a
 * configure request. Each X call first takes X11Connection() and does nothing when that is null.
 * InstallSlideShowDesktop keeps one instance in a function-local static; each call replaces it and
 * installs the new one.
 */
#include "ui/seethrough/qt/X11SlideShow.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QMimeDatabase>
#include <QMimeType>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <utility>

#include "media/capture/CaptureWindows.h"
#include "platform/qt/X11Screen.h"
#include "ui/seethrough/SlideShowDesktop.h"

namespace {

// The X keysym of Page Down and the wheel's downward button.
constexpr xcb_keysym_t kPageDownKeysym = 0xFF56;
constexpr std::uint8_t kWheelDownButton = 5;
// Our slide show gets this long to end by itself before it is stopped.
constexpr int kEndWaitMs = 2000;
// The desktop's list of programs gets this long to answer.
constexpr int kQueryWaitMs = 5000;

// Whether the desktop names a program for the file's kind. The opener itself
// only says it started, also where nothing will show the file; a desktop
// that cannot be asked is left to its opener.
bool DesktopHasProgramFor(const std::string& path) {
  const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  // Without xdg-mime, the check gives way and the opener is tried anyway.
  if (query.isEmpty()) return true;
  const QMimeType kind = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
  QProcess process;
  process.start(query, {QStringLiteral("query"), QStringLiteral("default"), kind.name()});
  // A query that hangs is killed and reaped, and the file is still handed to the opener.
  if (!process.waitForFinished(kQueryWaitMs)) {
    process.kill();
    process.waitForFinished(kEndWaitMs);
    return true;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return true;
  // xdg-mime prints the default program for the type; empty output means there is none, and the
  // file is not opened.
  return !process.readAllStandardOutput().trimmed().isEmpty();
}

// only_if_exists is 0, so the atom is created when the server lacks it; a failed reply yields
// XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const TXcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name),
      nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// An EWMH request about the window, sent to the root as a window manager
// expects it.
void SendRootMessage(xcb_connection_t* connection, xcb_window_t window, const char* type, std::uint32_t data0) {
  xcb_screen_t* screen = FirstX11Screen(connection);
  if (!screen) return;
  xcb_client_message_event_t event{};
  // Format 32 with data32[0] as the request's argument and data32[1] as the timestamp. The
  // substructure masks on the root let a window manager that redirects it receive the event.
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom(connection, type);
  event.data.data32[0] = data0;
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, screen->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection);
}

// The keycode of a keysym in the server's keyboard map; 0 when none.
xcb_keycode_t Keycode(xcb_connection_t* connection, xcb_keysym_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const xcb_keycode_t first = setup->min_keycode, last = setup->max_keycode;
  const TXcbReply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, first, static_cast<std::uint8_t>(last - first + 1)), nullptr));
  if (!map || map->keysyms_per_keycode == 0) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  const int count = xcb_get_keyboard_mapping_keysyms_length(map.get());
  for (int i = 0; i < count; ++i)
    if (syms[i] == keysym) return static_cast<xcb_keycode_t>(first + i / map->keysyms_per_keycode);
  return 0;
}

void FakeInput(xcb_connection_t* connection, std::uint8_t press, std::uint8_t release, std::uint8_t detail) {
  // Press and release use the same detail and the current time, and the flush sends both at once,
  // so nothing is left held down.
  xcb_test_fake_input(connection, press, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(connection, release, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(connection);
}

void MovePointer(xcb_connection_t* connection, xcb_window_t root, int x, int y) {
  // A motion event with the root window moves the pointer to absolute root coordinates.
  xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 0);
  xcb_flush(connection);
}

class TX11SlideShow final : public TSlideShowDesktop {
 public:
  explicit TX11SlideShow(std::string program) : program_(std::move(program)) {}

  bool StartSlideShow(const std::string& path) override {
    // Any earlier show is ended first, so show_ never holds two children.
    EndSlideShow();
    const QString found = QStandardPaths::findExecutable(QString::fromStdString(program_));
    if (found.isEmpty()) return false;
    auto process = std::make_unique<QProcess>();
    process->setProgram(found);
    process->setArguments({QStringLiteral("--show"), QString::fromStdString(path)});
    process->start();
    // A process that fails to start is destroyed on return, and show_ stays empty.
    if (!process->waitForStarted()) return false;
    show_ = std::move(process);
    return true;
  }

  bool OpenWithDesktop(const std::string& path) override {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Checks run in order: the opener must exist, then a program for the type. The started process
    // is detached, so EndSlideShow never stops it.
    return !opener.isEmpty() && DesktopHasProgramFor(path) &&
           QProcess::startDetached(opener, {QString::fromStdString(path)});
  }

  void EndSlideShow() override {
    if (!show_) return;
    if (show_->state() != QProcess::NotRunning) {
      // terminate asks the child to quit; after kEndWaitMs without an exit it is killed, and the
      // second wait reaps it before show_ is released.
      show_->terminate();
      if (!show_->waitForFinished(kEndWaitMs)) show_->kill();
      show_->waitForFinished(kEndWaitMs);
    }
    show_.reset();
  }

  void Activate(std::uint64_t id) override {
    if (xcb_connection_t* c = X11Connection()) {
      // Source 2: a request of the user's own program (a pager).
      SendRootMessage(c, static_cast<xcb_window_t>(id), "_NET_ACTIVE_WINDOW", 2);
      // The input focus is also set directly, so a following PressPageDown reaches this window.
      xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, static_cast<xcb_window_t>(id), XCB_CURRENT_TIME);
      xcb_flush(c);
    }
  }

  void PressPageDown() override {
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    // With no keycode for Page Down in the keymap, no key is sent.
    if (const xcb_keycode_t key = Keycode(c, kPageDownKeysym)) FakeInput(c, XCB_KEY_PRESS, XCB_KEY_RELEASE, key);
  }

  void WheelDown(std::uint64_t id) override {
    xcb_connection_t* c = X11Connection();
    xcb_screen_t* screen = c ? FirstX11Screen(c) : nullptr;
    if (!screen) return;
    const auto window = static_cast<xcb_window_t>(id);
    const TXcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    // Geometry gives the size, and translating the window's (0,0) to the root gives its origin on
    // the screen.
    const TXcbReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, screen->root, 0, 0), nullptr));
    if (!geometry || !origin) return;
    // The pointer is read before it is moved, so it can be put back after the notch.
    const TXcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr));
    // The notch goes where the pointer is: over the window's middle.
    MovePointer(c, screen->root, origin->dst_x + geometry->width / 2, origin->dst_y + geometry->height / 2);
    FakeInput(c, XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE, kWheelDownButton);
    // If the pointer query failed, the pointer stays over the window's middle.
    if (pointer) MovePointer(c, screen->root, pointer->root_x, pointer->root_y);
  }

  void Close(std::uint64_t id) override {
    if (xcb_connection_t* c = X11Connection()) SendRootMessage(c, static_cast<xcb_window_t>(id), "_NET_CLOSE_WINDOW", 0);
  }

  int WindowLeft(std::uint64_t id) override {
    // Reads the cached capture window list rather than asking the server; an unknown id gives 0.
    for (const TCaptureWindow& window : CaptureWindows().Windows())
      if (window.id == id) return window.frame.left;
    return 0;
  }

  void MoveWindowLeft(std::uint64_t id, int left) override {
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    // A negative left is passed as its two's-complement bits in the value list.
    const auto x = static_cast<std::uint32_t>(left);
    xcb_configure_window(c, static_cast<xcb_window_t>(id), XCB_CONFIG_WINDOW_X, &x);
    xcb_flush(c);
  }

 private:
  std::string program_;
  // The running show started by StartSlideShow; it is empty before a start and after EndSlideShow.
  std::unique_ptr<QProcess> show_;
};

}  // namespace

void InstallSlideShowDesktop(const std::string& slideShowProgram) {
  // The static outlives every call, so the pointer handed to SetSlideShowDesktop stays valid until
  // the next install.
  static std::unique_ptr<TX11SlideShow> desktop;
  desktop = std::make_unique<TX11SlideShow>(slideShowProgram);
  SetSlideShowDesktop(desktop.get());
}
