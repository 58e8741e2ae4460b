// The table data editor: counts, the reflow of cells, the part's size
// following a table's grid, fill rules, Enter, files, one undo step per
// opening, and the quick chart buttons with their limit tables.

#include "ui/tables/TableEditF.h"

#include <fstream>

#include "TableDialogFixture.h"
#include "ui/tables/AddTableObjF.h"
#include "journal/UndoHistory.h"
#include "script/RunSelection.h"
#include "storage/FileM.h"
#include "support/TempDir.h"

namespace {

class TableEdit : public TableDialogTest {
 protected:
  // A table part of columns x rows holding cells under parent (none: a
  // holder of 1024 x 768), selected.
  TObj* MakeTable(int columns, int rows, std::vector<std::string> cells = {}, TObj* parent = nullptr) {
    // Each call without a parent makes a fresh holder on a fresh board, so tables made in a loop
    // never share a parent.
    if (!parent) parent = Holder(1024, 768);
    TObj* part = new TObj(parent, "T", kKindTable, parent->CurPage);
    Table(part).SetTableSize(columns, rows, false);
    // Cells are stored column by column, so for 2 x 3 the list a to f fills column one with a, b,
    // c and column two with d, e, f; an empty list keeps what SetTableSize left.
    if (!cells.empty()) Table(part).Cells = cells;
    // Selecting the part lets a TTableEditF opened afterwards find it through FormShow without
    // being handed it.
    SelectPart(part);
    return part;
  }
  // The part's data cells as the grid shows them, column by column.
  std::vector<std::string> GridCells(const TTableEditF& editor) {
    std::vector<std::string> texts;
    // Grid column 0 and row 0 are headers, so data starts at 1, and walking columns outermost
    // matches the part's column-major Cells order.
    for (int c = 1; c < editor.Grid.Cols(); ++c)
      for (int r = 1; r < editor.Grid.Rows(); ++r) texts.push_back(editor.Grid.Cell(c, r));
    return texts;
  }
};

TEST_F(TableEdit, TheCaptionNamesThePartAndItsCountsAndTheGridShowsItsCells) {
  TObj* part = MakeTable(2, 3, {"a", "b", "c", "d", "e", "f"});
  TTableEditF editor(nullptr);
  editor.FormShow();
  EXPECT_EQ(editor.EditPart.Get(), part);
  // The caption carries the part's name, then the column and row counts in brackets, then the cell
  // count, 2 x 3 = 6.
  EXPECT_EQ(editor.Caption, "表ｸﾞﾗﾌ - T [2][3]:6");
  EXPECT_TRUE(editor.GridVisible);
  EXPECT_EQ(editor.Grid.Cols(), 3);
  // The grid has one header column and row more than the table: 2 x 3 shows as 3 x 4.
  EXPECT_EQ(editor.Grid.Rows(), 4);
  EXPECT_EQ(GridCells(editor), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(editor.ColCountText, "2");
  EXPECT_EQ(editor.RowCountText, "3");
}

TEST_F(TableEdit, WithoutATableTheEditorShowsNothingAndChangesNothing) {
  TObj* holder = Holder(300, 300);
  SelectPart(holder);
  TTableEditF editor(nullptr);
  editor.FormShow();
  // Only a holder with no table child is selected, so nothing opens, and every later call must
  // leave the holder childless and report no replacement.
  EXPECT_EQ(editor.EditPart.Get(), nullptr);
  EXPECT_FALSE(editor.GridVisible);
  EXPECT_EQ(editor.Caption, "表ｸﾞﾗﾌ -");
  editor.CountEditExit(true, "5");
  editor.Fill(TFillRule::ZeroToN);
  editor.ChartTypeBtnClick(TQuickChart::Line);
  editor.FormHide();
  EXPECT_TRUE(holder->Children.empty());
  EXPECT_TRUE(hub.Replacements.empty());
}

TEST_F(TableEdit, APartHoldingATableOnItsPageOpensThatTable) {
  TObj* holder = Holder(300, 300);
  // The table is made on the holder's page 0, which is what lets the selected holder lead to it.
  TObj* table = new TObj(holder, "Inner", kKindTable, 0);
  SelectPart(holder);
  TTableEditF editor(nullptr);
  editor.FormShow();
  EXPECT_EQ(editor.EditPart.Get(), table);
}

TEST_F(TableEdit, CountsAreHeldToTheirRangesAndTheRowArrowsStopShortOfTheTypedLimit) {
  MakeTable(2, 3);
  TTableEditF editor(nullptr);
  editor.FormShow();
  struct TCase {
    bool columns;
    const char* text;
    int count;
  };
  // Columns are held to 1 to 100 and rows to 1 to 1000; text that is not wholly a number, such as
  // "12abc", or that overflows an int, such as "99999999999", counts as 1, as do zero and
  // negatives.
  const TCase cases[] = {
      {true, "0", 1}, {true, "abc", 1}, {true, "12abc", 1}, {true, "250", 100}, {true, "7", 7},
      {false, "1000", 1000}, {false, "-4", 1}, {false, "", 1}, {false, "99999999999", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    editor.CountEditExit(c.columns, c.text);
    const TTableObjData& table = Table(editor.EditPart.Get());
    EXPECT_EQ(c.columns ? table.ColCount : table.RowCount, c.count);
    // The grid follows each accepted count at once, always one more for its header.
    EXPECT_EQ(c.columns ? editor.Grid.Cols() : editor.Grid.Rows(), c.count + 1);
  }
  editor.CountEditExit(false, "1000");
  // Typing 1000 rows puts the arrow's position at 999, and a step up from there leaves 999 rows,
  // so the arrows never reach the limit that typing can.
  EXPECT_EQ(editor.RowCountPos, 999);
  editor.CountArrow(false, 1);
  EXPECT_EQ(Table(editor.EditPart.Get()).RowCount, 999);
  // The last column case above left 7 columns, so one step down gives 6.
  editor.CountArrow(true, -1);
  EXPECT_EQ(Table(editor.EditPart.Get()).ColCount, 6);
}

TEST_F(TableEdit, ANewRowCountReflowsTheCellsFromColumnToColumn) {
  struct TCase {
    const char* rows;
    std::vector<std::string> cells;
  };
  // Cells keep their flat column-major order when the row count changes: 3 rows to 2 keeps the
  // first four, so c and d land in column two; 3 rows to 4 keeps all six and pads with two empty
  // strings.
  const TCase cases[] = {
      {"2", {"a", "b", "c", "d"}},
      {"4", {"a", "b", "c", "d", "e", "f", "", ""}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.rows);
    MakeTable(2, 3, {"a", "b", "c", "d", "e", "f"});
    TTableEditF editor(nullptr);
    editor.FormShow();
    editor.CountEditExit(false, c.rows);
    EXPECT_EQ(Table(editor.EditPart.Get()).Cells, c.cells);
    EXPECT_EQ(GridCells(editor), c.cells);
  }
}

TEST_F(TableEdit, AnotherColumnWidensATableWithinItsParentButNotAGraph) {
  struct TCase {
    int parentWidth;
    TDisplayKind kind;
    int width;
  };
  // Two columns of 64 become three: the width grows by half.
  const TCase cases[] = {
      {1000, TDisplayKind::Table, 300},
      {250, TDisplayKind::Table, 250},
      {1000, TDisplayKind::Line, 200},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.parentWidth);
    TObj* part = MakeTable(2, 3, {}, Holder(c.parentWidth, 768));
    // The first display item's kind decides whether the part counts as a plain table or as a
    // graph.
    Table(part).DispItems[0].disptype = static_cast<std::uint32_t>(c.kind);
    // The part is 200 wide when the editor opens, so a third column asks for 300; a parent 250
    // wide caps it there, and a line graph keeps 200.
    part->SetSize(200, 100, nullptr);
    TTableEditF editor(nullptr);
    editor.FormShow();
    editor.CountEditExit(true, "3");
    EXPECT_EQ(part->Width, c.width);
    EXPECT_EQ(part->Height, 100);
  }
}

TEST_F(TableEdit, AStoredSizeAboveTheLimitIsLoweredInThePart) {
  TObj* part = MakeTable(2, 2);
  // Sizes above 500 are lowered to 500 in the part itself as the editor opens, and the grid shows
  // the lowered width; 30 and 16 stay.
  Table(part).ColWidths = {800, 30};
  Table(part).RowHeights = {16, 900};
  TTableEditF editor(nullptr);
  editor.FormShow();
  EXPECT_EQ(Table(part).ColWidths, (std::vector<std::int32_t>{500, 30}));
  EXPECT_EQ(Table(part).RowHeights, (std::vector<std::int32_t>{16, 500}));
  EXPECT_EQ(editor.Grid.ColWidths[1], 500);
}

TEST_F(TableEdit, FillRulesStepOneMoreThanTheRowCountFromColumnToColumn) {
  struct TCase {
    int columns, rows;
    TFillRule rule;
    std::vector<std::string> cells;
  };
  // Each column starts one past where the row count would end: with 3 rows ZeroToN gives 0, 1, 2
  // then 4, 5, 6, skipping 3, and OneToN adds one. Centred shifts the ZeroToN values down, by 3
  // for 2 x 3 and by 2 for 1 x 5.
  const TCase cases[] = {
      {2, 3, TFillRule::ZeroToN, {"0", "1", "2", "4", "5", "6"}},
      {2, 3, TFillRule::OneToN, {"1", "2", "3", "5", "6", "7"}},
      {2, 3, TFillRule::Centred, {"-3", "-2", "-1", "1", "2", "3"}},
      {1, 5, TFillRule::Centred, {"-2", "-1", "0", "1", "2"}},
      {1, 2, TFillRule::Clear, {"", ""}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rule));
    // Every cell starts as "x", so a rule that left any cell alone would show in the comparison.
    MakeTable(c.columns, c.rows, std::vector<std::string>(static_cast<std::size_t>(c.columns * c.rows), "x"));
    TTableEditF editor(nullptr);
    editor.FormShow();
    editor.Fill(c.rule);
    EXPECT_EQ(Table(editor.EditPart.Get()).Cells, c.cells);
  }
  MakeTable(3, 40);
  TTableEditF editor(nullptr);
  // The generator is seeded before FormShow so the random fill repeats from run to run.
  editor.Random.seed(7);
  editor.FormShow();
  editor.Fill(TFillRule::Random);
  const std::vector<std::string>& cells = Table(editor.EditPart.Get()).Cells;
  ASSERT_EQ(cells.size(), 120u);
  // Counting values under 50 checks loosely that the fill spreads over 0 to 99 rather than sitting
  // at one end.
  int below50 = 0;
  for (const std::string& cell : cells) {
    const int v = std::stoi(cell);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 99);
    below50 += v < 50;
  }
  EXPECT_GT(below50, 20);
  EXPECT_LT(below50, 100);
}

