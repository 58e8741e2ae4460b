// The create-table dialog: the range, headers and caption; the part each
// kind button makes, its size, its label and limit tables; a part too large
// for its board.

#include "ui/tables/AddTableObjF.h"

#include <algorithm>

#include "TableDialogFixture.h"
#include "model/ChangeCode.h"
#include "ui/tables/TableParts.h"

namespace {

class AddTable : public TableDialogTest {
 protected:
  // A dialog over parent with selection (left, top)-(right, bottom) whose
  // button was pressed; the part it made.
  TObj* Make(TObj* parent, TTableKindButton button, TGridSelection selection = {}) {
    // Make keeps this order: the parent before FormShow, the selection after it, and RefreshRange
    // before the button, so the part is built from the range the caption shows. CreatedPart stays
    // null when nothing is made, as CancelMakesNothing checks.
    dialog.TargetParent = parent;
    dialog.FormShow();
    dialog.Selection = selection;
    dialog.RefreshRange();
    dialog.TableObjBtnClick(button);
    return dialog.CreatedPart.Get();
  }
  TAddTableObjF dialog;
};

// The caption size is Right x Bottom. A selection not starting at 1,1 adds the shown range, one
// less than the grid indices: {2,3,4,6} gives columns D1-D3 (Left-1 to Right-1) and rows 2-5
// (Top-1 to Bottom-1).
TEST_F(AddTable, TheCaptionAndHeadersFollowTheSelection) {
  struct TCase {
    TGridSelection selection;
    const char* caption;
  };
  const TCase cases[] = {
      {{1, 1, 1, 1}, "表グラフ作成 - 1 x 1"},
      {{1, 1, 3, 4}, "表グラフ作成 - 3 x 4"},
      {{2, 3, 4, 6}, "表グラフ作成 - 4 x 6 (表示範囲 D1-D3,2-5)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.caption);
    dialog.Selection = c.selection;
    dialog.RefreshRange();
    EXPECT_EQ(dialog.Caption, c.caption);
  }
  // Both header lists include index 0. After the last case, headers inside the shown range read
  // plainly (D3, row 5) and those just past it are bracketed ((D4), (6)); row headers carry a
  // leading space.
  ASSERT_EQ(dialog.ColumnHeaders.size(), 9u);
  ASSERT_EQ(dialog.RowHeaders.size(), 100u);
  EXPECT_EQ(dialog.ColumnHeaders[3], "D3");
  EXPECT_EQ(dialog.ColumnHeaders[4], "(D4)");
  EXPECT_EQ(dialog.RowHeaders[5], " 5");
  EXPECT_EQ(dialog.RowHeaders[6], " (6)");
}

TEST_F(AddTable, AClickOnOneCellSelectsFromTheFirstCellToIt) {
  dialog.FormShow();
  dialog.Selection = {3, 4, 3, 4};
  // A single cell {3,4,3,4} is widened to start at 1,1, giving {1,1,3,4} and the 3 x 4 caption; a
  // range of more than one cell is kept as it is.
  dialog.TableStrGridClick();
  EXPECT_EQ(dialog.Selection.Left, 1);
  EXPECT_EQ(dialog.Selection.Top, 1);
  EXPECT_EQ(dialog.Selection.Right, 3);
  EXPECT_EQ(dialog.Selection.Bottom, 4);
  EXPECT_EQ(dialog.Caption, "表グラフ作成 - 3 x 4");
  // A range stays as dragged.
  dialog.Selection = {2, 2, 3, 3};
  dialog.TableStrGridClick();
  EXPECT_EQ(dialog.Selection.Left, 2);
}

TEST_F(AddTable, TheLineButtonOnTheFirstCellMakesAGraphWithItsLabelAndLimitTables) {
  TObj* part = Make(Holder(1024, 768), TTableKindButton::Line);
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(dialog.CloseRequested);
  TTableObjData& table = Table(part);
  EXPECT_EQ(table.ColCount, 1);
  EXPECT_EQ(table.RowCount, 1);
  EXPECT_EQ(part->Width, 40);
  EXPECT_EQ(part->Height, 480);
  EXPECT_EQ(ChildNames(part), (std::vector<std::string>{"Label", "Max", "Min"}));
  const TTableDispItem& item = table.DispItems.at(0);
  EXPECT_EQ(item.Kind(), TDisplayKind::Line);
  EXPECT_EQ(item.xhidescale, 1);
  EXPECT_EQ(item.yhidescale, 1);
  EXPECT_EQ(item.inputenablemode, 1);
  EXPECT_FALSE(part->Memo.empty());

  TObj* min = Child(part, "Min");
  TObj* max = Child(part, "Max");
  // Each limit table's script copies its one cell into the graph's YMin or YMax, so cells 0 and 1
  // become the graph's range, as ymax "1" shows.
  EXPECT_EQ(min->Source, "@@Set(\"YMin\",@D[0][0]);\r\n");
  EXPECT_EQ(max->Source, "@@Set(\"YMax\",@D[0][0]);\r\n");
  EXPECT_EQ(Table(min).Cells, std::vector<std::string>{"0"});
  EXPECT_EQ(Table(max).Cells, std::vector<std::string>{"1"});
  EXPECT_EQ(min->Width, 100);
  EXPECT_EQ(min->Height, 40);
  // -20 is half the graph's 40 width and 50 is half the limit table's 100 width, the same rule the
  // last check writes out with the label's width. Max and Min sit at plus and minus half the 480
  // height.
  EXPECT_EQ(min->X, -20 - 50);
  EXPECT_EQ(min->Y, -240);
  EXPECT_EQ(max->Y, 240);
  EXPECT_EQ(Table(min).DispItems.at(0).walltype, 0);
  EXPECT_EQ(Table(min).DispItems.at(0).yscalealign, 2);
  EXPECT_EQ(item.ymax, "1");

  // The graph's range follows the limit table's cell at once.
  Table(min).SetCellText(0, 0, "-5");
  // Setting the cell is enough: no other call is made before the graph's ymin is read.
  EXPECT_EQ(Table(part).DispItems.at(0).ymin, "-5");

  TObj* label = Child(part, "Label");
  EXPECT_EQ(label->Kind, kKindText);
  EXPECT_EQ(label->MouseFlags & 0x0F, 0);
  EXPECT_DOUBLE_EQ(label->X, -20 - 0.5 * label->Width);
}

TEST_F(AddTable, EachKindButtonGivesItsSizeKindAndRange) {
  struct TCase {
    TTableKindButton button;
    TGridSelection selection;
    int columns, rows, width, height;
    TDisplayKind kind;
    std::int32_t colS, rowS;
    std::vector<std::string> children;
  };
  const TCase cases[] = {
      {TTableKindButton::Bar, {2, 3, 4, 6}, 4, 6, 480, 480, TDisplayKind::Bar, 1, 2, {"Label", "Max", "Min"}},
      {TTableKindButton::Area, {1, 1, 2, 5}, 2, 5, 200, 480, TDisplayKind::Area, 0, 0, {"Label", "Max", "Min"}},
      {TTableKindButton::Pie, {1, 1, 1, 4}, 1, 4, 240, 240, TDisplayKind::Pie, 0, 0, {"Label"}},
      {TTableKindButton::EmptyTable, {1, 1, 2, 2}, 2, 2, 360, 160, TDisplayKind::Table, 0, 0, {"Label"}},
  };
  for (const TCase& c : cases) {
    // Each case builds its own dialog, so no selection, flag or part of an earlier case carries
    // over. For Bar {2,3,4,6} the item's cols and rows are 1 and 2 (Left-1 and Top-1); a selection
    // at 1,1 gives 0 and 0.
    SCOPED_TRACE(static_cast<int>(c.button));
    TAddTableObjF one;
    one.TargetParent = Holder(1024, 768);
    one.FormShow();
    one.Selection = c.selection;
    one.TableObjBtnClick(c.button);
    TObj* part = one.CreatedPart.Get();
    ASSERT_NE(part, nullptr);
    TTableObjData& table = Table(part);
    EXPECT_EQ(table.ColCount, c.columns);
    EXPECT_EQ(table.RowCount, c.rows);
    EXPECT_EQ(part->Width, c.width);
    EXPECT_EQ(part->Height, c.height);
    EXPECT_EQ(table.DispItems.at(0).Kind(), c.kind);
    EXPECT_EQ(table.DispItems.at(0).cols, c.colS);
    EXPECT_EQ(table.DispItems.at(0).rows, c.rowS);
    EXPECT_EQ(ChildNames(part), c.children);
    if (c.kind == TDisplayKind::Pie) {
      EXPECT_EQ(table.DispItems.at(0).walltype, 0);
    }
    if (c.kind == TDisplayKind::Table) {
      EXPECT_EQ(table.Settings.fontsize, 20.0f);
      EXPECT_EQ(table.Settings.framelinewidth, 2);
      EXPECT_EQ(table.DispItems.at(0).yhidescale, 0);
    }
  }
}

TEST_F(AddTable, TheNumberedTableHoldsEachCellsIndexColumnByColumn) {
  TObj* part = Make(Holder(1024, 768), TTableKindButton::NumberedTable, {1, 1, 2, 3});
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(Table(part).Cells, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
}

TEST_F(AddTable, AnEmptyTableFitsItsParentKeepingItsProportions) {
  // The 9 x 20 table fits the 1024 x 768 holder at 777 x 768, the numbers of the first FitBoxInto
  // case below, while every column width stays 45.
  TObj* part = Make(Holder(1024, 768), TTableKindButton::EmptyTable, {1, 1, 9, 20});
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Width, 777);
  EXPECT_EQ(part->Height, 768);
  const std::vector<std::int32_t> widths(9, 45);
  EXPECT_EQ(Table(part).ColWidths, widths);
}

TEST_F(AddTable, FittingABoxScalesByWidthThenHeightAndASizeOfNothingLimitsNothing) {
  struct TCase {
    int w, h, pw, ph, ew, eh;
  };
  const TCase cases[] = {
      {1620, 1600, 1024, 768, 777, 768},
      {1620, 1600, 1024, 2000, 1024, 1011},
      {100, 80, 1024, 768, 100, 80},
      {1620, 1600, 0, 0, 1620, 1600},
      {1620, 1600, 0, 800, 810, 800},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.pw << "x" << c.ph);
    // Traced: 1620 x 1600 in 1024 x 768 is cut to width 1024 first, giving height 1600*1024/1620 =
    // 1011.4. That is still over 768, so the height becomes 768 and the width 1620*768/1600 =
    // 777.6, both truncated. With height 2000 the width step alone fits (1024 x 1011). A parent
    // side of 0 sets no limit, so 0 x 800 gives 810 x 800 and 0 x 0 leaves the box as is.
    const auto [w, h] = FitBoxInto(c.w, c.h, c.pw, c.ph);
    EXPECT_EQ(w, c.ew);
    EXPECT_EQ(h, c.eh);
  }
}

TEST_F(AddTable, WithoutTheMinimumBoxOnlyMaxIsMadeAndTheGraphStartsAtZero) {
  dialog.MinLabelChecked = false;
  TObj* part = Make(Holder(1024, 768), TTableKindButton::Line);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(ChildNames(part), (std::vector<std::string>{"Label", "Max"}));
  EXPECT_EQ(Table(part).DispItems.at(0).ymin, "0");
}

TEST_F(AddTable, WithoutInputTheMemoIsEmptyAndTheItemTakesNoInput) {
  dialog.InputEnableChecked = false;
  TObj* part = Make(Holder(1024, 768), TTableKindButton::Bar);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Memo, "");
  EXPECT_EQ(Table(part).DispItems.at(0).inputenablemode, 0);
}

