// The clip settings' window: the GIF choices show only for a GIF, a drag on
// the preview frames an area, and OK takes the typed output size.

#include "ui/panels/qt/SaveClipView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "parts/PartKinds.h"
#include "platform/ModalResult.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "ui/panels/SaveClipF.h"
#include "ui/qt/FindControl.h"

namespace {

class SaveClipView : public ::testing::Test {
 protected:
  // The board's 400 x 300 is the full area the preview shows and that a drag is scaled back to.
  SaveClipView() {
    RegisterPartKinds();
    board = std::make_unique<TObj>(nullptr, "board", kKindImage, -1);
    board->Width = 400;
    board->Height = 300;
    form.Target = board.get();
  }

  TRecordingDesktop desktop;
  TFileM files{64};
  TTmExeDM dm;
  std::unique_ptr<TObj> board;
  TSaveClipF form;
};

TEST_F(SaveClipView, TheGifChoicesShowOnlyForAGif) {
  // A new view is built for each mode after GifMode is set, so every window reads the mode it
  // opens with.
  for (const bool gif : {false, true}) {
    form.GifMode = gif;
    TSaveClipView view(form, nullptr);
    view.show();
    QCheckBox* transparent = Find<QCheckBox>(view, "透過GIFﾌｧｲﾙ");
    ASSERT_TRUE(transparent);
    EXPECT_EQ(transparent->isVisible(), gif);
    // The other box shows in both modes.
    EXPECT_TRUE(Find<QCheckBox>(view, "縦480以下に調整")->isVisible());
  }
}

TEST_F(SaveClipView, ADragFramesTheAreaAndOkTakesTheTypedSize) {
  TSaveClipView view(form, nullptr);
  // Enlarged so the preview gets room beyond its minimum.
  view.resize(900, 700);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QWidget* preview = nullptr;
  // The preview is the child whose minimum is 320 x 240; if several match, the last one found is
  // used.
  for (QWidget* child : view.findChildren<QWidget*>())
    if (child->minimumWidth() == 320 && child->minimumHeight() == 240) preview = child;
  ASSERT_TRUE(preview);
  // PreviewRect is where the image sits inside the preview widget, so the drag runs from 10 pixels
  // inside its corner to its centre.
  const TRect& image = form.PreviewRect;
  ASSERT_FALSE(image.IsEmpty());
  const QPoint from(image.left + 10, image.top + 10), to(image.left + image.Width() / 2, image.top + image.Height() / 2);
  QTest::mousePress(preview, Qt::LeftButton, {}, from);
  // The move is built by hand so that it carries the held left button, which makes the view treat
  // it as a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), preview->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(preview, &move);
  QTest::mouseRelease(preview, Qt::LeftButton, {}, to);
  EXPECT_EQ(form.Settings.AreaChoice, TClipArea::Given);
  // The drag covers about half the 400-pixel board, minus the 10-pixel start scaled to board
  // pixels, so the width lies between 100 and 250.
  EXPECT_GT(form.Settings.Area.Width(), 100);
  EXPECT_LT(form.Settings.Area.Width(), 250);
  // The start is scaled by PreviewScale and then truncated to an int.
  EXPECT_EQ(form.Settings.Area.left, static_cast<int>(10 * form.PreviewScale));

  QLineEdit* width = nullptr;
  for (QLineEdit* edit : view.findChildren<QLineEdit*>())
    if (edit->text() == QString::number(form.Settings.Area.Width())) width = edit;
  ASSERT_TRUE(width);
  // A typed width of 0 is raised to 1 when OK reads it.
  width->setText("0");
  Find<QPushButton>(view, "OK")->click();
  EXPECT_EQ(view.result(), kModalOk);
  EXPECT_TRUE(form.Ok);
  EXPECT_EQ(form.Settings.OutWidth, 1);
}

}  // namespace
