// Every modal panel of the program ends its loop however it is closed: the
// window manager's close request, its window destroyed from outside
// (`xdotool windowclose`), Escape, or its own button; the board then takes a
// stroke. The program's views run in the test, against an X server the test
// program starts (support/x11/main.cpp) with no window manager: the test
// sends what one would.
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "app/CommandQueue.h"
#include "app/SessionTest.h"
#include "app/StartUp.h"
#include "app/qt/MainView.h"
#include "app/qt/ProgramViews.h"
#include "app/qt/RunLoopTimer.h"
#include "board/TmExeDM.h"
#include "platform/qt/QtDesktop.h"
#include "script/CommandCode.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "support/x11/BoardDriving.h"
#include "support/x11/CloseRequest.h"

namespace {

enum class TWay { CloseRequest, Destroyed, Escape, OwnButton };

const char* WayName(TWay way) {
  switch (way) {
    case TWay::CloseRequest: return "the window manager's close request";
    case TWay::Destroyed: return "its window destroyed";
    case TWay::Escape: return "Escape";
    case TWay::OwnButton: return "its own button";
  }
  return "";
}

// How the user opens a panel from the board: a key on the board, or a
// command posted as the board's buttons post it, then the buttons of the
// windows that open on the way.
struct TPanelCase {
  const char* Name;
  std::function<void(TMainView&)> Open;
  std::vector<TClick> Through;
  const char* Title;   // the start of the panel's window title
  const char* Button;  // its own close or cancel button
};

class ModalPanelClose : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (IsSkipped()) return;
    RegisterViewsOnce();
    desktop = std::make_unique<TQtDesktop>();
    modules = std::make_unique<TGlobalModules>(home.File("tarmola"), "***** 900 640 Pic");
    view = std::make_unique<TMainView>(*MainForRunF);
    desktop->SetMainForm(view.get());
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(WaitUntil([&] {
      QApplication::processEvents();
      return MainForRunF->BoardRoot() && MainForRunF->RunActive() && !MainForRunF->StartUp().StartTimerEnabled();
    }));
    view->setGeometry(0, 0, 900, 640);
    ASSERT_TRUE(WaitUntil([&] {
      QApplication::processEvents();
      return view->mapToGlobal(QPoint(0, 0)) == QPoint(0, 0) && view->width() == 900;
    }));
    TmExeDM->CurrentTool = TmExeDM->LastPenSlot = ToolButtonCode::Pen0;
    runLoop = std::make_unique<TRunLoopTimer>();
  }

  void TearDown() override {
    runLoop.reset();
    if (desktop) desktop->SetMainForm(nullptr);
    view.reset();
    modules.reset();
    desktop.reset();
  }

  // Draws the n-th stroke of the test on a clear part of the board through
  // the X server, as the mouse does; true when the board shows it.
  bool StrokeTaken(int n) {
    const int y = 20 + 14 * (n % 40), from = 20 + 300 * (n / 40), to = from + 240;
    const QRgb before = view->grab().toImage().pixel((from + to) / 2, y);
    std::string moves = "xdotool mousemove " + std::to_string(from) + " " + std::to_string(y) + " mousedown 1";
    for (int x = from + 30; x <= to; x += 30) moves += " mousemove " + std::to_string(x) + " " + std::to_string(y);
    moves += " mouseup 1";
    if (std::system(moves.c_str()) != 0) return false;
    return WaitUntil([&] {
      QApplication::processEvents();
      return view->grab().toImage().pixel((from + to) / 2, y) != before;
    });
  }

  // Closes the panel's window the way given.
  static void Close(QWidget& window, TWay way, const char* caption, std::string& failure) {
    switch (way) {
      case TWay::CloseRequest:
        if (!SendCloseRequest(static_cast<std::uint32_t>(window.winId()))) failure = "no X server";
        return;
      case TWay::Destroyed:
        if (std::system(("xdotool windowclose " + std::to_string(window.winId())).c_str()) != 0)
          failure = "xdotool failed";
        return;
      case TWay::Escape:
        // To the widget that has the focus, as the keyboard does.
        QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, Qt::Key_Escape);
        return;
      case TWay::OwnButton:
        if (QAbstractButton* button = ButtonCaptioned(window, caption))
          QTest::mouseClick(button, Qt::LeftButton);
        else
          failure = "no button captioned " + std::string(caption);
        return;
    }
  }

  // Opens the panel as the case says and closes it the way given; a
  // failure says what did not happen.
  void OpenAndClose(const TPanelCase& panel, TWay way, std::string& failure) {
    const TWindowWalk end = WalkToWindow(
        *view, [&] { panel.Open(*view); }, panel.Through, panel.Title,
        [](QWidget& target) {
          return target.windowHandle() && target.windowHandle()->isExposed() &&
                 QApplication::activeModalWidget() == &target;
        },
        [&](QWidget& target) { Close(target, way, panel.Button, failure); });
    ASSERT_NE(end, TWindowWalk::LoopHeld);
    if (!failure.empty()) return;
    if (end == TWindowWalk::NoButton) failure = "a button on the way did not show";
    if (end == TWindowWalk::NoWindow) failure = "the panel did not show";
    if (end == TWindowWalk::StillOpen) failure = "the panel's loop did not end";
  }

  std::unique_ptr<TQtDesktop> desktop;
  std::unique_ptr<TGlobalModules> modules;
  std::unique_ptr<TMainView> view;
  std::unique_ptr<TRunLoopTimer> runLoop;
};