TEST_F(AddTable, APartLargerThanItsBoardIsScaledToFitWithTheHubToldAndTheScaleBaked) {
  TObj* board = Board(200, 100);
  TObj* part = Make(board, TTableKindButton::Bar, {1, 1, 3, 5});
  ASSERT_NE(part, nullptr);
  // Each of the three change codes must reach the hub exactly once, not merely at least once.
  const auto has = [&](TChangeCode code) {
    return std::count(hub.Codes.begin(), hub.Codes.end(), CodeNumber(code)) == 1;
  };
  EXPECT_TRUE(has(TChangeCode::ScaleX));
  EXPECT_TRUE(has(TChangeCode::ScaleY));
  EXPECT_TRUE(has(TChangeCode::SendApplyMag));
  // 600 x 480 on 200 x 100: the height decides (4.8).
  EXPECT_DOUBLE_EQ(part->ScaleX, 1.0);
  EXPECT_LE(part->Width, 200);
  EXPECT_LE(part->Height, 100);
  EXPECT_GE(part->Height, 99);
}

TEST_F(AddTable, ABoardOfNoSizeLimitsNothing) {
  TObj* board = Board(0, 0);
  TObj* part = Make(board, TTableKindButton::Bar, {1, 1, 3, 5});
  ASSERT_NE(part, nullptr);
  // A 0 x 0 board leaves the natural 600 x 480 and sends no SendApplyMag.
  EXPECT_EQ(part->Width, 600);
  EXPECT_EQ(part->Height, 480);
  EXPECT_DOUBLE_EQ(part->ScaleX, 1.0);
  EXPECT_TRUE(std::find(hub.Codes.begin(), hub.Codes.end(), CodeNumber(TChangeCode::SendApplyMag)) == hub.Codes.end());
}

