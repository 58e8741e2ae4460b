#pragma once

// The tests that run the program's windows on a real X server: skipped where
// no server could be started, and run with a home of their own so that the
// user's settings are neither read nor written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/qt/ProgramViews.h"
#include "support/TempDir.h"
#include "support/x11/X11Session.h"

class SessionTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!X11SessionFailure().empty()) GTEST_SKIP() << X11SessionFailure();
    setenv("HOME", home.Path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path + "/config").c_str(), 1);
  }

  // The program's windows made as the program makes them, once for the
  // whole run as the program does.
  static void RegisterViewsOnce() {
    static const bool registered = (RegisterProgramViews(), true);
    (void)registered;
  }

  TTempDir home;
};

// Runs xdotool with the arguments, as the user's own pointer and keys.
inline void Xdotool(const std::string& arguments) {
  ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}
