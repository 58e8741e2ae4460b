// Every window and panel of the program shows its whole frame inside the
// available area of the screen, on a desktop as users have it: an X server
// of the size this run was given (1280 x 800 or 1920 x 1080) with a window
// manager that frames the windows (support/wm/main.cpp). The program's views
// run in the test; each window is opened as the user opens it (a key to the
// widget that has the focus, the board's commands, buttons on the way), with
// the pointer in a corner of the screen, where a window placed at the
// pointer would run past the edges. The frame checked is the one the X
// server shows.
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "app/SessionTest.h"
#include "app/wm/ProgramWindowsTest.h"
#include "app/StartUp.h"
#include "app/WindowHints.h"
#include "app/qt/LateWindows.h"
#include "app/qt/MainView.h"
#include "app/qt/PopupViews.h"
#include "app/qt/ProgramViews.h"
#include "app/qt/RunLoopTimer.h"
#include "board/TmExeDM.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/WindowFrame.h"
#include "script/CommandCode.h"
#include "script/PrintF.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "support/x11/BoardDriving.h"
#include "support/x11/CloseRequest.h"
#include "support/x11/ShownFrame.h"
#include "ui/editors/FindObjF.h"
#include "ui/editors/HintEditF.h"
#include "ui/panels/PageSelect.h"
#include "ui/panels/qt/PageSelectView.h"

namespace {

std::string Text(const QRect& r) {
  std::ostringstream out;
  out << "(" << r.x() << ", " << r.y() << ") " << r.width() << " x " << r.height();
  return out.str();
}

// Empty once the window is framed by the window manager and the server
// shows the frame where Qt knows it; else what is still missing. The frame
// shown is given back.
std::string Unsettled(const QWidget& window, QRect& shown) {
  const QWindow* handle = window.windowHandle();
  if (!handle || !handle->isExposed()) return "not exposed";
  if (handle->frameMargins().isNull()) return "no frame margins";
  shown = ShownFrame(window);
  if (shown != ExpectedFrameGeometry(window))
    return "shown at " + Text(shown) + ", known at " + Text(ExpectedFrameGeometry(window));
  return {};
}

bool Settled(const QWidget& window) {
  QRect shown;
  return Unsettled(window, shown).empty();
}

// Empty when the frame shown lies inside the available area of the window's
// screen; else what lies outside.
std::string OffScreen(const QWidget& window, const QRect& frame) {
  const QRect area = window.screen() ? window.screen()->availableGeometry() : QRect();
  if (area.contains(frame)) return {};
  const QMargins m = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
  std::ostringstream margins;
  margins << m.left() << ", " << m.top() << ", " << m.right() << ", " << m.bottom();
  return "frame " + Text(frame) + " (window " + Text(window.geometry()) + ", margins " + margins.str() +
         ") outside the available area " + Text(area);
}

std::string OffScreen(const QWidget& window) { return OffScreen(window, ShownFrame(window)); }

// How the user opens a window from the board: a key, or a command posted as
// the board's buttons post it, then the buttons of the windows on the way.
struct TWindowCase {
  const char* Name;
  std::function<void(TMainView&)> Open;
  std::vector<TClick> Through;
  const char* Title;  // the start of the window's title
};

class WindowsFitTheScreen : public ProgramWindowsTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (IsSkipped()) return;
    // A new board: as large as the monitor.
    OpenProgram();
    messages = std::make_unique<TLateMessageWindow>(*PrintF, *MainForRunF);
    pageList = std::make_unique<TPageSelectView>(PageSelectF(), *view);
    partInfo = std::make_unique<TLateHintEditWindow>(HintEditF(), view.get());
    partSearch = std::make_unique<TLateFindObjWindow>(FindObjF(), view.get());
    animEditor = std::make_unique<TLateAnimEditWindow>(view.get());
    // The window shows itself once the board's first picture is made.
    ASSERT_TRUE(ShowBoard([](QWidget& board) { return Settled(board); }));
  }

  void TearDown() override {
    animEditor.reset();
    partSearch.reset();
    partInfo.reset();
    pageList.reset();
    messages.reset();
    CloseProgram();
  }

  // Opens the window as the case says, checks its frame once the window
  // manager has framed it, and closes it as the window manager does.
  // Answers what was off the screen, or why the window could not be checked.
  std::string OpenAndCheck(const TWindowCase& c) {
    // The window manager may still move a frame it has shown (its own
    // placement, or ours answering it): a frame is checked once two looks in
    // a row find it settled in the same place.
    std::string found, unsettled = "never shown";
    QRect lastSeen;
    const TWindowWalk end = WalkToWindow(
        *view, [&] { c.Open(*view); }, c.Through, c.Title,
        [&](QWidget& target) {
          QRect shown;
          unsettled = Unsettled(target, shown);
          const bool still = unsettled.empty() && shown == lastSeen;
          lastSeen = unsettled.empty() ? shown : QRect();
          if (still) found = OffScreen(target, shown);
          return still;
        },
        [](QWidget& target) { SendCloseRequest(static_cast<std::uint32_t>(target.winId())); });
    if (end == TWindowWalk::NoButton) return "a button on the way did not show";
    if (end == TWindowWalk::NoWindow) return "the window did not show framed: " + unsettled;
    if (end == TWindowWalk::LoopHeld) return "the window's loop did not end";
    return found;
  }

  std::unique_ptr<TLateMessageWindow> messages;
  std::unique_ptr<TPageSelectView> pageList;
  std::unique_ptr<TLateHintEditWindow> partInfo;
  std::unique_ptr<TLateFindObjWindow> partSearch;
  std::unique_ptr<TLateAnimEditWindow> animEditor;
};