TEST_F(AddTable, ASizeMovesWithItsColumnAndReachesTheTable) {
  dialog.FormShow();
  dialog.ColWidths[1] = 30;
  // Moving column 1 to 3 carries its width 30 along, and column 1 is 45 afterwards; moving row 2
  // to 1 carries its 50 the same way.
  dialog.TableStrGridMoved(true, 1, 3);
  EXPECT_EQ(dialog.ColWidths[3], 30);
  EXPECT_EQ(dialog.ColWidths[1], 45);
  dialog.RowHeights[2] = 50;
  dialog.TableStrGridMoved(false, 2, 1);
  EXPECT_EQ(dialog.RowHeights[1], 50);
  // Out of the grid: nothing moves.
  dialog.TableStrGridMoved(true, 0, 3);
  dialog.TableStrGridMoved(true, 3, 10);
  EXPECT_EQ(dialog.ColWidths[3], 30);
  TObj* part = Make(Holder(1024, 768), TTableKindButton::EmptyTable, {1, 1, 3, 2});
  ASSERT_NE(part, nullptr);
  // The part takes the first 3 column widths and 2 row heights of the grid, the moved sizes
  // included; the other row is 20.
  EXPECT_EQ(Table(part).ColWidths, (std::vector<std::int32_t>{45, 45, 30}));
  EXPECT_EQ(Table(part).RowHeights, (std::vector<std::int32_t>{50, 20}));
}

