// A progress window shown while work holds the user-interface thread (a
// serial picture load, a save) shows its caption, text and bar on the
// screen, though the event loop does not run until the work ends. With a
// window manager (support/wm/main.cpp) the window is framed and exposed only
// after a round trip through the manager, after it was shown.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "core/Messages.h"
#include "core/Progress.h"
#include "platform/qt/ProgressView.h"
#include "platform/qt/QtDesktop.h"
#include "support/WaitUntil.h"
#include "support/x11/X11Session.h"

namespace {

// The share of pixels the screen shows as the window painted them.
double ShownAsPainted(QWidget& window) {
  const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage shown =
      QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  if (painted.size() != shown.size() || painted.isNull()) return 0;
  long long same = 0;
  for (int y = 0; y < painted.height(); ++y)
    for (int x = 0; x < painted.width(); ++x) same += painted.pixel(x, y) == shown.pixel(x, y);
  return static_cast<double>(same) / (static_cast<double>(painted.width()) * painted.height());
}

TEST(ProgressWindow, ItsBarShowsWhileTheWorkHoldsTheLoop) {
  if (!X11SessionFailure().empty()) GTEST_SKIP() << X11SessionFailure();
  TQtDesktop desktop;
  // The program shows a progress window only while it is the active one.
  QWidget board;
  board.setGeometry(0, 0, 40, 40);
  board.show();
  ASSERT_TRUE(WaitUntil([&] {
    QApplication::processEvents();
    board.activateWindow();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
  })) << "the program did not become active";

  for (const bool cancellable : {false, true}) {
    SCOPED_TRACE(cancellable ? "cancellable" : "not cancellable");
    SetProgressTitle("画像読み込み中", cancellable);
    int step = 0;
    // Only the work's own updates run from here on, as in a load.
    const bool painted = WaitUntil([&] {
      UpdateProgress("", -(++step % 100));
      return desktop.ProgressView().isVisible() && ShownAsPainted(desktop.ProgressView()) > 0.99;
    });
    EXPECT_TRUE(painted) << "the progress window stayed unpainted";
    EndProgress(false);
    EXPECT_FALSE(desktop.ProgressView().isVisible());
  }
}

}  // namespace
