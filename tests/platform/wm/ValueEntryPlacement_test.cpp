// The value entry a statement or a command asks for opens around the
// pointer and wholly on the screen, even with the pointer on the tool bar
// at the screen's lower edge.
#include <QApplication>
#include <QDialog>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/qt/QtDesktop.h"
#include "platform/qt/ValueEntryDialog.h"
#include "platform/qt/WindowFrame.h"
#include "support/WaitUntil.h"
#include "support/qt/WhenModalOpens.h"
#include "support/x11/CloseRequest.h"
#include "support/x11/ShownFrame.h"
#include "support/x11/X11Session.h"

namespace {

std::string Text(const QRect& r) {
  return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " + std::to_string(r.width()) + " x " +
         std::to_string(r.height());
}

// How far from the pointer a form placed around it may lie.
constexpr int kNear = 32;

TEST(ValueEntryPlacement, TheValueEntryOpensAroundThePointerOnTheScreen) {
  if (!X11SessionFailure().empty()) GTEST_SKIP() << X11SessionFailure();
  TQtDesktop desktop;
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    const char* where;
    QPoint pointer;
  } cases[] = {
      {"middle", screen.center()},
      {"lower edge", QPoint(screen.center().x(), screen.bottom() - 20)},
      {"lower right corner", screen.bottomRight() - QPoint(10, 10)},
      {"left edge", QPoint(screen.left() + 5, screen.center().y())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    QCursor::setPos(c.pointer);
    ASSERT_TRUE(WaitUntil([&] { return QCursor::pos() == c.pointer; })) << "the pointer did not move";
    QRect shown;
    bool framed = false, closed = false;
    WhenModalOpens<TValueEntryDialog>([&](TValueEntryDialog& dialog) {
      framed = WaitFramedAsPlaced(dialog, shown);
      // Closed as the window manager closes it.
      closed = SendCloseRequest(static_cast<std::uint32_t>(dialog.winId()));
      if (!closed) static_cast<QDialog&>(dialog).reject();
    });
    EXPECT_FALSE(desktop.RunInputText({"Tarmola", "値", "12"}).accepted) << c.where;
    ASSERT_TRUE(framed) << c.where << ": not framed, shown at " << Text(shown);
    EXPECT_TRUE(closed) << c.where;
    EXPECT_TRUE(screen.contains(shown)) << c.where << ": frame " << Text(shown) << " off the screen "
                                        << Text(screen);
    // Within the screen's grid of free places, a form at an edge may stop
    // short of a pointer right at the edge.
    EXPECT_TRUE(shown.adjusted(-kNear, -kNear, kNear, kNear).contains(c.pointer))
        << c.where << ": pointer at (" << c.pointer.x() << ", " << c.pointer.y() << "), frame " << Text(shown);
  }
}

}  // namespace
