// The main window destroyed from outside (`xdotool windowclose`): the board
// ends by the same path as a close request, against an Xvfb the test program
// starts (support/x11/main.cpp).
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "app/SessionTest.h"
#include "app/qt/MainView.h"
#include "app/BoardEnding.h"
#include "app/CommandQueue.h"
#include "platform/qt/QtDesktop.h"
#include "script/run/SimMain.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace {

class ClosedWindow : public SessionTest {
 protected:
  // Lets the application handle events until done says so or the wait ends.
  template <typename Done>
  static bool ProcessUntil(Done done) {
    return WaitUntil([&] {
      QApplication::processEvents();
      return done();
    });
  }
};

TEST_F(ClosedWindow, AWindowDestroyedFromOutsideClosesLikeTheCloseBox) {
  TQtDesktop desktop;
  TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
  TMainView view(*MainForRunF);
  desktop.SetMainForm(&view);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  for (int tick = 0; tick < 3; ++tick) view.StartTick();
  TMainForRunF& form = *MainForRunF;
  ASSERT_NE(form.BoardRoot(), nullptr);

  const std::string command = "xdotool windowclose " + std::to_string(view.winId());
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // The close request of an editable board: the exit command is queued.
  ASSERT_TRUE(ProcessUntil([&] { return !form.Commands().Queued().empty(); }));
  EXPECT_EQ(form.Commands().Queued().front().Code, TCommandCode::ExitByAutoSaveMode);
  // Nothing changed: the board ends without a question, and the end of its
  // run closes the window for good.
  form.ProcessPending();
  EXPECT_TRUE(form.Closing());
  SimMainF->SimMainLoopTimerTimer();
  EXPECT_EQ(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.Ending().CloseAction(), 2);
  EXPECT_TRUE(ProcessUntil([&] { return !view.isVisible(); }));
  desktop.SetMainForm(nullptr);
}

}  // namespace