TEST_F(TableEdit, EnterGoesDownThenToTheNextColumnAndStaysInTheLastColumn) {
  MakeTable(2, 2);
  TTableEditF editor(nullptr);
  editor.FormShow();
  // From (1, 1) Enter moves down to (1, 2), then to the top of column 2, then down; from the last
  // cell it goes back to the top of column 2.
  const std::pair<int, int> expected[] = {{1, 2}, {2, 1}, {2, 2}, {2, 1}};
  for (const auto& [col, row] : expected) {
    editor.StringGridKeyPress('\r');
    EXPECT_EQ(editor.Grid.Col, col);
    EXPECT_EQ(editor.Grid.Row, row);
  }
}

TEST_F(TableEdit, TypingIntoACellReachesThePartWhenTheCellIsLeftAndAMoveTakesTheData) {
  TObj* part = MakeTable(2, 2, {"a", "b", "c", "d"});
  TTableEditF editor(nullptr);
  editor.FormShow();
  editor.Grid.SetCell(1, 1, "typed");
  // SetCell alone changes only the grid; the part gets the text when StringGridSelectCell moves
  // away from the cell.
  EXPECT_EQ(Table(part).Cells[0], "a");
  editor.StringGridSelectCell(2, 2);
  EXPECT_EQ(Table(part).Cells[0], "typed");
  // Grid column 1 is data column 0, so width 90 belongs to the first data column.
  editor.Grid.ColWidths[1] = 90;
  // Moving grid column 1 to 2 swaps the two data columns, cells and width together, so the 90 now
  // belongs to the second column.
  editor.StringGridMoved(true, 1, 2);
  EXPECT_EQ(Table(part).Cells, (std::vector<std::string>{"c", "d", "typed", "b"}));
  EXPECT_EQ(Table(part).ColWidths, (std::vector<std::int32_t>{64, 90}));
  // A row move acts within every column: moving row 2 to row 1 swaps c with d and typed with b.
  editor.StringGridMoved(false, 2, 1);
  EXPECT_EQ(Table(part).Cells, (std::vector<std::string>{"d", "c", "b", "typed"}));
  editor.ResetRowColSize();
  // ResetRowColSize brings every width back to 64 and every height to 16.
  EXPECT_EQ(Table(part).ColWidths, (std::vector<std::int32_t>{64, 64}));
  EXPECT_EQ(Table(part).RowHeights, (std::vector<std::int32_t>{16, 16}));
}

