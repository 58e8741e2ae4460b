// The display-settings window: the item tabs and buttons, a colour chosen
// from its list, a typed size, the preview shown, and Cancel giving the
// records back.

#include "ui/tables/qt/TableConfigView.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include "parts/table/TableStream.h"
#include "platform/ModalResult.h"
#include "ui/TableDialogFixture.h"

namespace {

class TableConfigView : public TableDialogTest {};

// Every edit goes straight into the table data, so Cancel has to put it back; the stream bytes
// taken first are compared at the end to prove it did.
TEST_F(TableConfigView, TheButtonsAndListsReachTheRecordsAndCancelGivesThemBack) {
  TObj* part = new TObj(Holder(1024, 768), "T", kKindTable, 0);
  part->SetSize(300, 200, nullptr);
  TTableObjData& table = Table(part);
  const std::vector<std::uint8_t> before = WriteTableStream(table);
  TTableConfigF dialog;
  dialog.TableData = &table;
  TTableConfigView view(dialog, nullptr);
  view.show();
  EXPECT_EQ(view.ItemTabs()->count(), 1);
  // The preview pixmap is drawn as soon as the window is shown.
  EXPECT_FALSE(view.PreviewLabel()->pixmap().isNull());

  // Adding an item appends a tab named by its number, selects it, and grows DispItems right away.
  QTest::mouseClick(view.Button("表示追加"), Qt::LeftButton);
  EXPECT_EQ(view.ItemTabs()->count(), 2);
  EXPECT_EQ(view.ItemTabs()->tabText(1), QStringLiteral("表示 2"));
  EXPECT_EQ(view.ItemTabs()->currentIndex(), 1);
  EXPECT_EQ(table.DispItems.size(), 2u);
  QTest::mouseClick(view.Button("<<"), Qt::LeftButton);
  EXPECT_EQ(view.ItemTabs()->currentIndex(), 0);

  // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
  // emits it itself; item 4 sets 0x0000FF.
  view.BackgroundColour()->setCurrentIndex(4);
  emit view.BackgroundColour()->activated(4);
  EXPECT_EQ(table.Settings.backcolor1, 0x0000FFu);
  view.FontSize()->setValue(33);
  EXPECT_EQ(table.Settings.fontsize, 33.0f);

  // Cancel leaves the result as kModalCancel and the stream equal to the bytes taken first.
  QTest::mouseClick(view.Button("ｷｬﾝｾﾙ"), Qt::LeftButton);
  EXPECT_EQ(view.result(), kModalCancel);
  EXPECT_EQ(WriteTableStream(table), before);
}

TEST_F(TableConfigView, TheKindButtonsShowOurPicturesAndPressingOneChangesTheKind) {
  TObj* part = new TObj(Holder(1024, 768), "T", kKindTable, 0);
  TTableObjData& table = Table(part);
  TTableConfigF dialog;
  dialog.TableData = &table;
  TTableConfigView view(dialog, nullptr);
  QStringList tips;
  QPushButton* bars = nullptr;
  // Buttons with a caption are skipped; the picture buttons are listed in findChildren order, and
  // each must show a non-null pixmap.
  for (QPushButton* button : view.findChildren<QPushButton*>()) {
    if (!button->text().isEmpty()) continue;
    tips << button->toolTip();
    EXPECT_FALSE(button->icon().pixmap(button->iconSize()).isNull()) << button->toolTip().toStdString();
    if (button->toolTip() == QStringLiteral("棒ｸﾞﾗﾌ")) bars = button;
  }
  EXPECT_EQ(tips, (QStringList{"表", "折れ線", "面ｸﾞﾗﾌ", "棒ｸﾞﾗﾌ", "円ｸﾞﾗﾌ", "XY", "時間", "ﾁｪｯｸ", "ﾎﾞﾀﾝ"}));
  ASSERT_TRUE(bars);
  // Clicking the bar button sets the first item's kind and leaves that button checked.
  QTest::mouseClick(bars, Qt::LeftButton);
  EXPECT_EQ(table.DispItems.at(0).Kind(), TDisplayKind::Bar);
  EXPECT_TRUE(bars->isChecked());
  // The window is rejected so it closes without accepting the change.
  view.reject();
}

}  // namespace
