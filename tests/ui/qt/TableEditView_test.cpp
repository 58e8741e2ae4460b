// The table data editor's window: typing and leaving a cell reach the part,
// the counts, Enter and the pop-up rules show in the grid, the quick chart
// buttons, and closing reports one replacement.

#include "ui/tables/qt/TableEditView.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <iterator>

#include "platform/ModalResult.h"
#include "script/RunSelection.h"
#include "ui/TableDialogFixture.h"

namespace {

class TableEditView : public TableDialogTest {
 protected:
  TObj* MakeTable(int columns, int rows, std::vector<std::string> cells) {
    TObj* holder = Holder(1024, 768);
    TObj* part = new TObj(holder, "T", kKindTable, 0);
    Table(part).SetTableSize(columns, rows, false);
    Table(part).Cells = std::move(cells);
    SelectPart(part);
    return part;
  }
  static QString Shown(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
  }
};

TEST_F(TableEditView, TypedCellsReachThePartWhenLeftAndCountsReflowTheGrid) {
  TObj* part = MakeTable(2, 3, {"a", "b", "c", "d", "e", "f"});
  TTableEditF editor(nullptr);
  editor.FormShow();
  TTableEditView view(editor, nullptr);
  view.show();
  QTableWidget* grid = view.Grid();
  EXPECT_EQ(view.windowTitle(), QString::fromUtf8("表ｸﾞﾗﾌ - T [2][3]:6"));
  EXPECT_EQ(grid->columnCount(), 2);
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("D1"));
  EXPECT_EQ(Shown(grid, 2, 1), QStringLiteral("f"));

  grid->setCurrentCell(0, 0);
  grid->item(0, 0)->setText(QStringLiteral("typed"));
  EXPECT_EQ(Table(part).Cells[0], "a");
  grid->setCurrentCell(1, 0);
  EXPECT_EQ(Table(part).Cells[0], "typed");

  view.RowCount()->selectAll();
  QTest::keyClicks(view.RowCount(), "2");
  QTest::keyClick(view.RowCount(), Qt::Key_Return);
  EXPECT_EQ(Table(part).RowCount, 2);
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(Shown(grid, 0, 1), QStringLiteral("c"));
  // The arrows step through the editor.
  view.ColCount()->stepUp();
  EXPECT_EQ(Table(part).ColCount, 3);
  EXPECT_EQ(grid->columnCount(), 3);

  grid->setFocus();
  grid->setCurrentCell(1, 2);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_EQ(grid->currentColumn(), 2);

  view.PickFill(TFillRule::ZeroToN);
  EXPECT_EQ(Shown(grid, 1, 1), QStringLiteral("4"));
  EXPECT_EQ(Table(part).Cells[3], "4");

  QTest::mouseClick(view.CloseButton(), Qt::LeftButton);
  EXPECT_EQ(view.result(), kModalOk);
  editor.FormHide();
  ASSERT_EQ(hub.Replacements.size(), 1u);
  EXPECT_EQ(hub.Replacements[0].New, part);
}

// Typing opens the cell's line editor; Enter there must carry the text into
// the part before the selection moves on, and the next Enter must not put
// the part's old text back into the cell left before.
TEST_F(TableEditView, EnterAfterTypingWritesEachTypedCellIntoThePart) {
  TObj* part = MakeTable(2, 3, {"", "", "", "", "", ""});
  TTableEditF editor(nullptr);
  editor.FormShow();
  TTableEditView view(editor, nullptr);
  view.show();
  QTableWidget* grid = view.Grid();
  grid->setFocus();
  grid->setCurrentCell(0, 0);
  const char* typed[] = {"30", "50", "20", "80"};
  for (std::size_t n = 0; n < std::size(typed); ++n) {
    QTest::keyClicks(grid, QString::fromLatin1(typed[n], 1));
    auto* line = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(line, nullptr) << "no cell editor opened for " << typed[n];
    QTest::keyClicks(line, QString::fromLatin1(typed[n] + 1));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(Table(part).Cells.at(n), typed[n]);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(Table(part).Cells, (std::vector<std::string>{"30", "50", "20", "80", "", ""}));
  for (int n = 0; n < 4; ++n) EXPECT_EQ(Shown(grid, n % 3, n / 3), QString::fromLatin1(typed[n]));
  EXPECT_EQ(grid->currentRow(), 1);
  EXPECT_EQ(grid->currentColumn(), 1);

  // A cell still being typed when the editor closes is kept as well.
  QTest::keyClicks(grid, QStringLiteral("7"));
  QTest::mouseClick(view.CloseButton(), Qt::LeftButton);
  EXPECT_EQ(Table(part).Cells.at(4), "7");
  editor.FormHide();
  EXPECT_EQ(hub.Replacements.size(), 1u);
}

TEST_F(TableEditView, AQuickGraphButtonMakesTheLimitTablesAndAMovedColumnTakesItsData) {
  TObj* part = MakeTable(2, 2, {"1", "2", "30", "4"});
  TTableEditF editor(nullptr);
  editor.FormShow();
  TTableEditView view(editor, nullptr);
  view.show();
  view.Grid()->horizontalHeader()->moveSection(0, 1);
  EXPECT_EQ(Table(part).Cells, (std::vector<std::string>{"30", "4", "1", "2"}));
  EXPECT_EQ(Shown(view.Grid(), 0, 0), QStringLiteral("30"));
  QTest::mouseClick(view.ChartButton(TQuickChart::Bar), Qt::LeftButton);
  EXPECT_EQ(Table(part).DispItems.at(0).Kind(), TDisplayKind::Bar);
  ASSERT_NE(Child(part, "Max"), nullptr);
  EXPECT_EQ(Table(Child(part, "Max")).Cells.at(0), "30");
}

TEST_F(TableEditView, ThePictureButtonsShowOurArtAndAreNamedByWhatTheyDo) {
  MakeTable(1, 1, {"1"});
  TTableEditF editor(nullptr);
  editor.FormShow();
  TTableEditView view(editor, nullptr);
  QStringList tips;
  for (const QPushButton* button : view.findChildren<QPushButton*>()) {
    if (!button->text().isEmpty()) continue;
    tips << button->toolTip();
    // A picture that did not load would leave an empty button.
    EXPECT_FALSE(button->icon().pixmap(button->iconSize()).isNull()) << button->toolTip().toStdString();
  }
  EXPECT_EQ(tips, (QStringList{"表ｸﾞﾗﾌ設定", "表データを開く", "表データを保存", "表", "折れ線", "棒ｸﾞﾗﾌ"}));
  editor.FormHide();
}

}  // namespace
