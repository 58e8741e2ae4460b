// The create-table dialog's window: a click in the grid selects from the
// first cell, the headers and caption follow, sized and moved sections reach
// the dialog, and a kind button makes the part and closes the window.

#include "ui/tables/qt/AddTableObjView.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "platform/ModalResult.h"
#include "support/qt/FocusKeys.h"
#include "ui/TableDialogFixture.h"

namespace {

class AddTableView : public TableDialogTest {};

TEST_F(AddTableView, AClickSelectsFromTheFirstCellAndAButtonMakesThePart) {
  TAddTableObjF dialog;
  dialog.TargetParent = Holder(1024, 768);
  TAddTableObjView view(dialog, nullptr);
  view.show();
  QTableWidget* grid = view.Grid();
  EXPECT_EQ(view.windowTitle(), QString::fromUtf8("表グラフ作成 - 1 x 1"));
  // Grid cell (3, 4) is data column 2 and row 3.
  const QRect cell = grid->visualRect(grid->model()->index(3, 2));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(dialog.Selection.Left, 1);
  EXPECT_EQ(dialog.Selection.Right, 3);
  EXPECT_EQ(dialog.Selection.Bottom, 4);
  EXPECT_EQ(view.windowTitle(), QString::fromUtf8("表グラフ作成 - 3 x 4"));
  EXPECT_EQ(grid->selectedRanges().size(), 1);
  EXPECT_EQ(grid->selectedRanges()[0].rowCount(), 4);
  EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("D2"));
  EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), QStringLiteral("(D3)"));

  grid->horizontalHeader()->resizeSection(0, 90);
  EXPECT_EQ(dialog.ColWidths[1], 90);
  // A moved column takes its width along; the grid keeps its order.
  grid->horizontalHeader()->moveSection(0, 2);
  EXPECT_EQ(dialog.ColWidths[3], 90);
  EXPECT_EQ(dialog.ColWidths[1], 45);
  EXPECT_EQ(grid->horizontalHeader()->logicalIndex(0), 0);
  EXPECT_EQ(grid->columnWidth(2), 90);

  QTest::mouseClick(view.Button(TTableKindButton::Bar), Qt::LeftButton);
  ASSERT_NE(dialog.CreatedPart.Get(), nullptr);
  EXPECT_EQ(view.result(), kModalOk);
  EXPECT_EQ(Table(dialog.CreatedPart.Get()).ColCount, 3);
  EXPECT_EQ(Table(dialog.CreatedPart.Get()).RowCount, 4);
}

// Enter in the grid, which has the focus, moves down a cell and leaves the
// window open; the boxes reach the dialog and the button makes the part.
TEST_F(AddTableView, EnterInTheGridMovesDownAndTheBoxesReachTheDialog) {
  TAddTableObjF dialog;
  dialog.TargetParent = Holder(1024, 768);
  TAddTableObjView view(dialog, nullptr);
  view.show();
  view.InputEnableBox()->click();
  view.MinLabelBox()->click();
  EXPECT_FALSE(dialog.InputEnableChecked);
  EXPECT_FALSE(dialog.MinLabelChecked);
  ASSERT_EQ(GiveFocus(view.Grid()), view.Grid());
  PressOnFocus(Qt::Key_Return);
  PressOnFocus(Qt::Key_Enter);
  EXPECT_EQ(dialog.CreatedPart.Get(), nullptr);
  EXPECT_TRUE(view.isVisible());
  EXPECT_EQ(view.windowTitle(), QString::fromUtf8("表グラフ作成 - 1 x 3"));
  EXPECT_EQ(view.Grid()->currentRow(), 2);
  EXPECT_TRUE(view.Grid()->selectionModel()->isSelected(view.Grid()->model()->index(2, 0)));
  QTest::mouseClick(view.Button(TTableKindButton::Line), Qt::LeftButton);
  ASSERT_NE(dialog.CreatedPart.Get(), nullptr);
  EXPECT_EQ(view.result(), kModalOk);
  EXPECT_EQ(Table(dialog.CreatedPart.Get()).RowCount, 3);
  EXPECT_EQ(Table(dialog.CreatedPart.Get()).DispItems.at(0).inputenablemode, 0);
}

}  // namespace
