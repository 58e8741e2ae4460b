// The input dialog's password window: typing reaches the dialog, its OK
// button follows, and the right password closes the window.

#include "ui/panels/qt/InputDlgView.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ModalResult.h"
#include "support/RecordingDesktop.h"
#include "ui/panels/InputDlg.h"

namespace {

TEST(InputDlgView, ThePasswordEntryDrivesTheOkButton) {
  TRecordingDesktop desktop;
  TInputDlgF dialog;
  dialog.Mode = TInputMode::PasswordNoSave;
  dialog.ExpectedPassword = "k3y";
  TInputDlgView view(dialog, nullptr);
  ASSERT_NE(view.PasswordEdit(), nullptr);
  EXPECT_FALSE(view.PasswordOk()->isEnabled());
  QTest::keyClicks(view.PasswordEdit(), "k3");
  EXPECT_FALSE(view.PasswordOk()->isEnabled());
  QTest::keyClicks(view.PasswordEdit(), "y");
  EXPECT_TRUE(view.PasswordOk()->isEnabled());
  QTest::keyClicks(view.PasswordEdit(), "!");
  EXPECT_FALSE(view.PasswordOk()->isEnabled());
  QTest::keyClick(view.PasswordEdit(), Qt::Key_Backspace);
  QTest::mouseClick(view.PasswordOk(), Qt::LeftButton);
  EXPECT_TRUE(dialog.PasswordCorrect);
  EXPECT_EQ(view.result(), kModalOk);
}

}  // namespace