TEST_F(TableEdit, TheHourglassShowsOnlyWhileAChangedGridIsWrittenBack) {
  TObj* part = MakeTable(1, 2, {"a", "b"});
  TTableEditF editor(nullptr);
  editor.FormShow();
  // Cursors recorded while the editor opened are cleared so only those from the cell moves below
  // are seen.
  desktop.screenCursors.clear();
  // A move with no changed cell writes nothing back and shows no cursor.
  editor.StringGridSelectCell(1, 2);
  EXPECT_TRUE(desktop.screenCursors.empty());
  editor.Grid.SetCell(1, 1, "typed");
  editor.StringGridSelectCell(1, 1);
  EXPECT_EQ(Table(part).Cells[0], "typed");
  // The hourglass comes before the write and the default cursor after it, with no mouse capture
  // left behind.
  EXPECT_EQ(desktop.screenCursors, (std::vector<int>{kCursorHourGlass, kCursorDefault}));
  EXPECT_FALSE(desktop.HasMouseCapture());
}

TEST_F(TableEdit, OneOpeningIsOneReplacementAndOneUndoBringsThePartBack) {
  TObj* part = MakeTable(2, 3, {"a", "b", "c", "d", "e", "f"});
  TObj* board = part->Root;
  sim.RunRoot = board;
  // Closing the user's step first keeps the editor's changes in a step of their own.
  hub.MarkUndoStep();
  TTableEditF editor(nullptr);
  editor.FormShow();
  editor.Grid.SetCell(1, 1, "x");
  editor.StringGridSelectCell(1, 2);
  editor.Fill(TFillRule::OneToN);
  editor.CountEditExit(true, "4");
  editor.FormHide();
  // A typed cell, a fill and a count change in one opening still give a single replacement when
  // the form hides, naming the same part object as the new one.
  ASSERT_EQ(hub.Replacements.size(), 1u);
  EXPECT_EQ(hub.Replacements[0].New, part);
  EXPECT_EQ(Table(board->FindDescendant("Holder/T")).ColCount, 4);

  hub.MarkUndoStep();
  hub.RequestUndo();
  UndoHistoryOf(&hub)->RunPendingUndo();
  // The part is found by its path rather than through part, so the check holds whatever object the
  // undo puts there.
  TObj* back = board->FindDescendant("Holder/T");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Table(back).ColCount, 2);
  EXPECT_EQ(Table(back).RowCount, 3);
  EXPECT_EQ(Table(back).Cells, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}