TEST_F(WindowsFitTheScreen, EveryWindowOpensWithItsFrameInsideTheScreen) {
  const QRect area = view->screen()->availableGeometry();
  SCOPED_TRACE("screen " + Text(view->screen()->geometry()));
  // A new board is as large as the screen: its window starts maximized, so
  // that no part of the board lies under the frame or off the screen. The
  // window manager maximizes it in its own time.
  EXPECT_TRUE(WaitUntil([&] {
    QApplication::processEvents();
    return view->isMaximized() && Settled(*view);
  }));
  EXPECT_EQ(OffScreen(*view), "");

  const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QString text = {}) {
    return [=](TMainView& v) { KeyOnBoard(v, k, modifiers, text); };
  };
  // Ctrl with a letter types the letter's control character.
  const auto ctrl = [key](Qt::Key k) { return key(k, Qt::ControlModifier, QChar(k - Qt::Key_A + 1)); };
  const auto command = [](TCommandCode code) { return [code](TMainView&) { Post(code); }; };
  const auto escape = key(Qt::Key_Escape);
  const std::vector<TWindowCase> windows = {
      {"page list", ctrl(Qt::Key_G), {}, "ページ一覧"},
      {"part information", key(Qt::Key_F2), {}, "部品情報"},
      {"text editor", command(TCommandCode::EditTextPart), {}, " ﾃｷｽﾄ - "},
      {"part search", ctrl(Qt::Key_F), {}, "部品検索"},
      {"animation", ctrl(Qt::Key_U), {}, "ｱﾆﾒｰｼｮﾝ設定"},
      {"messages", [](TMainView&) { PrintF->AddLine(">>a line"); }, {}, "メッセージ"},
      {"command dialog", escape, {}, "ダイアログ"},
      {"print", ctrl(Qt::Key_P), {}, "印刷 - "},
      {"settings", escape, {{"ダイアログ", "設定"}}, "設定"},
      {"save as kind", escape, {{"ダイアログ", "別名保存"}}, "別名保存"},
      {"picture file", escape, {{"ダイアログ", "別名保存"}, {"別名保存", "画像保存"}}, "画像保存 - "},
      {"exit", escape, {{"ダイアログ", "終了"}}, "終了"},
      {"send", escape, {{"ダイアログ", "送受信"}}, "送受信"},
      {"share", escape, {{"ダイアログ", "共有"}}, "ネットワーク接続"},
      {"new and add", escape, {{"ダイアログ", "新規追加"}}, "新規・追加"},
      {"table", escape, {{"ダイアログ", "新規追加"}, {"新規・追加", "表ｸﾞﾗﾌ"}}, "表グラフ作成"},
      {"open", escape, {{"ダイアログ", "開く"}}, "ファイルを開く"},
      {"camera", escape, {{"ダイアログ", "カメラ"}}, "カメラ"},
      {"camera settings", escape, {{"ダイアログ", "カメラ"}, {"カメラ", "カメラの設定"}}, "カメラ設定"},
      {"camera image", escape, {{"ダイアログ", "カメラ"}, {"カメラ", "カメラ画像の取り込み"}}, "カメラ画像の取り込み"},
      {"colour", ctrl(Qt::Key_I), {}, "色 - "},
      {"connector", ctrl(Qt::Key_L), {}, "ｺﾈｸﾀ編集 - "},
      {"teaching page", command(TCommandCode::ShowActionPage), {}, "教材ページ作成"},
      {"size", [](TMainView&) { Post(TCommandCode::ShowSizeDialog, MainForRunF->BoardRoot()); }, {},
       "ｻｲｽﾞ調整・透明削除 - "},
      {"pen panel", command(TCommandCode::OpenToolPanel), {}, "ペン・バケツ"},
      {"new board", command(TCommandCode::ShowEditPanel), {}, "新規 - "},
  };
  // The pointer in each corner of the screen in turn.
  const std::vector<QPoint> corners = {area.bottomRight() - QPoint(2, 2), area.topLeft() + QPoint(2, 2)};
  for (const QPoint& corner : corners) {
    QCursor::setPos(corner);
    ASSERT_TRUE(WaitUntil([&] { return QCursor::pos() == corner; }));
    for (const TWindowCase& c : windows) {
      SCOPED_TRACE(std::string(c.Name) + ", pointer at (" + std::to_string(corner.x()) + ", " +
                   std::to_string(corner.y()) + ")");
      EXPECT_EQ(OpenAndCheck(c), "");
    }
  }
  EXPECT_EQ(OffScreen(*view), "");
}

}  // namespace
