// The connector editor's window: the buttons and boxes reach the editor and
// the widgets show what it holds afterwards.

#include "ui/editors/qt/ConnectorEditView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "model/Connector.h"
#include "model/Obj.h"
#include "script/Prog.h"
#include "ui/editors/ConnectorEditF.h"

namespace {

QPushButton* ButtonNamed(QWidget& view, const char* text) {
  for (QPushButton* button : view.findChildren<QPushButton*>())
    if (button->text() == QString::fromUtf8(text)) return button;
  return nullptr;
}

TEST(ConnectorEditView, AddingAndTypingAPositionShowInTheWindow) {
  TProgF compiler;
  TObj root(nullptr, "root", kKindControl, 0);
  TObj* part = new TObj(&root, "P", kKindControl, 0);
  part->Width = 100, part->Height = 60;
  TConnectorEditF editor;
  editor.SetTarget(part);
  editor.FormShow();
  TConnectorEditView view(editor, nullptr);
  auto* list = view.findChild<QListWidget*>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0);
  EXPECT_FALSE(ButtonNamed(view, "ｺﾈｸﾀ削除")->isEnabled());

  QTest::mouseClick(ButtonNamed(view, "ｺﾈｸﾀ追加"), Qt::LeftButton);
  ASSERT_EQ(part->Connectors.size(), 1u);
  EXPECT_EQ(list->count(), 1);
  EXPECT_TRUE(ButtonNamed(view, "ｺﾈｸﾀ削除")->isEnabled());

  QComboBox* position = nullptr;
  for (QComboBox* box : view.findChildren<QComboBox*>())
    if (box->isEditable() && box->count() == 5) position = box;
  ASSERT_NE(position, nullptr);
  position->lineEdit()->selectAll();
  QTest::keyClicks(position->lineEdit(), "12.5,-4");
  QTest::keyClick(position->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(part->Connectors[0]->X, 12.5);
  EXPECT_EQ(part->Connectors[0]->Y, 4);
  EXPECT_EQ(position->currentText(), QString("12.5,-4.0"));
  EXPECT_TRUE(list->item(0)->text().startsWith(QString::fromUtf8("ｺﾈｸﾀ0 (X=12.5,Y=-4.0),10")));
  editor.FormHide();
}

}  // namespace