// Nothing closes the user's step between making a part and opening the
// editor on it (the engine's step counter may not have moved either): the
// editor's undo step must still bring back the part as it was made, not
// take the making with it.
TEST_F(TableEdit, UndoAfterTheEditorBringsBackThePartAsMadeNotBeforeIt) {
  TObj* part = MakeTable(2, 3, {"a", "b", "c", "d", "e", "f"});
  TObj* board = part->Root;
  sim.RunRoot = board;
  // Reporting a replacement of nothing by the part records its making without closing a step.
  hub.NotifyPartReplace(nullptr, part, -1, nullptr);
  TTableEditF editor(nullptr);
  editor.FormShow();
  editor.Grid.SetCell(1, 1, "x");
  // ApplyGrid writes the typed text to the part without any cell move.
  editor.ApplyGrid();
  editor.FormHide();
  EXPECT_EQ(Table(part).Cells.at(0), "x");

  hub.RequestUndo();
  UndoHistoryOf(&hub)->RunPendingUndo();
  TObj* back = board->FindDescendant("Holder/T");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Table(back).Cells, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  // The next undo takes the making back.
  hub.RequestUndo();
  UndoHistoryOf(&hub)->RunPendingUndo();
  EXPECT_EQ(board->FindDescendant("Holder/T"), nullptr);
}

