#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QWindow>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "app/qt/MainView.h"
#include "board/TmExeDM.h"
#include "platform/qt/QtDesktop.h"
#include "support/TempDir.h"

namespace {

class MainView : public ::testing::Test {
 protected:
  MainView() {
    const char* h = getenv("HOME");
    if (h) savedHome = h;
    setenv("HOME", home.Path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path + "/config").c_str(), 1);
  }
  ~MainView() override {
    if (savedHome)
      setenv("HOME", savedHome->c_str(), 1);
    else
      unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
  }

  // The window shown and the start-up run by its start timer.
  static TMainForRunF& Started(TQtDesktop& desktop, TMainView& view) {
    desktop.SetMainForm(&view);
    view.show();
    for (int tick = 0; tick < 3; ++tick) view.StartTick();
    EXPECT_EQ(MainForRunF->PaintState, 0);
    return *MainForRunF;
  }

  TTempDir home;
  std::optional<std::string> savedHome;
};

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
  TmExeDM->PaintBoard({0, 0, 100, 100}, false);
  const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(shot.pixel(0, 0), 0xFF2040C0u);
  EXPECT_EQ(shot.pixel(7, 5), 0xFFFF0000u);

  // A resize scales the board to the new client area.
  view.resize(900, 600);
  EXPECT_EQ(form.ClientW, 900);
  EXPECT_EQ(TmExeDM->FrontImage->Width, 900);
  EXPECT_DOUBLE_EQ(form.BoardScaleX, 3.0);
  desktop.SetMainForm(nullptr);
}

TEST_F(MainView, AWindowOfAnotherShapeShowsTheBoardInItsMiddleAndTakesInputThere) {
  TQtDesktop desktop;
  TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
  TMainView view(*MainForRunF);
  TMainForRunF& form = Started(desktop, view);

  // Twice as high as the board's shape allows: the board is 600 x 400 with
  // 250 pixels of backdrop above and below.
  view.resize(600, 900);
  ASSERT_EQ(form.ClientW, 600);
  ASSERT_EQ(form.ClientH, 400);
  EXPECT_DOUBLE_EQ(form.BoardScaleX, form.BoardScaleY);
  form.ProcessPending();
  TImg& image = *TmExeDM->FrontImage;
  for (int i = 0; i < image.Width * image.Height; ++i) image.Pixels[i] = 0xFF2040C0u;
  image.Pixels[5 * image.Width + 7] = 0xFFFF0000u;
  TmExeDM->PaintBoard({0, 0, 100, 100}, false);
  const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(shot.pixel(7, 5), 0xFFFFFFFFu);
  EXPECT_EQ(shot.pixel(7, 255), 0xFFFF0000u);
  EXPECT_EQ(shot.pixel(50, 260), 0xFF2040C0u);
  EXPECT_EQ(shot.pixel(50, 880), 0xFFFFFFFFu);

  // A click in the window reaches the board where the board shows it.
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 450));
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 450));
  EXPECT_EQ(form.ReleasePoint.x, 300);
  EXPECT_EQ(form.ReleasePoint.y, 200);

  // Over the transparent board, a click does not take the focus.
  form.TransparentBoard = true;
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QCoreApplication::sendEvent(&view, &enter);
  ASSERT_NE(view.windowHandle(), nullptr);
  EXPECT_TRUE(view.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
  form.TransparentBoard = false;
  QCoreApplication::sendEvent(&view, &enter);
  EXPECT_FALSE(view.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
  desktop.SetMainForm(nullptr);
}
