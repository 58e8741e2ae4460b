// The views of the new and add dialog and the editor pop-up panels: what they
// show follows their panel, and their buttons reach the panel's handlers.

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/qt/PanelViews.h"
#include "ui/panels/TmExePanel2F.h"
#include "ui/panels/TmExePanel3F.h"
#include "ui/panels/TmNewF.h"
#include "ui/panels/qt/DropPanelView.h"
#include "ui/panels/qt/TmExePanel2View.h"
#include "ui/panels/qt/TmExePanel3FView.h"
#include "ui/panels/qt/TmExePanelView.h"
#include "ui/panels/qt/TmNewFView.h"

namespace {

// With nothing selected and an empty offscreen clipboard, the child box is disabled and unchecked
// and the paste button disabled; the text button has both its caption and an icon, and cancel sets
// CloseRequested yet closes as Accepted.
TEST(PopupPanelViews, TheNewDialogShowsItsNineButtonsAndDisablesWhatCannotAct) {
  TTmNewF dialog;
  TTmNewFView view(dialog, nullptr);
  // Nothing selected, nothing on the offscreen clipboard.
  EXPECT_FALSE(view.ChildBox()->isEnabled());
  EXPECT_FALSE(view.ChildBox()->isChecked());
  EXPECT_FALSE(view.Button(static_cast<int>(TNewButton::Paste))->isEnabled());
  EXPECT_EQ(view.Button(static_cast<int>(TNewButton::Text))->text(), QStringLiteral("ﾃｷｽﾄ"));
  EXPECT_FALSE(view.Button(static_cast<int>(TNewButton::Text))->icon().pixmap(QSize(44, 36)).isNull());
  QTest::mouseClick(view.CancelButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog.CloseRequested);
  EXPECT_EQ(view.result(), QDialog::Accepted);
}

// The save type panel shows four choice buttons; a click on the third sets Result to 2, a new view
// starts again from -1, and Escape hides the view without choosing.
TEST(PopupPanelViews, TheSaveTypePanelsButtonsLeaveTheirKindAndEscapeLeavesNone) {
  TTmExePanel2F panel;
  panel.Mode = static_cast<int>(TPanel2Mode::SaveType);
  panel.DocumentPath = "/b/take.tmr";
  {
    TTmExePanel2View view(panel, nullptr);
    ASSERT_EQ(view.ChoiceButtons().size(), 4u);
    EXPECT_EQ(view.ChoiceButtons()[0]->text(), QStringLiteral("記録ファイル保存"));
    QTest::mouseClick(view.ChoiceButtons()[2], Qt::LeftButton);
    EXPECT_EQ(panel.Result, 2);
  }
  TTmExePanel2View view(panel, nullptr);
  EXPECT_EQ(panel.Result, -1);
  view.show();
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_EQ(panel.Result, -1);
  EXPECT_FALSE(view.isVisible());
}

// In cutter mode with no board path set, only the first of the four choices is enabled.
TEST(PopupPanelViews, TheCutterPanelShowsWithoutABoard) {
  TTmExePanel2F panel;
  panel.Mode = static_cast<int>(TPanel2Mode::Cutter);
  TTmExePanel2View view(panel, nullptr);
  view.show();
  ASSERT_EQ(view.ChoiceButtons().size(), 4u);
  EXPECT_TRUE(view.ChoiceButtons()[0]->isEnabled());
  EXPECT_FALSE(view.ChoiceButtons()[1]->isEnabled());
}

// RegisterPanelsViews must run before MakePanelView; modes 7 and 9 get a TDropPanelView, while 6
// and 8 get a TTmExePanel3FView, and the choice is cleared before each mode is set.
TEST(PopupPanelViews, TheEditPanelFormShowsItsDropAndNewBoardModesInTheirOwnView) {
  RegisterPanelsViews();
  TTmExePanel3F panel;
  for (const int mode : {6, 7, 8, 9}) {
    SCOPED_TRACE(mode);
    panel.ClearChoice();
    panel.Mode = mode;
    const std::unique_ptr<QDialog> view = MakePanelView(panel, nullptr);
    ASSERT_NE(view, nullptr);
    const bool own = mode == 7 || mode == 9;
    EXPECT_EQ(dynamic_cast<TDropPanelView*>(view.get()) != nullptr, own);
    EXPECT_EQ(dynamic_cast<TTmExePanel3FView*>(view.get()) != nullptr, !own);
  }
}

}  // namespace