TEST_F(TableEdit, ANewSelectionWhileOpenReportsEachPartWithItsOwnSnapshot) {
  TObj* holder = Holder(1024, 768);
  TObj* first = MakeTable(1, 1, {"one"}, holder);
  TObj* second = new TObj(holder, "U", kKindTable, 0);
  TTableEditF editor(nullptr);
  editor.FormShow();
  editor.Grid.SetCell(1, 1, "changed");
  editor.ApplyGrid();
  SelectPart(second);
  // Refreshing while open on a new selection reports the first table's changes as their own
  // replacement; the second table's comes only when the form hides.
  editor.Refresh(true);
  EXPECT_EQ(editor.EditPart.Get(), second);
  ASSERT_EQ(hub.Replacements.size(), 1u);
  EXPECT_EQ(hub.Replacements[0].New, first);
  editor.FormHide();
  ASSERT_EQ(hub.Replacements.size(), 2u);
  EXPECT_EQ(hub.Replacements[1].New, second);
}

TEST_F(TableEdit, TheFileButtonsReadAndWriteCsvThroughTheDialogs) {
  TTempDir dir;
  const std::string in = dir.Path + "/in.csv";
  // Rows end in CR LF; two lines of three values become 3 columns by 2 rows.
  std::ofstream(in) << "1,2,3\r\n4,5,6\r\n";
  TObj* part = MakeTable(1, 1);
  TTableEditF editor(nullptr);
  editor.FormShow();
  desktop.AnswerFiles({in});
  editor.ReadBtnClick();
  EXPECT_EQ(Table(part).ColCount, 3);
  EXPECT_EQ(Table(part).RowCount, 2);
  EXPECT_EQ(editor.Grid.Cols(), 4);
  EXPECT_EQ(editor.Grid.Cell(2, 2), "5");
  ASSERT_EQ(desktop.fileDialogs().size(), 1u);
  EXPECT_EQ(desktop.fileDialogs()[0].title, "表データを開く");

  const std::string out = dir.Path + "/out.txt";
  desktop.AnswerFiles({out});
  editor.WriteBtnClick();
  ASSERT_EQ(desktop.fileDialogs().size(), 2u);
  // The save dialog offers the part's name as the file name.
  EXPECT_EQ(desktop.fileDialogs()[1].fileName, "T");
  std::ifstream written(out);
  const std::string text{std::istreambuf_iterator<char>(written), {}};
  EXPECT_NE(text.find("4,5,6"), std::string::npos);
  // After writing, the file is queued to be launched with its path in double quotes.
  const std::vector<std::string> launches = files.QueuedLaunches();
  ASSERT_FALSE(launches.empty());
  EXPECT_EQ(launches[0], "\"" + out + "\"");

  // A cancelled dialog changes nothing.
  editor.ReadBtnClick();
  EXPECT_EQ(Table(part).ColCount, 3);
}

class QuickCharts : public TableEdit {
 protected:
  static std::string Cell(TObj* part, const char* name) {
    TObj* limit = Child(part, name);
    // A missing limit table gives "(none)" so a failed expectation reads plainly instead of
    // dereferencing null.
    return limit ? Table(limit).Cells.at(0) : "(none)";
  }
};

