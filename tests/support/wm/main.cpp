// The test programs whose tests need a desktop as users have it: an X
// server of the size TARMOLA_TEST_SCREEN gives ("1920x1080"; 1280x800 when
// unset) with a window manager (openbox) that frames, places and closes
// windows. CTest runs each such program once for every screen size.
#include <QApplication>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "support/WaitUntil.h"
#include "support/XvfbServer.h"
#include "support/x11/X11Session.h"

extern char** environ;

namespace {

std::string gFailure = "the X server was not started";

// Whether a window manager that follows the desktop conventions runs on
// the display: it names its own window on the root window.
bool ManagerRuns(const std::string& display) {
  xcb_connection_t* x11 = xcb_connect(display.c_str(), nullptr);
  bool runs = false;
  if (x11 && !xcb_connection_has_error(x11)) {
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(x11, xcb_intern_atom(x11, 1, sizeof name - 1, name), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x11)).data;
    if (atom && atom->atom != XCB_ATOM_NONE && screen) {
      xcb_get_property_reply_t* reply = xcb_get_property_reply(
          x11, xcb_get_property(x11, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
      runs = reply && xcb_get_property_value_length(reply) == 4;
      std::free(reply);
    }
    std::free(atom);
  }
  if (x11) xcb_disconnect(x11);
  return runs;
}

class TDesktopSession : public testing::Environment {
 public:
  void SetUp() override {
    const char* size = std::getenv("TARMOLA_TEST_SCREEN");
    int width = 1280, height = 800;
    if (size && std::sscanf(size, "%dx%d", &width, &height) != 2) {
      gFailure = std::string("TARMOLA_TEST_SCREEN is no size: ") + size;
      return;
    }
    server_ = std::make_unique<TXvfbServer>(width, height);
    if (!server_->Running()) {
      gFailure = "Xvfb could not be started (" + server_->Failure() + ")";
      return;
    }
    setenv("DISPLAY", server_->Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    char program[] = "openbox";
    char noSession[] = "--sm-disable";
    char* argv[] = {program, noSession, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&manager_, "openbox", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      manager_ = -1;
      gFailure = std::string("openbox could not be run: ") + std::strerror(spawned);
      return;
    }
    if (!WaitUntil([&] { return ManagerRuns(server_->Display()); })) {
      gFailure = "openbox did not take the display";
      return;
    }
    application_ = std::make_unique<QApplication>(argc_, argv_);
    gFailure.clear();
  }

  void TearDown() override {
    application_.reset();
    if (manager_ > 0) {
      kill(manager_, SIGTERM);
      waitpid(manager_, nullptr, 0);
    }
    server_.reset();
  }

 private:
  int argc_ = 1;
  char name_[16] = "test_wm";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<TXvfbServer> server_;
  pid_t manager_ = -1;
  std::unique_ptr<QApplication> application_;
};

}  // namespace

const std::string& X11SessionFailure() { return gFailure; }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new TDesktopSession);
  return RUN_ALL_TESTS();
}
