// The connector editor's window: the buttons and boxes reach the editor and
// the widgets show what it holds afterwards; keys go to the widget that has
// the focus, as the keyboard sends them.

#include "ui/editors/qt/ConnectorEditView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "model/Connector.h"
#include "model/Obj.h"
#include "script/Prog.h"
#include "support/qt/FocusKeys.h"
#include "ui/editors/ConnectorEditF.h"

namespace {

QPushButton* ButtonNamed(QWidget& view, const char* text) {
  for (QPushButton* button : view.findChildren<QPushButton*>())
    if (button->text() == QString::fromUtf8(text)) return button;
  return nullptr;
}

class ConnectorEditView : public testing::Test {
 protected:
  ConnectorEditView() {
    part->Width = 100, part->Height = 60;
    editor.SetTarget(part);
    editor.FormShow();
  }
  ~ConnectorEditView() override { editor.FormHide(); }

  // The position box: the editable box with the five presets.
  static QComboBox* PositionBox(QWidget& view) {
    for (QComboBox* box : view.findChildren<QComboBox*>())
      if (box->isEditable() && box->count() == 5) return box;
    return nullptr;
  }

  TProgF compiler;
  TObj root{nullptr, "root", kKindControl, 0};
  TObj* part = new TObj(&root, "P", kKindControl, 0);
  TConnectorEditF editor;
};

TEST_F(ConnectorEditView, AddingShowsTheConnectorInTheList) {
  TConnectorEditView view(editor, nullptr);
  auto* list = view.findChild<QListWidget*>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0);
  EXPECT_FALSE(ButtonNamed(view, "ｺﾈｸﾀ削除")->isEnabled());
  QTest::mouseClick(ButtonNamed(view, "ｺﾈｸﾀ追加"), Qt::LeftButton);
  ASSERT_EQ(part->Connectors.size(), 1u);
  EXPECT_EQ(list->count(), 1);
  EXPECT_TRUE(ButtonNamed(view, "ｺﾈｸﾀ削除")->isEnabled());
}

// A typed position is applied by Enter and by leaving the box, and Enter
// presses no button of the dialog (none deletes the connector).
TEST_F(ConnectorEditView, ATypedPositionIsAppliedByEnterOrByLeavingTheBox) {
  struct TCase {
    const char* name;
    Qt::Key key;
  };
  for (const TCase& c : {TCase{"Return", Qt::Key_Return}, TCase{"Enter", Qt::Key_Enter}, TCase{"Tab", Qt::Key_Tab}}) {
    SCOPED_TRACE(c.name);
    editor.AddBtnClick();
    TConnectorEditView view(editor, nullptr);
    QComboBox* position = PositionBox(view);
    ASSERT_NE(position, nullptr);
    ASSERT_NE(GiveFocus(position), nullptr);
    position->lineEdit()->selectAll();
    TypeOnFocus("12.5,-4");
    PressOnFocus(c.key);
    ASSERT_EQ(part->Connectors.size(), 1u);
    EXPECT_EQ(part->Connectors[0]->X, 12.5);
    EXPECT_EQ(part->Connectors[0]->Y, 4);
    EXPECT_TRUE(view.isVisible());
    auto* list = view.findChild<QListWidget*>();
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().startsWith(QString::fromUtf8("ｺﾈｸﾀ0 (X=12.5,Y=-4.0),10")));
    EXPECT_EQ(position->currentText(), QString("12.5,-4.0"));
    view.close();
    editor.DeleteBtnClick();
  }
}

TEST_F(ConnectorEditView, EnterInTheSizeBoxSetsTheRadius) {
  editor.AddBtnClick();
  TConnectorEditView view(editor, nullptr);
  QComboBox* size = nullptr;
  for (QComboBox* box : view.findChildren<QComboBox*>())
    if (box->isEditable() && box->count() == 7) size = box;
  ASSERT_NE(size, nullptr);
  ASSERT_NE(GiveFocus(size), nullptr);
  size->lineEdit()->selectAll();
  TypeOnFocus("25");
  PressOnFocus(Qt::Key_Return);
  ASSERT_EQ(part->Connectors.size(), 1u);
  EXPECT_EQ(part->Connectors[0]->Radius, 25);
}

}  // namespace