TEST_F(AddTable, CancelMakesNothing) {
  TObj* holder = Holder(1024, 768);
  dialog.TargetParent = holder;
  dialog.FormShow();
  dialog.CancelBtnClick();
  EXPECT_TRUE(dialog.CloseRequested);
  EXPECT_EQ(dialog.CreatedPart.Get(), nullptr);
  EXPECT_TRUE(holder->Children.empty());
}

// Enter moves to the next cell as in the data editor (down, then on at the
// next column's top), the range following it; it makes no part.
TEST_F(AddTable, EnterMovesToTheNextCellAndMakesNothing) {
  struct TCase {
    TGridSelection from;
    int right, bottom;
  };
  const TCase cases[] = {
      {{1, 1, 1, 1}, 1, 2},
      {{1, 1, 2, 3}, 2, 4},
      {{2, 3, 4, 6}, 4, 7},
      {{1, 1, 3, TAddTableObjF::kGridRows - 1}, 4, 1},
      {{1, 1, TAddTableObjF::kGridColumns - 1, TAddTableObjF::kGridRows - 1}, TAddTableObjF::kGridColumns - 1, 1},
  };
  TObj* holder = Holder(1024, 768);
  for (const TCase& c : cases) {
    // Enter extends Right or Bottom by one cell down: {1,1,1,1} ends at 1,2 and {2,3,4,6} at 4,7,
    // with Left and Top reset to 1. On the last grid row it goes to row 1 of the next column (3
    // becomes 4). In the last column it stays in that column at row 1. The 'a' typed first still
    // makes no part.
    SCOPED_TRACE(testing::Message() << c.from.Right << "," << c.from.Bottom);
    dialog.TargetParent = holder;
    dialog.FormShow();
    dialog.Selection = c.from;
    dialog.TableStrGridKeyPress('a');
    dialog.TableStrGridKeyPress('\r');
    EXPECT_EQ(dialog.Selection.Left, 1);
    EXPECT_EQ(dialog.Selection.Top, 1);
    EXPECT_EQ(dialog.Selection.Right, c.right);
    EXPECT_EQ(dialog.Selection.Bottom, c.bottom);
    EXPECT_EQ(dialog.Caption, "表グラフ作成 - " + std::to_string(c.right) + " x " + std::to_string(c.bottom));
    EXPECT_FALSE(dialog.CloseRequested);
    EXPECT_EQ(dialog.CreatedPart.Get(), nullptr);
  }
  EXPECT_TRUE(holder->Children.empty());
}

}  // namespace
