// The desktop services that ask the X server, against an Xvfb the test
// program starts (support/x11/main.cpp).
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Img.h"
#include "platform/qt/QtDesktop.h"
#include "support/WaitUntil.h"
#include "support/x11/X11Session.h"

namespace {

class X11Desktop : public testing::Test {
 protected:
  void SetUp() override {
    if (!X11SessionFailure().empty()) GTEST_SKIP() << X11SessionFailure();
    desktop = std::make_unique<TQtDesktop>();
  }

  // Runs xdotool on the test's server and lets the application see the result.
  static void XDoTool(const std::string& arguments) {
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << "xdotool " << arguments;
    QApplication::processEvents();
  }

  // A frameless window of one colour at a place on the screen, shown.
  static std::unique_ptr<QWidget> Window(const QRect& place, const QColor& colour) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setGeometry(place);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }

  // Grabs rect until the window shown in it has reached the screen (the
  // server shows it once the application has painted it) or the wait ends.
  TScreenGrab GrabWhenShown(const TDesktopRect& rect, TImg& grabbed, int x, int y) {
    TScreenGrab grab;
    WaitUntil([&] {
      QApplication::processEvents();
      grab = desktop->GrabScreen(rect, grabbed);
      return grab.ok && x < grabbed.Width && y < grabbed.Height &&
             grabbed.Pixels[y * grabbed.Width + x] == 0xFFFF0000u;
    });
    return grab;
  }

  std::unique_ptr<TQtDesktop> desktop;
};

// Notes when a window has been handed a mouse button's release.
class TReleaseSeen final : public QObject {
 public:
  explicit TReleaseSeen(QWidget& window) { window.installEventFilter(this); }
  bool Seen = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) Seen = true;
    return QObject::eventFilter(watched, event);
  }
};

TEST_F(X11Desktop, ButtonHeldOnTheServerReadsDown) {
  XDoTool("mousemove 5 5");
  desktop->MouseButtons();
  XDoTool("mousedown 1");
  const TMouseButtons held = desktop->MouseButtons();
  XDoTool("mouseup 1");
  EXPECT_EQ(held.left, (TMouseButtonState{true, true}));
  EXPECT_EQ(held.right, TMouseButtonState{});
  EXPECT_EQ(held.middle, TMouseButtonState{});
  EXPECT_EQ(desktop->MouseButtons(), TMouseButtons{});
}

TEST_F(X11Desktop, ClickOnOwnWindowIsPressedSinceOnceAfterTheRelease) {
  const auto window = Window({100, 100, 200, 150}, Qt::white);
  const TReleaseSeen release(*window);
  XDoTool("mousemove 150 150");
  desktop->MouseButtons();
  XDoTool("mousedown 1");
  XDoTool("mouseup 1");
  // The press reached the application's window between the readings.
  ASSERT_TRUE(WaitUntil([&] {
    QApplication::processEvents();
    return release.Seen;
  }));
  EXPECT_EQ(desktop->MouseButtons().left, (TMouseButtonState{false, true}));
  EXPECT_EQ(desktop->MouseButtons().left, TMouseButtonState{});
}

TEST_F(X11Desktop, GrabOverARedWindowIsRed) {
  const auto window = Window({100, 100, 200, 150}, Qt::red);
  TImg grabbed(1, 1);
  const TScreenGrab grab = GrabWhenShown({120, 110, 280, 240}, grabbed, 0, 0);
  ASSERT_TRUE(grab.ok) << grab.failure;
  ASSERT_EQ(grabbed.Width, 160);
  ASSERT_EQ(grabbed.Height, 130);
  const int64_t count = int64_t{grabbed.Width} * grabbed.Height;
  EXPECT_EQ(std::count(grabbed.Pixels, grabbed.Pixels + count, 0xFFFF0000u), count);
}

TEST_F(X11Desktop, GrabPastTheScreenEdgeIsBlackThere) {
  const auto window = Window({1180, 700, 100, 100}, Qt::red);
  TImg grabbed(1, 1);
  ASSERT_TRUE(GrabWhenShown({1270, 790, 1290, 810}, grabbed, 9, 9).ok);
  ASSERT_EQ(grabbed.Width, 20);
  const auto at = [&grabbed](int x, int y) { return grabbed.Pixels[y * grabbed.Width + x]; };
  EXPECT_EQ(at(9, 9), 0xFFFF0000u);
  EXPECT_EQ(at(10, 9), 0xFF000000u);
  EXPECT_EQ(at(9, 10), 0xFF000000u);
}

}  // namespace
