// The size dialog's window: its choices follow the form, Enter in the edits
// moves on instead of closing, and Escape leaves nothing accepted.

#include "ui/editors/qt/ChangeObjView.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "platform/ModalResult.h"
#include "support/RecordingDesktop.h"

namespace {

// The window for a custom size of a 100 x 60 board, shown.
class ChangeObjView : public ::testing::Test {
 protected:
  // The window is shown before each test, so the tests can check enabled state and focus at once.
  ChangeObjView() { view.show(); }

  TRecordingDesktop desktop;
  // The board has no parent and is owned here. It is declared before form, which keeps
  // board.get().
  std::unique_ptr<TObj> board = [] {
    auto part = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
    part->Width = 100, part->Height = 60;
    return part;
  }();
  TChangeObjF form{TChangeMode::BoardSize, board.get()};
  TChangeObjView view{form, nullptr};
};

TEST_F(ChangeObjView, TypedSizeGoesThroughEnterToOk) {
  EXPECT_EQ(view.windowTitle(), QString::fromUtf8("画面ｻｲｽﾞ調整"));
  // In board-size mode the trimmed and with-children choices are disabled, so only the typed size
  // and the scaled choices are offered.
  EXPECT_FALSE(view.Choice(TResizeChoice::Trimmed)->isEnabled());
  EXPECT_FALSE(view.Choice(TResizeChoice::WithChildren)->isEnabled());
  EXPECT_TRUE(view.Choice(TResizeChoice::Typed)->isChecked());
  EXPECT_EQ(view.WidthEdit()->text(), "100");
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  view.WidthEdit()->setFocus();
  // Selecting all lets the typed "101" replace the "100" that was shown.
  view.WidthEdit()->selectAll();
  QTest::keyClicks(view.WidthEdit(), "101");
  QTest::keyClick(view.WidthEdit(), Qt::Key_Return);
  EXPECT_TRUE(view.HeightEdit()->hasFocus());
  QTest::keyClick(view.HeightEdit(), Qt::Key_Return);
  EXPECT_TRUE(view.OkButton()->hasFocus());
  EXPECT_TRUE(view.isVisible());  // Enter moved on, it did not close
  EXPECT_FALSE(form.Accepted);
  QTest::mouseClick(view.OkButton(), Qt::LeftButton);
  EXPECT_TRUE(form.Accepted);
  EXPECT_EQ(view.result(), kModalOk);
  // The rectangle is centred on the part: a width of 101 spans -50 to 51, and a height of 60 spans
  // -30 to 30.
  EXPECT_EQ(form.ResultRect, (TRect{-50, -30, 51, 30}));
}

TEST_F(ChangeObjView, ChoosingDoubledShowsItsSizeAndDisablesTheEdits) {
  // Doubling the 100 x 60 board shows 200 x 120 in the edits, which are disabled.
  QTest::mouseClick(view.Choice(TResizeChoice::Doubled), Qt::LeftButton);
  EXPECT_EQ(form.Choice, TResizeChoice::Doubled);
  EXPECT_FALSE(view.WidthEdit()->isEnabled());
  EXPECT_EQ(view.WidthEdit()->text(), "200");
  EXPECT_EQ(view.HeightEdit()->text(), "120");
}

TEST_F(ChangeObjView, EscapeLeavesNothingAccepted) {
  QTest::keyClicks(view.WidthEdit(), "7");
  // The "7" typed above is dropped: Escape gives the cancel result and sets neither Accepted nor
  // ChangePart.
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_FALSE(form.Accepted);
  EXPECT_FALSE(form.ChangePart);
  EXPECT_EQ(view.result(), kModalCancel);
}

}  // namespace
