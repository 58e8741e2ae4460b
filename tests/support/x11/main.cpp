/*
 * Runs the X11 tests under gtest: a global environment starts a 1280 x 800 Xvfb, points DISPLAY
 * and Qt's xcb platform at it, and only then builds the QApplication so Qt connects to that
 * server. gFailure, read through X11SessionFailure, tells each test whether to skip.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "support/XvfbServer.h"
#include "support/x11/X11Session.h"

namespace {

// Keeps this text if SetUp never runs, so tests reached without a server still skip.
std::string gFailure = "the X server was not started";

// Starts Xvfb and the application on it before the first test, and stops
// both after the last; listing the tests starts nothing.
class TX11Session : public testing::Environment {
 public:
  void SetUp() override {
    server_ = std::make_unique<TXvfbServer>(1280, 800);
    if (!server_->Running()) {
      gFailure = "Xvfb could not be started (" + server_->Failure() + ")";
      return;
    }
    setenv("DISPLAY", server_->Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    application_ = std::make_unique<QApplication>(argc_, argv_);
    gFailure.clear();
  }

  void TearDown() override {
    application_.reset();
    server_.reset();
  }

 private:
  int argc_ = 1;
  char name_[16] = "test_x11";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<TXvfbServer> server_;
  std::unique_ptr<QApplication> application_;
};

}  // namespace

const std::string& X11SessionFailure() { return gFailure; }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new TX11Session);
  return RUN_ALL_TESTS();
}
