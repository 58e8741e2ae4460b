// A window that places itself as it shows (as the command dialog places
// itself near the pointer) stands where it placed itself once the window
// manager has framed it, on a desktop with a window manager.
#include <QApplication>
#include <QDialog>
#include <QShowEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/QtDesktop.h"
#include "platform/qt/WindowFrame.h"
#include "support/WaitUntil.h"
#include "support/x11/CloseRequest.h"
#include "support/x11/ShownFrame.h"
#include "support/x11/X11Session.h"

namespace {

class TPlacedDialog : public QDialog {
 public:
  explicit TPlacedDialog(QPoint frameAt) : frameAt_(frameAt) {
    setWindowTitle("placed");
    resize(420, 220);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    MoveFrameTo(*this, frameAt_);
  }

 private:
  QPoint frameAt_;
};

std::string Text(const QRect& r) {
  return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " + std::to_string(r.width()) + " x " +
         std::to_string(r.height());
}

TEST(ScreenKeeper, AWindowPlacedAsItShowsStandsThereOnceFramed) {
  if (!X11SessionFailure().empty()) GTEST_SKIP() << X11SessionFailure();
  const TQtDesktop desktop;
  // The window manager's first report of a window it is framing sometimes
  // gives the window's place inside the new frame; each window shows afresh
  // so that the report comes every time.
  for (int round = 0; round < 12; ++round) {
    const QPoint at(500 + 10 * round, 300);
    TPlacedDialog dialog(at);
    dialog.show();
    // Framed, and standing still for 50 looks in a row: a move the program
    // asks for in answer to the manager's report lands a moment later.
    QRect last, shown;
    int stillLooks = 0;
    ASSERT_TRUE(WaitUntil([&] {
      QApplication::processEvents();
      const QWindow* handle = dialog.windowHandle();
      if (!handle || !handle->isExposed() || handle->frameMargins().isNull()) return false;
      shown = ShownFrame(dialog);
      stillLooks = shown == ExpectedFrameGeometry(dialog) && shown == last ? stillLooks + 1 : 0;
      last = shown;
      return stillLooks >= 50;
    })) << "round " << round << ": not framed, shown at " << Text(ShownFrame(dialog));
    EXPECT_EQ(shown.topLeft(), at) << "round " << round << ": frame " << Text(shown);
    // Closed as the window manager closes it, before the next one shows.
    ASSERT_TRUE(SendCloseRequest(static_cast<std::uint32_t>(dialog.winId())));
    ASSERT_TRUE(WaitUntil([&] {
      QApplication::processEvents();
      return !dialog.isVisible();
    })) << "round " << round << ": the close request did not close it";
  }
}

}  // namespace
