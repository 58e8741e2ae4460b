/*
 * Checks the Qt main-window adapter: settings for border, bounds, stay-on-top, size boxes and
 * caption made through TQtMainWindowView must show up on the QWidget it wraps. A SIGTERM raised
 * after InstallSessionEndHandlers must leave the main form closing once the event loop has run a
 * pass.
 */
#include <csignal>

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/MainForRun.h"
#include "app/qt/QtMainWindowView.h"

namespace {

TEST(QtMainWindowView, FlagsAndGeometryReachTheWidget) {
  QWidget window;
  window.resize(400, 300);
  window.show();
  TQtMainWindowView view(window);

  const std::vector<TMonitor> monitors = view.Monitors();
  ASSERT_FALSE(monitors.empty());
  EXPECT_FALSE(monitors[0].Bounds.IsEmpty());

  EXPECT_FALSE(view.Borderless());
  view.SetBorderless(true);
  EXPECT_TRUE(view.Borderless());
  EXPECT_TRUE(window.isVisible());
  // Edges 10, 20, 410 and 320 give a client area of 410 - 10 = 400 by 320 - 20 = 300.
  view.SetBounds({10, 20, 410, 320});
  EXPECT_EQ(view.ClientWidth(), 400);
  EXPECT_EQ(view.ClientHeight(), 300);
  EXPECT_EQ(view.Bounds(), (TRect{10, 20, 410, 320}));

  view.SetStayOnTop(true);
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  view.SetStayOnTop(false);
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  view.SetSizeBoxes(false);
  EXPECT_FALSE(view.HasSizeBoxes());
  view.SetSizeBoxes(true);
  EXPECT_TRUE(view.HasSizeBoxes());

  view.SetCaption("板書");
  EXPECT_EQ(window.windowTitle().toStdString(), "板書");
  view.CloseWindow();
  EXPECT_FALSE(window.isVisible());
}

TEST(QtMainWindowView, SigtermEndsTheSessionOnTheMainThread) {
  TMainForRunF main;
  InstallSessionEndHandlers();
  ASSERT_FALSE(main.Closing());
  std::raise(SIGTERM);
  // Closing is checked only after this pass, so the signal's effect is expected to arrive through
  // the event loop.
  QCoreApplication::processEvents();
  EXPECT_TRUE(main.Closing());
}

}  // namespace
