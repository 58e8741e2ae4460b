// Our own slide show under the board on a real X server: the stand-in
// slide-show program is started, its window is found among the server's,
// brought forward and paged by Page Down and a wheel notch through XTest,
// and ended with the board.
#include <QApplication>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/qt/X11Screen.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "support/x11/X11Session.h"
#include "ui/capture/qt/X11Windows.h"
#include "ui/seethrough/SlideShowDesktop.h"
#include "ui/seethrough/qt/X11SlideShow.h"

namespace {

// The pages the stand-in counted; -1 before the first.
int PagesTurned(const std::string& counts) {
  std::ifstream in(counts);
  int pages = -1;
  in >> pages;
  return pages;
}

std::uint64_t FocusedWindow() {
  xcb_connection_t* connection = X11Connection();
  const TXcbReply<xcb_get_input_focus_reply_t> focus(
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  return focus ? focus->focus : 0;
}

std::uint64_t ShowWindow() {
  xcb_connection_t* connection = X11Connection();
  const TDesktopRect screen{0, 0, 1280, 800};
  return PickSlideShowWindow(ListX11Windows(connection, {}), screen, std::int64_t{1280} * 800, true, false);
}

TEST(SlideShowWindow, OurShowIsFoundPagedByKeyAndWheelAndEnded) {
  if (!X11SessionFailure().empty()) GTEST_SKIP() << X11SessionFailure();
  TTempDir folder;
  const std::string lesson = folder.File("lesson.pptx");
  std::ofstream(lesson) << "slides";
  InstallSlideShowDesktop(SLIDE_SHOW_PROGRAM);
  TSlideShowDesktop& shows = SlideShowDesktop();
  ASSERT_TRUE(shows.StartSlideShow(lesson));
  std::uint64_t window = 0;
  ASSERT_TRUE(WaitUntil([&] {
    QApplication::processEvents();
    window = ShowWindow();
    return window != 0;
  }));
  // The keys go where the server has put the focus.
  ASSERT_TRUE(WaitUntil([&] {
    shows.Activate(window);
    QApplication::processEvents();
    return FocusedWindow() == window;
  }));
  const std::string counts = lesson + ".count";
  shows.PressPageDown();
  EXPECT_TRUE(WaitUntil([&] { return PagesTurned(counts) == 1; }));
  shows.WheelDown(window);
  EXPECT_TRUE(WaitUntil([&] { return PagesTurned(counts) == 2; }));

  shows.EndSlideShow();
  EXPECT_TRUE(WaitUntil([] {
    QApplication::processEvents();
    return ShowWindow() == 0;
  }));
  SetSlideShowDesktop(nullptr);
}

}  // namespace
