// The board's stay-on-top windows on a desktop as users have it: an X server
// with a window manager (support/wm/main.cpp) that stacks them. The window
// shown last stands above the others, so that a message a statement has
// just printed is not hidden under the part information window. The order
// checked is the one the X server keeps.
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "app/SessionTest.h"
#include "app/wm/ProgramWindowsTest.h"
#include "app/StartUp.h"
#include "app/WindowHints.h"
#include "app/qt/LateWindows.h"
#include "app/qt/MainView.h"
#include "app/qt/PopupViews.h"
#include "app/qt/RunLoopTimer.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/X11Screen.h"
#include "script/PrintF.h"
#include "script/run/SimMain.h"
#include "support/WaitUntil.h"
#include "support/x11/BoardDriving.h"
#include "support/x11/CloseRequest.h"
#include "support/x11/ShownFrame.h"
#include "ui/editors/HintEditF.h"

namespace {

// The window's place in the server's stacking order, lowest first: that of
// its frame among the root window's children; -1 when it is not shown.
int StackPlace(const QWidget& window) {
  xcb_connection_t* x11 = X11Connection();
  if (!x11) return -1;
  xcb_window_t top = static_cast<xcb_window_t>(window.winId());
  for (;;) {
    const TXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x11, xcb_query_tree(x11, top), nullptr));
    if (!tree) return -1;
    if (tree->parent != tree->root) {
      top = tree->parent;
      continue;
    }
    const TXcbReply<xcb_query_tree_reply_t> root(
        xcb_query_tree_reply(x11, xcb_query_tree(x11, tree->root), nullptr));
    if (!root) return -1;
    const xcb_window_t* children = xcb_query_tree_children(root.get());
    for (int i = 0; i < xcb_query_tree_children_length(root.get()); ++i)
      if (children[i] == top) return i;
    return -1;
  }
}

bool Exposed(const QWidget* window) {
  return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed() &&
         !window->windowHandle()->frameMargins().isNull();
}

class StayOnTopOrder : public ProgramWindowsTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (IsSkipped()) return;
    OpenProgram();
    messages = std::make_unique<TLateMessageWindow>(*PrintF, *MainForRunF);
    partInfo = std::make_unique<TLateHintEditWindow>(HintEditF(), view.get());
    ASSERT_TRUE(ShowBoard([](QWidget& board) { return Exposed(&board); }));
    ASSERT_TRUE(GiveBoardTheKeyboard());
  }

  void TearDown() override {
    partInfo.reset();
    messages.reset();
    CloseProgram();
  }

  QWidget* Shown(const char* title) { return ShownWindowTitled(title, *view); }

  std::unique_ptr<TLateMessageWindow> messages;
  std::unique_ptr<TLateHintEditWindow> partInfo;
};

TEST_F(StayOnTopOrder, AMessagePrintedWhileThePartInformationWindowHasTheKeyboardShowsAboveIt) {
  KeyOnBoard(*view, Qt::Key_F2);
  ASSERT_TRUE(WaitUntil([&] {
    QApplication::processEvents();
    return Exposed(Shown("部品情報"));
  })) << "the part information window did not show";
  QWidget* info = Shown("部品情報");
  // The teacher works in the part information window: it has the keyboard.
  info->activateWindow();
  ASSERT_TRUE(WaitUntil([&] {
    QApplication::processEvents();
    return QApplication::activeWindow() == info;
  })) << "the part information window never had the keyboard";
  // A statement prints while the board runs, which gives the keyboard back
  // to the window that had it.
  SimMainF->RunInProgress = true;
  PrintF->AddLine(">>a line");
  ASSERT_TRUE(WaitUntil([&] {
    QApplication::processEvents();
    return Exposed(Shown("メッセージ"));
  })) << "the message window did not show";
  QWidget* message = Shown("メッセージ");
  SimMainF->RunInProgress = false;
  // The window manager stacks a window in its own time, and raises the one
  // the keyboard goes back to: the order is judged once the part
  // information window has the keyboard again and two looks in a row agree.
  int lastMessage = -2, lastInfo = -2;
  const bool settled = WaitUntil([&] {
    QApplication::processEvents();
    const int m = StackPlace(*message), i = StackPlace(*info);
    const bool same = m == lastMessage && i == lastInfo;
    lastMessage = m;
    lastInfo = i;
    return same && m >= 0 && i >= 0 && QApplication::activeWindow() == info && m > i;
  });
  EXPECT_TRUE(settled) << "message window at " << lastMessage << ", part information at " << lastInfo
                       << " (lowest first)";
  // Both closed as the window manager closes them, so that the board's
  // forms know them closed for the tests that follow.
  for (QWidget* window : {message, info}) SendCloseRequest(static_cast<std::uint32_t>(window->winId()));
  EXPECT_TRUE(WaitUntil([&] {
    QApplication::processEvents();
    return !Shown("メッセージ") && !Shown("部品情報") && !HintEditF().Visible;
  }));
}

}  // namespace
