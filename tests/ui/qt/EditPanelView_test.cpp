// The edit panel's window for the board: a button per command as the panel
// set them up, each closing with its code.

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ModalResult.h"
#include "support/RecordingDesktop.h"
#include "ui/panels/TmExePanel3F.h"
#include "ui/panels/qt/TmExePanel3FView.h"

namespace {

// Returns the first push button whose caption matches exactly, or null when none does; it records
// no failure itself, so each caller asserts on the result.
QPushButton* ButtonNamed(QWidget& view, const QString& caption) {
  for (QPushButton* button : view.findChildren<QPushButton*>())
    if (button->text() == caption) return button;
  return nullptr;
}

// With the choice cleared and Mode 6, the view builds the board's edit panel; clicking cancel
// leaves Choice at 0 and still closes the dialog with kModalOk.
TEST(EditPanelView, ShowsThePanelsButtonsAndClosesWithTheCodeClicked) {
  TRecordingDesktop desktop;
  TTmExePanel3F panel;
  panel.ClearChoice();
  panel.Mode = 6;
  TTmExePanel3FView view(panel, nullptr);
  EXPECT_EQ(view.windowTitle(), QString::fromUtf8("編集 - (ボード)"));
  // The match is exact, so the caption's trailing space is part of what is looked up.
  QPushButton* input = ButtonNamed(view, QString::fromUtf8("(有効) "));
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(input->isEnabled());
  QPushButton* apply = ButtonNamed(view, QString::fromUtf8("(適用)"));
  ASSERT_NE(apply, nullptr);
  EXPECT_FALSE(apply->isEnabled());
  QPushButton* cancel = ButtonNamed(view, QString::fromUtf8("キャンセル"));
  ASSERT_NE(cancel, nullptr);
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_EQ(panel.Choice, 0);
  EXPECT_EQ(view.result(), kModalOk);
}

}  // namespace