TEST_F(QuickCharts, ALineGraphGetsItsSizeAndLimitTablesAndTheTableButtonTakesThemAway) {
  TObj* part = MakeTable(1, 5, {"3", "17", "8", "42", "5"});
  // X is set before the button so it can be checked to survive the resize.
  part->SetX(33);
  TTableEditF editor(nullptr);
  editor.FormShow();
  editor.ChartTypeBtnClick(TQuickChart::Line);
  EXPECT_EQ(part->Width, 200);
  EXPECT_EQ(part->Height, 480);
  EXPECT_EQ(part->X, 33);
  EXPECT_EQ(Table(part).DispItems.at(0).Kind(), TDisplayKind::Line);
  EXPECT_EQ(Cell(part, "Min"), "0");
  // The data peak of 42 gives a Max of 50.
  EXPECT_EQ(Cell(part, "Max"), "50");
  // Max sits at half the part's 480 height, and at X -150, which is 50 left of the part's left
  // edge at minus half its 200 width.
  EXPECT_EQ(Child(part, "Max")->Y, 240);
  EXPECT_EQ(Child(part, "Max")->X, -100 - 50);
  EXPECT_EQ(Table(part).DispItems.at(0).ymax, "50");

  // Switching between graph kinds keeps both limit tables and changes only the display kind.
  editor.ChartTypeBtnClick(TQuickChart::Bar);
  EXPECT_EQ(ChildNames(part), (std::vector<std::string>{"Max", "Min"}));
  EXPECT_EQ(Table(part).DispItems.at(0).Kind(), TDisplayKind::Bar);

  editor.ChartTypeBtnClick(TQuickChart::Table);
  EXPECT_TRUE(part->Children.empty());
  EXPECT_EQ(Table(part).DispItems.at(0).Kind(), TDisplayKind::Table);
  // Five rows of 16 and a column of 64, four times over.
  EXPECT_EQ(part->Width, 256);
  EXPECT_EQ(part->Height, 320);
}

// A new bar graph from the create-table dialog holds its 0 to 1 limits only
// until data come: typed values set the automatic limits the graph buttons
// give, so that the bars differ; a limit the user typed stays.
TEST_F(QuickCharts, ANewGraphsLimitsFollowTypedDataUnlessSet) {
  // Run once with the limits left automatic and once with Max set by hand.
  for (const bool userSet : {false, true}) {
    SCOPED_TRACE(userSet ? "set by the user" : "automatic");
    TAddTableObjF dialog;
    dialog.TargetParent = Holder(1024, 768);
    dialog.FormShow();
    // The selection covers one column by five rows, so the new bar graph has five cells.
    dialog.Selection = {1, 1, 1, 5};
    dialog.TableObjBtnClick(TTableKindButton::Bar);
    TObj* graph = dialog.CreatedPart.Get();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(Cell(graph, "Max"), "1");
    if (userSet) {
      Table(Child(graph, "Max")).SetCellText(0, 0, "100");
      // The Max table's statements are run after 100 is written into it; the checks below expect
      // this value to stay.
      ProgF->RunPartCode(Child(graph, "Max"), true);
    }
    SelectPart(graph);
    TTableEditF editor(nullptr);
    editor.FormShow();
    const char* typed[] = {"3", "5", "2", "7", "4"};
    for (int row = 0; row < 5; ++row) {
      // Each value is typed and Enter moves to the next row, so rows one to five take 3, 5, 2, 7
      // and 4.
      editor.Grid.SetCell(1, row + 1, typed[row]);
      editor.StringGridKeyPress('\r');
    }
    editor.ApplyGrid();
    // Automatic limits follow the peak of 7 while a hand-set 100 stays; ymax and the computed
    // ValMax follow whichever applies, and Min stays 0.
    const char* expected = userSet ? "100" : "7";
    EXPECT_EQ(Cell(graph, "Max"), expected);
    EXPECT_EQ(Cell(graph, "Min"), "0");
    EXPECT_EQ(Table(graph).DispItems.at(0).ymax, expected);
    // ComputeCategoryScales is given the part's own size and fills ValMax, tying the limit to the
    // drawn scale.
    Table(graph).ComputeCategoryScales(Table(graph).DispItems.at(0), graph->Width, graph->Height);
    EXPECT_EQ(Table(graph).ValMax, userSet ? 100 : 7);
    editor.FormHide();
  }
}

