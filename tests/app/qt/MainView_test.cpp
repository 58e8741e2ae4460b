#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QLineEdit>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegion>
#include <QImage>
#include <QWindow>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "app/qt/LateWindows.h"
#include "app/qt/MainView.h"
#include "app/qt/MessageWindowView.h"
#include "app/CommandQueue.h"
#include "app/PointerRouting.h"
#include "app/SeeThroughWindow.h"
#include "app/StartUp.h"
#include "app/WindowPicture.h"
#include "app/qt/MainWindowTest.h"
#include "board/TmExeDM.h"
#include "core/BusyGuard.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "script/CommandCode.h"
#include "script/PrintF.h"
#include "script/run/SimMain.h"
#include "platform/ClockSource.h"
#include "platform/Shell.h"
#include "platform/qt/QtDesktop.h"
#include "ui/editors/qt/FindObjView.h"
#include "ui/editors/qt/HintEditView.h"
#include "ui/panels/PageSelect.h"
#include "support/RecordingDesktop.h"
#include "support/RecordingShell.h"
#include "support/ScopedEnv.h"
#include "ui/panels/qt/AnimEditView.h"
#include "ui/panels/qt/PageSelectView.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "support/qt/FocusKeys.h"

namespace {

class MainView : public MainWindowTest {};

// The regions of the paints a widget received.
class TPaintRecorder : public QObject {
 public:
  explicit TPaintRecorder(QWidget& widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) Regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
  bool Covered(const QPoint& p) const {
    for (const QRegion& r : Regions)
      if (r.contains(p)) return true;
    return false;
  }
  std::vector<QRegion> Regions;
};

void Mouse(QWidget& view, QEvent::Type type, QPoint at) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(view.mapToGlobal(at)), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &event);
}

}  // namespace

TEST_F(MainView, StartsTheBoardAndShowsTheEngineImage) {
  TQtDesktop desktop;
  TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
  TMainView view(*MainForRunF);
  TMainForRunF& form = Started(desktop, view);
  EXPECT_EQ(view.windowTitle().toStdString(), "ﾌｧｲﾙ名なし (0/1) ");
  // An editable board of 300 x 200 is enlarged to 640 x 426, then to 721 x 480.
  EXPECT_EQ(view.width(), 721);
  EXPECT_EQ(view.height(), 480);
  ASSERT_EQ(TmExeDM->FrontImage->Width, view.width());

  // The board image's pixels reach the window as they are once the engine
  // has painted them, and not before.
  form.ProcessPending();
  TImg& image = *TmExeDM->FrontImage;
  for (int i = 0; i < image.Width * image.Height; ++i) image.Pixels[i] = 0xFF2040C0u;
  image.Pixels[5 * image.Width + 7] = 0xFFFF0000u;
  EXPECT_NE(view.grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(0, 0), 0xFF2040C0u);
  TmExeDM->PaintBoard({0, 0, 100, 100});
  const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(shot.pixel(0, 0), 0xFF2040C0u);
  EXPECT_EQ(shot.pixel(7, 5), 0xFFFF0000u);

  // A resize scales the board to the new client area (inside the screen,
  // where the program keeps its windows).
  view.resize(750, 500);
  EXPECT_EQ(form.Viewport().ClientW, 750);
  EXPECT_EQ(TmExeDM->FrontImage->Width, 750);
  EXPECT_DOUBLE_EQ(form.Viewport().BoardScaleX, 2.5);
  desktop.SetMainForm(nullptr);
}

TEST_F(MainView, AWindowNotYetShownShowsOnceTheBoardsFirstPictureIsMade) {
  TQtDesktop desktop;
  TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
  TMainView view(*MainForRunF);
  desktop.SetMainForm(&view);
  TPaintRecorder paints(view);
  view.StartTick();
  EXPECT_FALSE(view.isVisible());
  view.StartTick();
  view.StartTick();
  ASSERT_TRUE(view.isVisible());
  // The picture is there before the window's first paint, at the window's size.
  ASSERT_NE(MainForRunF->Picture().ScreenImage(), nullptr);
  EXPECT_EQ(MainForRunF->Picture().ScreenImage()->Width, view.width());
  EXPECT_EQ(MainForRunF->Picture().ScreenImage()->Height, view.height());
  EXPECT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return !paints.Regions.empty();
  }));
  const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const TImg& picture = *MainForRunF->Picture().ScreenImage();
  EXPECT_EQ(shot.pixel(view.width() / 2, view.height() / 2),
            picture.Pixels[std::int64_t{view.height() / 2} * picture.Width + view.width() / 2]);
  desktop.SetMainForm(nullptr);
}