TEST_F(ModalPanelClose, EveryWayOfClosingEndsThePanelAndTheBoardTakesAStroke) {
  const auto escape = [](TMainView& v) { KeyOnBoard(v, Qt::Key_Escape); };
  // Ctrl with a letter types the letter's control character.
  const auto ctrl = [](Qt::Key key) {
    return [key](TMainView& v) { KeyOnBoard(v, key, Qt::ControlModifier, QChar(key - Qt::Key_A + 1)); };
  };
  const auto command = [](TCommandCode code) { return [code](TMainView&) { Post(code); }; };
  const std::vector<TPanelCase> panels = {
      {"command dialog", escape, {}, "ダイアログ", "ｷｬﾝｾﾙ"},
      {"print", ctrl(Qt::Key_P), {}, "印刷 - ", "閉じる"},
      {"settings", escape, {{"ダイアログ", "設定"}}, "設定", "ｷｬﾝｾﾙ"},
      {"save as kind", escape, {{"ダイアログ", "別名保存"}}, "別名保存", "キャンセル"},
      {"picture file", escape, {{"ダイアログ", "別名保存"}, {"別名保存", "画像保存"}}, "画像保存 - ", "Cancel"},
      {"exit", escape, {{"ダイアログ", "終了"}}, "終了", "キャンセル"},
      {"send", escape, {{"ダイアログ", "送受信"}}, "送受信", "閉じる"},
      {"share", escape, {{"ダイアログ", "共有"}}, "ネットワーク接続", "閉じる"},
      {"new and add", escape, {{"ダイアログ", "新規追加"}}, "新規・追加", "ｷｬﾝｾﾙ"},
      {"open", escape, {{"ダイアログ", "開く"}}, "ファイルを開く", "Cancel"},
      {"camera", escape, {{"ダイアログ", "カメラ"}}, "カメラ", "キャンセル"},
      {"camera settings", escape, {{"ダイアログ", "カメラ"}, {"カメラ", "カメラの設定"}}, "カメラ設定", "キャンセル"},
      {"camera image", escape, {{"ダイアログ", "カメラ"}, {"カメラ", "カメラ画像の取り込み"}}, "カメラ画像の取り込み",
       "キャンセル"},
      {"colour", ctrl(Qt::Key_I), {}, "色 - ", "ｷｬﾝｾﾙ"},
      {"connector", ctrl(Qt::Key_L), {}, "ｺﾈｸﾀ編集 - ", "閉じる"},
      {"action page", command(TCommandCode::ShowActionPage), {}, "教材ページ作成", "キャンセル"},
      {"size", [](TMainView&) { Post(TCommandCode::ShowSizeDialog, MainForRunF->BoardRoot()); }, {},
       "ｻｲｽﾞ調整・透明削除 - ", "キャンセル"},
      {"tool panel", command(TCommandCode::OpenToolPanel), {}, "ペン・バケツ", "閉じる"},
      {"new board", command(TCommandCode::ShowEditPanel), {}, "新規 - ", "キャンセル"},
  };
  int strokes = 0;
  ASSERT_TRUE(StrokeTaken(strokes++)) << "the board takes a stroke before any panel";
  for (const TPanelCase& panel : panels) {
    for (TWay way : {TWay::CloseRequest, TWay::Destroyed, TWay::Escape, TWay::OwnButton}) {
      SCOPED_TRACE(std::string(panel.Name) + ", closed by " + WayName(way));
      std::string failure;
      OpenAndClose(panel, way, failure);
      EXPECT_EQ(failure, "");
      EXPECT_TRUE(StrokeTaken(strokes++)) << "the board took no stroke";
    }
  }
}

}  // namespace