TEST_F(QuickCharts, LimitTablesBesideTheGraphTakeThePointerWhereTheyLie) {
  TObj* part = MakeTable(1, 3, {"1", "2", "3"});
  TTableEditF editor(nullptr);
  editor.FormShow();
  editor.ChartTypeBtnClick(TQuickChart::Line);
  editor.FormHide();
  // With nothing selected the graph's box does not hide what lies outside it.
  SelectPart(nullptr);
  for (const char* name : {"Min", "Max"}) {
    const TObj* limit = Child(part, name);
    ASSERT_TRUE(limit) << name;
    // X plus half its width is below the graph's left edge at minus half its width, yet a hit test
    // at the limit's own origin succeeds.
    EXPECT_LT(limit->X + limit->Width / 2, -part->Width / 2 + 1) << name;
    EXPECT_TRUE(limit->HitTest(nullptr, 0, 0, 0, TPartTransform{})) << name;
  }
}

TEST_F(QuickCharts, LimitsAreRoundedOutwardAtTheirLeadingDigit) {
  struct TCase {
    std::vector<std::string> cells;
    const char* min;
    const char* max;
  };
  // Text that is not a number is skipped and an all-zero table gives 0 to 1; -37 rounds down to
  // -40 and 0.42 up to 0.5; with 7 and 130 Min is 0 and Max 200; a peak of -1e-12 gives a Max of 0
  // while -0.03 stays.
  const TCase cases[] = {
      {{"0", "", "zero"}, "0", "1"},
      {{"-37", "0.42"}, "-40", "0.5"},
      {{"7", "130"}, "0", "200"},
      {{"-0.03", "-1e-12"}, "-0.03", "0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.max);
    TObj* part = MakeTable(1, static_cast<int>(c.cells.size()), c.cells);
    TTableEditF editor(nullptr);
    editor.FormShow();
    editor.ChartTypeBtnClick(TQuickChart::Bar);
    EXPECT_EQ(Cell(part, "Min"), c.min);
    EXPECT_EQ(Cell(part, "Max"), c.max);
  }
}

TEST_F(QuickCharts, TheTableButtonFitsTheParentOrThePartItself) {
  TObj* part = MakeTable(9, 20);
  // At four times, 9 columns of 45 and 20 rows of 20 come to 1620 x 1600; fitted into the 1024 x
  // 768 holder with the shape kept, height is 768 and width 405 x 768 / 400, about 777.6, kept as
  // 777.
  Table(part).ColWidths.assign(9, 45);
  Table(part).RowHeights.assign(20, 20);
  TTableEditF editor(nullptr);
  editor.FormShow();
  editor.ChartTypeBtnClick(TQuickChart::Table);
  EXPECT_EQ(part->Width, 777);
  EXPECT_EQ(part->Height, 768);

  // A board root has no parent: its own box is the limit.
  boards.push_back(std::make_unique<TObj>(nullptr, "Alone", kKindTable, -1));
  // Two columns of 64 and rows of 16 at four times are 512 x 128; scaled to the root's own 300
  // width that gives 75 high.
  TObj* root = boards.back().get();
  root->Width = 300;
  root->Height = 200;
  ASSERT_NE(root->GetTypeData<TTableObjData>(), nullptr);
  Table(root).SetTableSize(2, 2, false);
  // The part is handed to the editor and the selection cleared, so FormShow must take it from the
  // constructor.
  TTableEditF own(root);
  SelectPart(nullptr);
  own.FormShow();
  ASSERT_EQ(own.EditPart.Get(), root);
  own.ChartTypeBtnClick(TQuickChart::Table);
  EXPECT_EQ(root->Width, 300);
  EXPECT_EQ(root->Height, 75);
}

}  // namespace
