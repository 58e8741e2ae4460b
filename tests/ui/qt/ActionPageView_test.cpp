// The teaching-page builder's window: its boxes follow the form, the
// two-page box enables the variants whose frame clears, a build closes the
// window and Escape cancels.

#include "ui/editors/qt/ActionPageView.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "board/TmExeDM.h"
#include "platform/ModalResult.h"
#include "support/RecordingDesktop.h"

namespace {

// Fixture with a recording desktop, an engine, a form bound to that engine and its view, shown at
// construction. Each member uses the ones declared before it, so this order must stay.
class ActionPageView : public ::testing::Test {
 protected:
  ActionPageView() { view.show(); }

  TRecordingDesktop desktop;
  TTmExeDM engine;
  TActionPageF form{engine};
  TActionPageView view{form, nullptr};
};

TEST_F(ActionPageView, TheTwoPageBoxEnablesTheVariantsWhoseFrameClears) {
  EXPECT_EQ(view.windowTitle(), QString::fromUtf8("教材ページ作成"));
  EXPECT_TRUE(view.ShuffleBox()->isChecked());
  EXPECT_TRUE(view.TwoPageBox()->isChecked());
  EXPECT_FALSE(view.AfterAllBox()->isChecked());
  EXPECT_FALSE(view.GroupBox()->isChecked());
  EXPECT_FALSE(view.MoveBackBox()->isChecked());
  view.activateWindow();
  // Focus is only checked once the window is active. Before that, hasFocus would be false whatever
  // the view sets.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  EXPECT_TRUE(view.CancelButton()->hasFocus());

  // Unticking the two-page box clears the form's field and disables the two frame-clearing
  // variants and AfterAll. Ticking it again turns FrameClears back on.
  QTest::mouseClick(view.TwoPageBox(), Qt::LeftButton);
  EXPECT_FALSE(form.Use2PageAnserCBox);
  EXPECT_FALSE(view.AfterAllBox()->isEnabled());
  EXPECT_FALSE(view.QuizButton(TQuizVariant::FilledFrameClears)->isEnabled());
  EXPECT_FALSE(view.QuizButton(TQuizVariant::FrameClears)->isEnabled());
  EXPECT_TRUE(view.QuizButton(TQuizVariant::FilledFramed)->isEnabled());
  QTest::mouseClick(view.TwoPageBox(), Qt::LeftButton);
  EXPECT_TRUE(view.QuizButton(TQuizVariant::FrameClears)->isEnabled());

  QTest::mouseClick(view.GroupBox(), Qt::LeftButton);
  QTest::mouseClick(view.ShuffleBox(), Qt::LeftButton);
  EXPECT_TRUE(form.UseGroupCBox);
  EXPECT_FALSE(form.AddShuffleBtnCBox);
}

TEST_F(ActionPageView, ABuildClosesTheWindowAndEscapeCancels) {
  QTest::mouseClick(view.DrillButton(), Qt::LeftButton);
  EXPECT_FALSE(view.isVisible());
  EXPECT_EQ(view.result(), kModalOk);

  // The first view is closed by the build, so Escape is tried on a second form and view.
  TActionPageF other(engine);
  TActionPageView second(other, nullptr);
  second.show();
  second.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
  QTest::keyClick(&second, Qt::Key_Escape);
  EXPECT_FALSE(second.isVisible());
  EXPECT_EQ(second.result(), kModalCancel);
  // Escape both sets the cancel result and asks the form to close.
  EXPECT_TRUE(other.CloseRequested);
}

}  // namespace
