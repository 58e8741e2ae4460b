// When a chain of dialogs opened from the board closes, the keyboard goes
// back to the board: a teacher types on without clicking it first. The
// program's views run on an X server with a window manager (support/wm/
// main.cpp), which decides which window has the input focus; the dialogs
// are opened as the user opens them (Escape to the widget that has the
// focus, then the buttons on the way) and the last one is closed by its own
// button or as the window manager closes it. The three dialogs of the chain
// close within moments of each other, which leaves the focus nowhere only
// now and then: the chain is walked several times.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "app/SessionTest.h"
#include "app/wm/ProgramWindowsTest.h"
#include "app/StartUp.h"
#include "app/WindowHints.h"
#include "app/qt/MainView.h"
#include "app/qt/PopupViews.h"
#include "app/qt/RunLoopTimer.h"
#include "platform/qt/QtDesktop.h"
#include "support/WaitUntil.h"
#include "support/x11/BoardDriving.h"
#include "support/x11/CloseRequest.h"

namespace {

class KeyboardBackToBoard : public ProgramWindowsTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (IsSkipped()) return;
    OpenProgram();
    // The board is shown, and has the keyboard, as the program starts.
    ASSERT_TRUE(ShowBoard([](QWidget& board) { return board.windowHandle() && board.windowHandle()->isExposed(); }));
    ASSERT_TRUE(GiveBoardTheKeyboard()) << "the board never had the keyboard";
  }

  void TearDown() override { CloseProgram(); }
};

// How the last dialog of the chain, the table maker, is closed.
struct TClosing {
  const char* Name;
  std::function<void(QWidget&)> Close;
};

TEST_F(KeyboardBackToBoard, AfterTheCommandDialogNewAndTableDialogsClose) {
  const TClosing closings[] = {
      {"a table is made",
       [](QWidget& dialog) {
         if (QAbstractButton* button = ButtonCaptioned(dialog, "表 [0]")) QTest::mouseClick(button, Qt::LeftButton);
       }},
      {"closed by the window manager",
       [](QWidget& dialog) { SendCloseRequest(static_cast<std::uint32_t>(dialog.winId())); }},
  };
  constexpr int kRounds = 6;
  for (const TClosing& closing : closings) {
    for (int round = 1; round <= kRounds; ++round) {
      SCOPED_TRACE(std::string(closing.Name) + ", round " + std::to_string(round));
      const TWindowWalk end = WalkToWindow(
          *view, [&] { KeyOnBoard(*view, Qt::Key_Escape); },
          {{"ダイアログ", "新規追加"}, {"新規・追加", "表ｸﾞﾗﾌ"}}, "表グラフ作成",
          [](QWidget& dialog) { return dialog.windowHandle() && dialog.windowHandle()->isExposed(); },
          closing.Close);
      ASSERT_EQ(end, TWindowWalk::Done);
      ASSERT_TRUE(WaitUntil([&] {
        QApplication::processEvents();
        return QApplication::activeWindow() == view.get();
      })) << "the board's window was left inactive; the keyboard is at "
          << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                           : std::string("no window of the program"));
    }
  }
}

}  // namespace
