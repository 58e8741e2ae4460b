// A file dialog opens near the pointer, as the program's own dialogs do, on
// a desktop with a window manager.
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/qt/QtDesktop.h"
#include "platform/qt/WindowFrame.h"
#include "support/WaitUntil.h"
#include "support/qt/WhenModalOpens.h"
#include "support/x11/CloseRequest.h"
#include "support/x11/ShownFrame.h"
#include "support/x11/X11Session.h"

namespace {

// Formats a rectangle as "(x, y) w x h" for failure messages.
std::string Text(const QRect& r) {
  return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " + std::to_string(r.width()) + " x " +
         std::to_string(r.height());
}

TEST(FileDialogPlacement, AFileDialogOpensAroundThePointer) {
  // Needs an X session with a window manager; the test is skipped when none could be had.
  if (!X11SessionFailure().empty()) GTEST_SKIP() << X11SessionFailure();
  TQtDesktop desktop;
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Two pointer places, lower right and middle left, so a dialog shown at one fixed place cannot
  // pass both.
  for (const QPoint pointer : {screen.topLeft() + QPoint(screen.width() * 2 / 3, screen.height() * 2 / 3),
                               screen.topLeft() + QPoint(screen.width() / 3, screen.height() / 2)}) {
    QCursor::setPos(pointer);
    // Setting the pointer's position takes effect only after a round trip, so the loop waits until
    // it is reported back.
    ASSERT_TRUE(WaitUntil([&] { return QCursor::pos() == pointer; })) << "the pointer did not move";
    QRect shown;
    bool framed = false, closed = false;
    WhenModalOpens<QFileDialog>([&](QFileDialog& dialog) {
      // Waits until the window manager has framed the dialog where the program placed it, filling
      // shown with the frame.
      framed = WaitFramedAsPlaced(dialog, shown);
      // Closed as the window manager closes it.
      closed = SendCloseRequest(static_cast<std::uint32_t>(dialog.winId()));
      // Falls back to reject, so RunFileDialog still returns when the close request cannot be
      // sent.
      if (!closed) dialog.reject();
    });
    TFileDialogRequest request;
    request.kind = TFileDialogKind::Open;
    // A dialog that is closed or rejected answers not accepted.
    EXPECT_FALSE(desktop.RunFileDialog(request).accepted);
    ASSERT_TRUE(framed) << "not framed, shown at " << Text(shown);
    EXPECT_TRUE(closed);
    // The frame must cover the pointer's place.
    EXPECT_TRUE(shown.contains(pointer)) << "pointer at (" << pointer.x() << ", " << pointer.y() << "), frame "
                                         << Text(shown);
  }
}

}  // namespace
