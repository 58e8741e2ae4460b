// The record script editor's window: the speed box, Escape in it, leaving
// the text and "記録ｸﾘｱ".

#include "ui/editors/qt/RecEditView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <numbers>

#include "journal/JournalKinds.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "script/Prog.h"
#include "support/qt/FocusKeys.h"

namespace {

// Used for the exact angles the speed box gives the record.
constexpr double kPi = std::numbers::pi;

class RecEditViewTest : public testing::Test {
 protected:
  // "a" is the control that the script `a/@x=1;` addresses; `data` points into the record's own
  // type data, so checks made through it see what the form writes.
  RecEditViewTest() {
    RegisterJournalKinds();
    new TObj(&root, "a", kKindControl, 0);
    rec = new TObj(&root, "rec", kKindRecord, 0);
    data = rec->GetTypeData<TRecObjData>();
    form.SetTargetPart(rec);
  }
  // Types into the speed box, which has the focus, and ends with Enter.
  void TypeSpeed(TRecEditView& view, const char* text) {
    // Selecting all first makes the typed text replace the current speed rather than add to it.
    view.SpeedBox()->lineEdit()->selectAll();
    TypeOnFocus(text);
    PressOnFocus(Qt::Key_Return);
  }

  TProgF compiler;
  TObj root{nullptr, "root", kKindControl, 0};
  TObj* rec;
  TRecObjData* data;
  TRecEditF form;
};

// The box shows each speed with a word for its band and turns it into the record's Angle: 300
// gives -2π, 50 gives π. A speed typed above 99999 is shown as 99999.
TEST_F(RecEditViewTest, SpeedBoxShowsAndSetsTheSpeed) {
  data->Script = "a/@x=1;";
  TRecEditView view(form, nullptr);
  view.show();
  ASSERT_NE(GiveFocus(view.SpeedBox()), nullptr);
  EXPECT_EQ(view.windowTitle(), "記録 - rec");
  EXPECT_EQ(view.SpeedBox()->currentText(), "100:標準");
  TypeSpeed(view, "300");
  EXPECT_EQ(view.SpeedBox()->currentText(), "300:高速");
  EXPECT_DOUBLE_EQ(rec->Angle, -2 * kPi);
  TypeSpeed(view, "50");
  EXPECT_EQ(view.SpeedBox()->currentText(), "50:低速");
  EXPECT_DOUBLE_EQ(rec->Angle, kPi);
  TypeSpeed(view, "150000");
  EXPECT_EQ(view.SpeedBox()->currentText(), "99999:高速");
  // Escape in the box sets speed 0 and Angle -1e10; it does not close the window or touch the
  // script.
  PressOnFocus(Qt::Key_Escape);
  EXPECT_EQ(view.SpeedBox()->currentText(), "0:低速");
  EXPECT_EQ(rec->Angle, -1e10);
  // No Enter pressed a button: the record is still there, the window open.
  EXPECT_EQ(data->Script, "a/@x=1;");
  EXPECT_TRUE(view.isVisible());
  // Hiding the window leaves the last speed on the record.
  view.hide();
  EXPECT_EQ(rec->Angle, -1e10);
}

TEST_F(RecEditViewTest, BlanksAloneDoNotBuildAndCtrlEnterBuilds) {
  data->Script = "a/@x=1;";
  TRecEditView view(form, nullptr);
  view.show();
  EXPECT_EQ(view.Memo()->toPlainText(), "a/@x=1;");
  // Only leading blanks and trailing blank lines differ from the stored script, so leaving the
  // memo must not rebuild it.
  view.Memo()->setPlainText("  a/@x=1;\n\n");
  QFocusEvent leave(QEvent::FocusOut);
  // The focus-out is sent straight to the memo, so no real change of focus is needed.
  QCoreApplication::sendEvent(view.Memo(), &leave);
  EXPECT_EQ(data->Script, "a/@x=1;");
  view.Memo()->setPlainText("a/@x=2;\n#q;");
  // Ctrl+Enter builds even though the new text holds a token the messages complain about.
  QTest::keyPress(view.Memo(), Qt::Key_Return, Qt::ControlModifier);
  QTest::keyRelease(view.Memo(), Qt::Key_Return, Qt::ControlModifier);
  // The stored script uses CRLF line ends, while the memo keeps plain newlines.
  EXPECT_EQ(data->Script, "a/@x=2;\r\n#q;");
  EXPECT_EQ(view.Memo()->toPlainText(), "a/@x=2;\n#q;");
  ASSERT_EQ(view.MessageList()->count(), 2);
  // Choosing the message selects the token it is about.
  view.MessageList()->setCurrentRow(1);
  EXPECT_EQ(view.Memo()->textCursor().selectedText(), "q");
  view.hide();
}

// Only the sound child is deleted; the image child "$Pointer" survives, and both the memo and the
// script end up empty.
TEST_F(RecEditViewTest, ClearDeletesOnlySoundChildren) {
  data->Script = "a/@x=1;";
  new TObj(rec, "voice", kKindSound, 0);
  new TObj(rec, "$Pointer", kKindImage, 0);
  TRecEditView view(form, nullptr);
  view.show();
  QTest::mouseClick(view.ClearButton(), Qt::LeftButton);
  EXPECT_EQ(view.Memo()->toPlainText(), "");
  EXPECT_EQ(data->Script, "");
  ASSERT_EQ(rec->Children.size(), 1u);
  EXPECT_EQ(rec->Children[0]->Name, "$Pointer");
  view.hide();
}

}  // namespace