TEST_F(MainView, AWindowOfAnotherShapeShowsTheBoardInItsMiddleAndTakesInputThere) {
  TQtDesktop desktop;
  TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
  TMainView view(*MainForRunF);
  TMainForRunF& form = Started(desktop, view);

  // Higher than the board's shape allows: the board is 600 x 400 with 90
  // pixels of backdrop above and below.
  view.resize(600, 580);
  ASSERT_EQ(form.Viewport().ClientW, 600);
  ASSERT_EQ(form.Viewport().ClientH, 400);
  EXPECT_DOUBLE_EQ(form.Viewport().BoardScaleX, form.Viewport().BoardScaleY);
  form.ProcessPending();
  TImg& image = *TmExeDM->FrontImage;
  for (int i = 0; i < image.Width * image.Height; ++i) image.Pixels[i] = 0xFF2040C0u;
  image.Pixels[5 * image.Width + 7] = 0xFFFF0000u;
  TmExeDM->PaintBoard({0, 0, 100, 100});
  const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(shot.pixel(7, 5), 0xFFFFFFFFu);
  EXPECT_EQ(shot.pixel(7, 95), 0xFFFF0000u);
  EXPECT_EQ(shot.pixel(50, 100), 0xFF2040C0u);
  EXPECT_EQ(shot.pixel(50, 560), 0xFFFFFFFFu);

  // A click in the window reaches the board where the board shows it.
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 290));
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 290));
  EXPECT_EQ(form.Pointer().ReleasePoint().x, 300);
  EXPECT_EQ(form.Pointer().ReleasePoint().y, 200);

  // Over the transparent board, a click does not take the focus.
  form.SeeThrough().SetTransparentBoard(true);
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QCoreApplication::sendEvent(&view, &enter);
  ASSERT_NE(view.windowHandle(), nullptr);
  EXPECT_TRUE(view.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
  form.SeeThrough().SetTransparentBoard(false);
  QCoreApplication::sendEvent(&view, &enter);
  EXPECT_FALSE(view.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
  desktop.SetMainForm(nullptr);
}

TEST_F(MainView, AStrokeReachesTheWindowWithinItsEventAndAnIdleBoardPaintsNothing) {
  TQtDesktop desktop;
  TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
  TMainView view(*MainForRunF);
  TMainForRunF& form = Started(desktop, view);
  TmExeDM->CurrentTool = TmExeDM->LastPenSlot = ToolButtonCode::Pen0;
  // The window's first paints after it was shown and placed are done, with
  // the passes of the run loop that the test runs itself.
  TPaintRecorder paints(view);
  // Settled is a pass, and 50 ms of the window's events after it, that
  // paint nothing.
  const auto settle = [&] {
    return WaitUntil([&] {
      paints.Regions.clear();
      view.CheckTick();
      form.ProcessPending();
      QTest::qWait(50);
      return paints.Regions.empty();
    });
  };
  ASSERT_TRUE(settle());

  // No tick runs between the events and the paints: the window shows the
  // ink as the events' handling ends, and only around it.
  Mouse(view, QEvent::MouseButtonPress, {200, 240});
  QCoreApplication::processEvents();
  for (int x = 210; x <= 300; x += 10) {
    SCOPED_TRACE(x);
    paints.Regions.clear();
    Mouse(view, QEvent::MouseMove, {x, 240});
    QCoreApplication::processEvents();
    EXPECT_TRUE(paints.Covered({x, 240}));
    EXPECT_FALSE(paints.Covered({x, 60})) << "a segment repaints its own area";
  }
  Mouse(view, QEvent::MouseButtonRelease, {300, 240});
  const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_NE(shot.pixel(250, 240), shot.pixel(250, 100)) << "the stroke is on the board";

  // Nothing changes: the periodic checks and the passes repaint nothing.
  ASSERT_TRUE(settle());
  for (int i = 0; i < 5; ++i) {
    view.CheckTick();
    form.ProcessPending();
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(paints.Regions.empty());
  desktop.SetMainForm(nullptr);
}

// A timer that came due while the pen moved runs once the move's paint is
// shown, not inside the move.
TEST_F(MainView, APensMoveIsShownBeforeATimerThatCameDue) {
  TQtDesktop desktop;
  TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
  TMainView view(*MainForRunF);
  TMainForRunF& form = Started(desktop, view);
  form.ProcessPending();
  TmExeDM->CurrentTool = TmExeDM->LastPenSlot = ToolButtonCode::Pen0;
  TPaintRecorder paints(view);
  TFakeClock clock;
  Mouse(view, QEvent::MouseButtonPress, {200, 240});
  QCoreApplication::processEvents();
  for (int x = 210; x <= 250; x += 10) {
    SCOPED_TRACE(x);
    // Long enough since the last pump for a busy loop to pump again.
    clock.Advance(50);
    bool ran = false;
    QTimer::singleShot(0, &view, [&] { ran = true; });
    paints.Regions.clear();
    Mouse(view, QEvent::MouseMove, {x, 240});
    EXPECT_TRUE(paints.Covered({x, 240}));
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
  }
  Mouse(view, QEvent::MouseButtonRelease, {250, 240});
  desktop.SetMainForm(nullptr);
}

namespace {

// The program's desktop, counting the event-loop passes asked for, and
// those that came while the board was being painted: inside the engine's
// paint or the window's repaint pass (which holds the run loop).
class TPumpsInPaint : public TQtDesktop {
 public:
  void ProcessEvents() override {
    ++Pumps;
    if (TmExeDM && (TmExeDM->PaintNesting != 0 || BusyGuard().Depth() > 0)) ++InPaint;
    TQtDesktop::ProcessEvents();
  }
  int Pumps = 0;
  int InPaint = 0;
};

// Paints of a window that came while the engine painted.
class TPaintsInPaint : public QObject {
 public:
  explicit TPaintsInPaint(QWidget& widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && TmExeDM && TmExeDM->PaintNesting != 0) ++Count;
    return false;
  }
  int Count = 0;
};

// A clock that moves on 4 ms at every reading, so that every busy loop of
// a handler is long enough to pump; the system clock comes back after.
class TRunningClock {
 public:
  TRunningClock() {
    SetClockSource([this] { return now_ += 4; });
  }
  ~TRunningClock() { SetClockSource(nullptr); }
  TRunningClock(const TRunningClock&) = delete;
  TRunningClock& operator=(const TRunningClock&) = delete;

 private:
  int now_ = 36000000;
};

}  // namespace

// A stroke's paint only paints: however long it takes, no pass of the event
// loop runs inside it, where input, a timer or the window's own paint would
// find the picture half made.
TEST_F(MainView, AStrokesPaintRunsNoEventLoopHoweverLongItTakes) {
  TPumpsInPaint desktop;
  TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
  TMainView view(*MainForRunF);
  TMainForRunF& form = Started(desktop, view);
  form.ProcessPending();
  TmExeDM->CurrentTool = TmExeDM->LastPenSlot = ToolButtonCode::Pen0;
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  TPaintsInPaint paints(view);
  TRunningClock clock;

  Mouse(view, QEvent::MouseButtonPress, {200, 240});
  for (int x = 210; x <= 300; x += 10) Mouse(view, QEvent::MouseMove, {x, 240});
  Mouse(view, QEvent::MouseButtonRelease, {300, 240});
  const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_NE(shot.pixel(250, 240), shot.pixel(250, 100)) << "the stroke is on the board";
  EXPECT_EQ(desktop.InPaint, 0);
  EXPECT_EQ(paints.Count, 0);

  // Outside a paint the same busy loop pumps: the window is the active one.
  const int pumps = desktop.Pumps;
  PumpDuringBusyLoop();
  EXPECT_EQ(desktop.Pumps, pumps + 1);
  desktop.SetMainForm(nullptr);
}

// An idle board nobody came to leaves the memory a first stroke writes
// unused. The user's pointer arriving starts the warming in the loop's idle
// moments: a hover at once, a press once its button is up (the stroke's own
// events come first).
TEST_F(MainView, IdleMomentsWarmTheStrokesMemoryOnceThePointerArrives) {
  for (const bool press : {false, true}) {
    SCOPED_TRACE(press ? "press" : "hover");
    TQtDesktop desktop;
    TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
    TMainView view(*MainForRunF);
    TMainForRunF& form = Started(desktop, view);
    TmExeDM->CurrentTool = TmExeDM->LastPenSlot = ToolButtonCode::Pen0;
    // Loop passes that wait for events, as the idle loop does (the check
    // timer wakes them).
    const auto idle = [] {
      for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    idle();
    EXPECT_FALSE(form.Picture().DrawingMemoryToWarm());
    EXPECT_TRUE(TmExeDM->DrawingMemoryCold());
    const QPoint at(200, 240);
    if (press) {
      Mouse(view, QEvent::MouseButtonPress, at);
      EXPECT_FALSE(form.Picture().DrawingMemoryToWarm());
      EXPECT_FALSE(form.Picture().WarmDrawingMemory());
      idle();
      EXPECT_TRUE(TmExeDM->DrawingMemoryCold());
      Mouse(view, QEvent::MouseButtonRelease, at);
    } else {
      QMouseEvent hover(QEvent::MouseMove, QPointF(at), QPointF(at), QPointF(view.mapToGlobal(at)), Qt::NoButton,
                        Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&view, &hover);
    }
    EXPECT_TRUE(form.Picture().DrawingMemoryToWarm());
    EXPECT_TRUE(WaitUntil([&] {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      return !TmExeDM->DrawingMemoryCold();
    }));
    desktop.SetMainForm(nullptr);
  }
}

namespace {

bool Queued(const TMainForRunF& form, TCommandCode code) {
  for (const TEventData& item : form.Commands().Queued())
    if (item.Code == code) return true;
  return false;
}

}  // namespace

// Tab selects the parts in turn; only Ctrl+I opens the colour dialog.
TEST_F(MainView, TabSelectsTheNextPartAndIsNotCtrlI) {
  TQtDesktop desktop;
  TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
  TMainView view(*MainForRunF);
  TMainForRunF& form = Started(desktop, view);
  form.ProcessPending();
  TObj* part = new TObj(form.ShownBoard(), "A", kKindControl, form.ShownBoard()->CurPage);
  ASSERT_NE(SimMainF, nullptr);
  SimMainF->SelectPart(nullptr);

  QTest::keyClick(&view, Qt::Key_Tab);
  EXPECT_FALSE(Queued(form, TCommandCode::ShowColorDialog));
  EXPECT_EQ(SimMainF->SelectedPart, part);

  QTest::keyClick(&view, Qt::Key_I, Qt::ControlModifier);
  EXPECT_TRUE(Queued(form, TCommandCode::ShowColorDialog));
  desktop.SetMainForm(nullptr);
}

// The windows hidden at start-up are built only when a key, a command or a
// printed line first shows them, and each then shows.
// The start-up acts on its third tick; every tick, the first too, is
// posted, so the board comes up as the loop turns, without waiting for a
// timer (no timer runs here: only posted calls are delivered).
TEST_F(MainView, TheStartUpTakesItsTicksAsTheLoopTurns) {
  TQtDesktop desktop;
  TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
  TMainView view(*MainForRunF);
  desktop.SetMainForm(&view);
  EXPECT_FALSE(view.isVisible());
  for (int turn = 0; turn < 3; ++turn) {
    EXPECT_TRUE(MainForRunF->StartUp().StartTimerEnabled()) << turn;
    QCoreApplication::sendPostedEvents(&view, QEvent::MetaCall);
  }
  EXPECT_FALSE(MainForRunF->StartUp().StartTimerEnabled());
  EXPECT_EQ(MainForRunF->PaintState(), 0);
  EXPECT_TRUE(view.isVisible());
  desktop.SetMainForm(nullptr);
}

// The message window's speed box: Enter sets the typed speed, Escape the
// slowest, both typed where the focus is.
TEST_F(MainView, TheMessageWindowsSpeedBoxTakesEnterAndEscape) {
  TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
  TMessageWindowView messages(*PrintF, *MainForRunF);
  messages.show();
  auto* speed = messages.findChild<QComboBox*>();
  ASSERT_NE(speed, nullptr);
  ASSERT_NE(GiveFocus(speed), nullptr);
  speed->lineEdit()->selectAll();
  TypeOnFocus("250");
  PressOnFocus(Qt::Key_Return);
  EXPECT_EQ(PrintF->SpeedText, "250:高速");
  EXPECT_EQ(speed->currentText(), QString::fromUtf8("250:高速"));
  PressOnFocus(Qt::Key_Escape);
  EXPECT_EQ(PrintF->SpeedText, "1:低速");
  EXPECT_EQ(speed->currentText(), QString::fromUtf8("1:低速"));
  messages.close();
}

// The message window's volume button starts the desktop's volume control on
// its output page, under the progress window, or says that there is none.
TEST_F(MainView, TheMessageWindowsVolumeButtonStartsTheVolumeControl) {
  TRecordingDesktop desktop;
  TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
  TMessageWindowView messages(*PrintF, *MainForRunF);
  messages.show();
  QToolButton* volume = nullptr;
  for (QToolButton* button : messages.findChildren<QToolButton*>())
    if (button->text() == QString::fromUtf8("音量調整")) volume = button;
  ASSERT_NE(volume, nullptr);
  for (const bool installed : {true, false}) {
    TTempDir bin;
    const std::string program = bin.File("pavucontrol");
    if (installed) {
      std::FILE* f = std::fopen(program.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fclose(f);
      ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    }
    TScopedEnv path("PATH", bin.Path);
    TRecordingShell shell;
    InstallShell(&shell);
    const std::size_t boxes = desktop.boxes().size();
    const int shows = desktop.progressShows();
    ASSERT_NE(GiveFocus(volume), nullptr);
    PressOnFocus(Qt::Key_Space);
    InstallShell(nullptr);
    if (installed) {
      ASSERT_EQ(shell.Calls.size(), 1u);
      EXPECT_EQ(shell.Calls[0].first, program);
      EXPECT_EQ(shell.Calls[0].second, "--tab=3");
      EXPECT_EQ(desktop.boxes().size(), boxes);
      EXPECT_EQ(desktop.progressShows(), shows + 1);
    } else {
      EXPECT_TRUE(shell.Calls.empty());
      ASSERT_EQ(desktop.boxes().size(), boxes + 1);
      EXPECT_EQ(desktop.boxes().back().text, "音量を調整するﾌﾟﾛｸﾞﾗﾑ(pavucontrol)を起動できません。");
    }
    EXPECT_FALSE(IsProgressActive());
  }
  messages.close();
}

TEST_F(MainView, TheHiddenWindowsAreBuiltWhenFirstShown) {
  TQtDesktop desktop;
  TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
  TMainView view(*MainForRunF);
  TLateMessageWindow messages(*PrintF, *MainForRunF);
  TLateHintEditWindow partInfo(HintEditF(), &view);
  TLateFindObjWindow partSearch(FindObjF(), &view);
  TLateAnimEditWindow animEditor(&view);
  TPageSelectView pageList(PageSelectF(), view);
  TMainForRunF& form = Started(desktop, view);
  form.ProcessPending();
  EXPECT_FALSE(pageList.Built());
  EXPECT_EQ(messages.Built(), nullptr);
  EXPECT_EQ(partInfo.Built(), nullptr);
  EXPECT_EQ(partSearch.Built(), nullptr);
  EXPECT_EQ(animEditor.Built(), nullptr);

  QTest::keyClick(&view, Qt::Key_F2);
  ASSERT_NE(partInfo.Built(), nullptr);
  EXPECT_TRUE(partInfo.Built()->isVisible());
  EXPECT_EQ(HintEditF().Window, static_cast<THintEditWindow*>(partInfo.Built()));
  // The second F2 reaches the built window and hides it.
  QTest::keyClick(&view, Qt::Key_F2);
  EXPECT_FALSE(partInfo.Built()->isVisible());

  QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
  ASSERT_NE(partSearch.Built(), nullptr);
  EXPECT_TRUE(partSearch.Built()->isVisible());
  EXPECT_EQ(FindObjF().Window, static_cast<TFindObjWindow*>(partSearch.Built()));

  form.Commands().PostCommand(nullptr, nullptr, TCommandCode::ShowAnimEditor);
  form.ProcessPending();
  ASSERT_NE(animEditor.Built(), nullptr);
  EXPECT_TRUE(animEditor.Built()->isVisible());

  // The page list gets its strip and buttons as it first shows, and they work.
  form.Commands().PostCommand(nullptr, nullptr, TCommandCode::TogglePageList);
  form.ProcessPending();
  ASSERT_TRUE(pageList.Built());
  EXPECT_TRUE(pageList.isVisible());
  const QList<QPushButton*> buttons = pageList.findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 12);
  EXPECT_EQ(buttons.back()->text().toStdString(), "閉じる");
  buttons.back()->click();
  EXPECT_FALSE(pageList.isVisible());
  EXPECT_FALSE(PageSelectF().Visible);

  EXPECT_EQ(messages.Built(), nullptr);
  PrintF->AddLine("first line");
  ASSERT_NE(messages.Built(), nullptr);
  EXPECT_EQ(PrintF->View, static_cast<TPrintFView*>(messages.Built()));
  EXPECT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return messages.Built()->isVisible() && PrintF->Memo.size() == 1;
  }));
  desktop.SetMainForm(nullptr);
}
