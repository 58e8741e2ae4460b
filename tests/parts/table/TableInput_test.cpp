// Run-time input on tables and graphs: the cell a press selects for each
// kind, the momentary mode and button toggles, value drags and keys, each
// step reported once.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/Clock.h"
#include "parts/table/TableFixture.h"
#include "platform/VirtualKeys.h"
#include "support/NeutralRunLoopHost.h"

namespace {

// The main window's press and release clocks, and the keyboard requests.
class TClockHost : public TNeutralRunLoopHost {
 public:
  // The tests move Release away from Press (0) to make a press a click or a hold: a gap of 700
  // still toggles a push button, a gap of 1000 does not.
  int PressTime() const override { return Press; }
  int ReleaseTime() const override { return Release; }
  // Records each requested keyboard code in order, so a test can check both whether a keyboard was
  // asked for and which code was passed.
  void DrawSoftKeyboard(TObj* part, int code) override { Keyboards.push_back(code); }
  int Press = 0, Release = 100;
  std::vector<int> Keyboards;
};

// Phases passed as the first argument of KeyInput: key down, a typed character, and key up.
constexpr int kDown = 0, kCharacter = 1, kUp = 2;

class TableInput : public TableFixture {
 protected:
  // Installing the host lets the table read these clocks and send keyboard requests here. Zero
  // work offsets put the item area right at the box, which every pixel position in these tests
  // assumes.
  TableInput() {
    SetRunLoopHost(&host);
    Table().WorkOffsets = {0, 0, 0, 0};
  }
  // Unset before the member host is destroyed, so the table never holds a pointer to a dead host.
  ~TableInput() override { SetRunLoopHost(nullptr); }

  // A part of the size whose single item fills it (the item area is one
  // pixel smaller than the box).
  TTableDispItem& Item(TDisplayKind kind, std::int32_t columns, const std::vector<std::string>& cells,
                       std::int32_t width = 201, std::int32_t height = 201) {
    part->Width = width, part->Height = height;
    TTableDispItem& item = OneItem(kind, columns, cells);
    item.xhidescale = item.yhidescale = 1;
    // Cleared after the item is built, so the reports and old cells checked later come only from
    // the test's own input.
    hub.Changes.clear();
    hub.OldCells.clear();
    return item;
  }
  // Press at (px, py) of the item area.
  bool Press(double px, double py, int boardX = 0, int boardY = 0) {
    // Positions are relative to the item area; adding the centred box's corner turns them into the
    // part coordinates PointerDown expects.
    const TRect box = CentredBox(part->Width, part->Height);
    return Table().PointerDown(box.left + px, box.top + py, false, boardX, boardY);
  }
  bool Drag(double px, double py, int boardX = 0, int boardY = 0) {
    const TRect box = CentredBox(part->Width, part->Height);
    return Table().PointerDrag(box.left + px, box.top + py, boardX, boardY);
  }
  void Release(double px, double py) {
    const TRect box = CentredBox(part->Width, part->Height);
    Table().PointerUp(box.left + px, box.top + py, 0, 0);
  }
  bool Key(int phase, int key, std::uint16_t shift = 0) { return Table().KeyInput(phase, key, shift, 0, 0); }
  std::string Cell(std::int32_t column, std::int32_t row) { return Table().GetCellText(column, row); }

  TClockHost host;
};

TEST_F(TableInput, TableColumnsByTheirWidths) {
  TTableObjData& t = Table();
  // Widths 64 and 32 stretch over the 192-pixel area by a factor of two: column 0 spans 0 to 127
  // and column 1 spans 128 to 191.
  Item(TDisplayKind::Table, 2, {"a", "b"}, 193, 41);
  t.ColWidths = {64, 32};
  const std::pair<double, std::int32_t> plain[] = {{0, 0}, {127, 0}, {128, 1}, {191, 1}};
  for (const auto& [px, column] : plain) {
    EXPECT_TRUE(Press(px, 10));
    EXPECT_EQ(t.SelCol, column) << px;
    EXPECT_EQ(t.SelRow, 0);
  }
  // A name column of 96 in front.
  t.SetTableSize(3, 1, false);
  // colname counts from one, so 3 names the third column, 96 wide, drawn in front. The widths now
  // sum to 192, so there is no stretch: 0 to 95 gives -1 (the name column), column 0 is 96 to 159,
  // and column 1 starts at 160.
  t.ColWidths = {64, 32, 96};
  t.DispItems[0].cole = 2;
  t.DispItems[0].colname = 3;
  const std::pair<double, std::int32_t> named[] = {{95, -1}, {96, 0}, {159, 0}, {160, 1}};
  for (const auto& [px, column] : named) {
    Press(px, 10);
    EXPECT_EQ(t.SelCol, column) << px;
  }
  // A name column beyond the columns is none.
  t.DispItems[0].colname = 9;
  // With colname 9 past the three columns there is no name column, so x = 10 falls in column 0.
  Press(10, 10);
  EXPECT_EQ(t.SelCol, 0);
}

TEST_F(TableInput, ASelectionColumnNamingNoColumnFiltersNothing) {
  TTableObjData& t = Table();
  // Beyond the columns, unset, and what a damaged stream may hold.
  for (const std::int32_t selectcol : {5, 0, -3, INT32_MIN, INT32_MAX}) {
    TTableDispItem& item = Item(TDisplayKind::Table, 1, {"1", "0", "0", "1"}, 101, 81);
    item.selectcol = selectcol;
    // The 80-pixel area holds four rows of 20, so y = 30 is row 1. All four rows stay shown
    // because none of these values names a column.
    Press(50, 30);
    EXPECT_EQ(t.VisibleRows.size(), 4u) << selectcol;
    EXPECT_EQ(t.SelRow, 1) << selectcol;
    Release(50, 30);
    // Every kind's press and drag filters its rows by the same column.
    for (std::uint32_t kind = 0; kind <= 6; ++kind) {
      // Each kind from 0 to 6 is run through press, drag and release with the same bad column.
      // There are no expectations here, so this part passes as long as every call returns.
      Item(static_cast<TDisplayKind>(kind), 1, {"1", "0", "0", "1"}).selectcol = selectcol;
      Press(100, 100);
      Drag(120, 40);
      Release(120, 40);
    }
  }
  TTableDispItem& item = Item(TDisplayKind::Table, 1, {"1", "0", "0", "1"}, 101, 81);
  // selectcol also counts from one: 1 filters by column 0, whose cells 1, 0, 0, 1 leave rows 0 and
  // 3 shown.
  item.selectcol = 1;
  Press(50, 10);
  EXPECT_EQ(t.VisibleRows, (std::vector<std::int32_t>{0, 3}));
}

TEST_F(TableInput, PieCentreAndSlices) {
  TTableObjData& t = Table();
  Item(TDisplayKind::Pie, 1, {"1", "1", "1", "1"});
  // The centre hits the item but no slice, so no row is selected while the press is still held.
  EXPECT_TRUE(Press(100, 100));
  EXPECT_EQ(t.SelRow, -1);
  EXPECT_TRUE(t.Pressing);
  // Three o'clock: a quarter round, the second slice.
  EXPECT_TRUE(Press(180, 100));
  EXPECT_EQ(t.SelRow, 1);
  EXPECT_NEAR(t.DragCatMin, std::numbers::pi / 2, 1e-12);
}

TEST_F(TableInput, ZeroPieBecomesEqualSlicesWithAReport) {
  Item(TDisplayKind::Pie, 1, {"0", "", "0"});
  // The values sum to zero, so the first press rewrites every cell to 1. It makes one report, and
  // the old cells keep the empty string as it was.
  Press(180, 100);
  EXPECT_EQ(Table().Cells, (std::vector<std::string>{"1", "1", "1"}));
  EXPECT_EQ(Reports(), 1);
  ASSERT_EQ(hub.OldCells.size(), 1u);
  EXPECT_EQ(hub.OldCells[0], (std::vector<std::string>{"0", "", "0"}));
}

TEST_F(TableInput, UnstackedBarSelectsBySlotInItsGroup) {
  TTableObjData& t = Table();
  TTableDispItem& item = Item(TDisplayKind::Bar, 3, {"1", "1", "1", "9", "9", "9", "5", "5", "5"});
  item.imgsize = 0;
  // A pitch of 90 splits each group into three slots 30 wide around the category. At 100 these are
  // 55 to 85, 85 to 115 and 115 to 145, so 60, 90 and 120 pick columns 0, 1 and 2.
  t.CategoryPitch = 90;
  // Three rows: categories at 0, 100 and 200; groups 90 wide.
  const std::pair<double, std::int32_t> cases[] = {{100 - 40, 0}, {100 - 10, 1}, {100 + 20, 2}};
  for (const auto& [px, column] : cases) {
    Press(px, 100);
    EXPECT_EQ(t.SelCol, column) << px;
    EXPECT_EQ(t.SelRow, 1);
  }
}

TEST_F(TableInput, LineSelectsTheNearestSeries) {
  TTableObjData& t = Table();
  // Cells go column by column: column 0 holds 2, 2 and column 1 holds 8, 8. The pointer picks
  // whichever column's line is nearer its value.
  TTableDispItem& item = Item(TDisplayKind::Line, 2, {"2", "2", "8", "8"});
  item.ymin = "0";
  item.ymax = "10";
  // 10 at the top, 0 at the bottom: 7 and 1.
  Press(0, 60);
  EXPECT_EQ(t.SelCol, 1);
  Press(0, 180);
  EXPECT_EQ(t.SelCol, 0);
}

TEST_F(TableInput, MomentaryModeSetsAndClearsEveryCell) {
  Item(TDisplayKind::Table, 2, {"", "x", "1", ""});
  // In mouse mode 2, a press sets every cell to 1 and returns false, and a release empties them
  // all. A second press finds the cells already set, so it adds no report.
  part->SetMouseMode(2, nullptr);
  EXPECT_FALSE(Press(50, 50));
  EXPECT_EQ(Table().Cells, std::vector<std::string>(4, "1"));
  EXPECT_EQ(Reports(), 1);
  Release(50, 50);
  EXPECT_EQ(Table().Cells, std::vector<std::string>(4, ""));
  EXPECT_EQ(Reports(), 2);
  Press(50, 50);
  Press(50, 50);
  EXPECT_EQ(Reports(), 3);
}

TEST_F(TableInput, PushButtonTogglesOnlyOnAClick) {
  Item(TDisplayKind::PushButton, 1, {""});
  // A push button returns false on press. Its value changes only at release, and only when the
  // release comes soon enough after the press.
  EXPECT_FALSE(Press(50, 50));
  host.Release = 700;
  Release(50, 50);
  EXPECT_EQ(Cell(0, 0), "1");
  Press(50, 50);
  Release(50, 50);
  EXPECT_EQ(Cell(0, 0), "");
  EXPECT_EQ(Reports(), 2);
  host.Release = 1000;
  Press(50, 50);
  Release(50, 50);
  EXPECT_EQ(Cell(0, 0), "");
  EXPECT_EQ(Reports(), 2);
}

TEST_F(TableInput, PushButtonDraggedOutsideLosesItsPress) {
  Item(TDisplayKind::PushButton, 1, {""});
  Press(50, 50);
  // Dragging off the item drops the input item, so the later release toggles nothing and reports
  // nothing.
  EXPECT_FALSE(Drag(400, 50));
  EXPECT_EQ(Table().InputItem, -1);
  host.Release = 1000;
  Release(400, 50);
  EXPECT_EQ(Cell(0, 0), "");
  EXPECT_EQ(Reports(), 0);
}

TEST_F(TableInput, ClickAsksForTheKeyboard) {
  TTableDispItem& item = Item(TDisplayKind::Table, 1, {"5"});
  Press(50, 50);
  Release(50, 50);
  item.yscalealign = 1;
  Press(50, 50);
  Release(50, 50);
  // A click on a table cell asks for a keyboard with code -1, and with yscalealign set to 1 it
  // asks with code -2.
  EXPECT_EQ(host.Keyboards, (std::vector<int>{-1, -2}));
}

TEST_F(TableInput, TableDragFollowsTheVerticalMovement) {
  Item(TDisplayKind::Table, 1, {"5"});
  // The last two arguments are board coordinates. The value drag follows these, not the item
  // position.
  Press(50, 50, 100, 100);
  // Within 32 pixels and 750 ms nothing changes.
  EXPECT_TRUE(Drag(50, 50, 100, 90));
  EXPECT_EQ(Cell(0, 0), "5");
  // Past the threshold the drag starts there; 20 up gives 25.
  Drag(50, 50, 100, 60);
  EXPECT_EQ(Cell(0, 0), "5");
  Drag(50, 50, 100, 40);
  EXPECT_EQ(Cell(0, 0), "25");
  EXPECT_EQ(Reports(), 1);
}

TEST_F(TableInput, TableDragSlowsAside) {
  Item(TDisplayKind::Table, 1, {"5"});
  Press(50, 50, 100, 100);
  Drag(50, 50, 100, 60);
  // Moving 25 pixels aside while going 20 up adds only 2, so 5 becomes 7.
  Drag(50, 50, 125, 40);
  EXPECT_EQ(Cell(0, 0), "7");
}

TEST_F(TableInput, TableDragSteps) {
  struct TCase {
    const char* Cell;
    const char* Min;
    const char* Max;
    const char* After;
  } cases[] = {
      {"2.50", "", "", "2.51"},     {"2.5", "", "", "2.6"},     {"3.14159", "", "", "3.15"},
      {"100", "0", "1000", "110"},  {"100", "0", "300", "105"}, {"100", "0", "150", "102"},
      {"50", "100", "0", "49"},     {"abc", "", "", "abc"},     {"", "", "", "1"},
      {"99", "0", "100", "100"},
  };
  for (const TCase& c : cases) {
    TTableDispItem& item = Item(TDisplayKind::Table, 1, {c.Cell});
    item.ymin = c.Min;
    item.ymax = c.Max;
    Press(50, 50, 100, 100);
    Drag(50, 50, 100, 60);
    Drag(50, 50, 100, 59);
    EXPECT_EQ(Cell(0, 0), c.After) << c.Cell << " " << c.Min << ".." << c.Max;
  }
}

TEST_F(TableInput, LineDragPaintsTheRowsSwept) {
  TTableObjData& t = Table();
  TTableDispItem& item = Item(TDisplayKind::Line, 2, {"1", "1", "1", "1", "1", "1", "0", "1"});
  item.cols = 0;
  item.cole = 1;
  item.selectcol = 2;
  item.ymin = "0";
  item.ymax = "100";
  // Rows 0, 1 and 3 are shown (column 1 selects), three categories 100 apart.
  Press(0, 100);
  ASSERT_EQ(t.SelRow, 0);
  Drag(200, 40);
  EXPECT_EQ(t.Cells[0], "1");
  EXPECT_EQ(t.Cells[1], "80");
  EXPECT_EQ(t.Cells[2], "1");
  EXPECT_EQ(t.Cells[3], "80");
  EXPECT_EQ(t.SelRow, 3);
  EXPECT_EQ(Reports(), 1);
}

TEST_F(TableInput, BarValuesRoundToANiceUnit) {
  TTableDispItem& item = Item(TDisplayKind::Bar, 1, {"1"}, 101, 201);
  item.ymin = "0";
  item.ymax = "100";
  Press(50, 100);
  // 0.5 per pixel.
  Drag(50, 101);
  EXPECT_EQ(Cell(0, 0), "49.5");
}

TEST_F(TableInput, PieDragMovesABoundary) {
  TTableObjData& t = Table();
  Item(TDisplayKind::Pie, 1, {"30", "30", "40"});
  // Near the end of the first slice (30 % round).
  const double a1 = 0.28 * 2 * std::numbers::pi;
  // 28 % of a turn, 50 pixels from the centre, falls inside the first slice (0 to 30 %) near its
  // end, so the drag moves that boundary.
  Press(100 + 50 * std::sin(a1), 100 - 50 * std::cos(a1));
  ASSERT_EQ(t.SelRow, 0);
  ASSERT_FALSE(t.PieMoveStart);
  const double a2 = 0.5 * 2 * std::numbers::pi;
  Drag(100 + 50 * std::sin(a2), 100 - 50 * std::cos(a2));
  // At half a turn the boundary moves to 50 %: the first slice grows to 50 and the second shrinks
  // to 10, while the third keeps 40.
  EXPECT_EQ(t.Cells, (std::vector<std::string>{"50", "10", "40"}));
  const double a3 = 0.65 * 2 * std::numbers::pi;
  Drag(100 + 50 * std::sin(a3), 100 - 50 * std::cos(a3));
  // At 65 % the second slice would go below zero, so it stops at 0 and the first slice at 60. Each
  // drag step reports once.
  EXPECT_EQ(t.Cells, (std::vector<std::string>{"60", "0", "40"}));
  EXPECT_EQ(Reports(), 2);
}

TEST_F(TableInput, OneRowPieTakesTheAngle) {
  Item(TDisplayKind::Pie, 1, {"0.5"});
  // A single slice takes its value from the angle: dragging from the top to three o'clock gives a
  // quarter turn, 0.25.
  Press(100, 40);
  Drag(180, 100);
  EXPECT_EQ(Cell(0, 0), "0.25");
}

TEST_F(TableInput, XYPointFollowsThePointer) {
  TTableDispItem& item = Item(TDisplayKind::Bubble, 2, {"1", "1", "1", "1"});
  item.xmin = "0";
  item.xmax = "100";
  item.ymin = "0";
  item.ymax = "100";
  // Column 0 is x and column 1 is y, each 0 to 100 over 200 pixels. The point (1, 1) sits at (2,
  // 198).
  Press(2, 198);
  ASSERT_EQ(Table().SelRow, 0);
  // 0.5 per pixel: 3.7 is at 7.4 pixels and rounds to 3.5.
  Drag(7.4, 100);
  EXPECT_EQ(Cell(0, 0), "3.5");
  EXPECT_EQ(Cell(1, 0), "50");
}

TEST_F(TableInput, TimeChartLanesTakeWholeValues) {
  TTableObjData& t = Table();
  TTableDispItem& item = Item(TDisplayKind::TimeChart, 1, {"0", "0", "0", "0"});
  item.imgsize = 0;
  // The row is picked from x = 10. Dragging to the top right makes later rows whole 1s and leaves
  // row 0 at 0.
  Press(10, 150);
  ASSERT_EQ(t.SelRow, 0);
  Drag(190, 10);
  EXPECT_EQ(t.Cells, (std::vector<std::string>{"0", "1", "1", "1"}));
  // An end column before the first changes nothing and divides by nothing.
  item.cols = 1;
  item.cole = 1;
  t.Cells = {"0", "0", "0", "0"};
  Press(10, 150);
  Drag(190, 10);
  EXPECT_EQ(t.Cells, (std::vector<std::string>{"0", "0", "0", "0"}));
}

TEST_F(TableInput, TypingReplacesTheCell) {
  Item(TDisplayKind::Table, 1, {"5", "123"});
  // The two rows are 100 pixels high each, so y = 20 selects row 0.
  Press(50, 20);
  EXPECT_TRUE(Key(kDown, '1'));
  // The first character replaces the whole cell and later ones append, which gives one report per
  // character.
  EXPECT_TRUE(Key(kCharacter, '1'));
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_TRUE(Key(kCharacter, '2'));
  EXPECT_EQ(Cell(0, 0), "12");
  EXPECT_EQ(Reports(), 2);
  Key(kDown, kVkBack);
  EXPECT_EQ(Cell(0, 0), "1");
  // Enter ends the edit and goes down; Backspace on 123 empties it.
  EXPECT_TRUE(Key(kCharacter, 13));
  EXPECT_EQ(Table().SelRow, 1);
  Key(kDown, kVkBack);
  EXPECT_EQ(Cell(0, 1), "");
}

// A cell keeps well-formed text whatever code the keyboard hands over: a
// lone surrogate or a value beyond Unicode becomes U+FFFD.
TEST_F(TableInput, TypedCharactersAreStoredAsWellFormedUtf8) {
  Item(TDisplayKind::Table, 1, {"5"});
  Press(50, 20);
  for (const int code : {0xE9, 0x3042, 0x1F600, 0xD800, 0x110000}) EXPECT_TRUE(Key(kCharacter, code));
  EXPECT_EQ(Cell(0, 0), "\u00E9\u3042\U0001F600\uFFFD\uFFFD");
  // Backspace takes a whole character off.
  Key(kDown, kVkBack);
  // Three presses remove the two replacement characters and the four-byte emoji, leaving é and あ.
  Key(kDown, kVkBack);
  Key(kDown, kVkBack);
  EXPECT_EQ(Cell(0, 0), "\u00E9\u3042");
}

TEST_F(TableInput, ArrowsWalkTheWholeTable) {
  TTableObjData& t = Table();
  Item(TDisplayKind::Table, 3, std::vector<std::string>(12, "0"));
  t.SelectCell(3, 2);
  t.InputItem = 0;
  // From the last cell (row 3, column 2), Down wraps to row 0 of the next column, which also
  // wraps, to 0. Up walks the same path back.
  EXPECT_TRUE(Key(kDown, kVkDown));
  EXPECT_EQ(t.SelRow, 0);
  EXPECT_EQ(t.SelCol, 0);
  Key(kDown, kVkUp);
  EXPECT_EQ(t.SelRow, 3);
  EXPECT_EQ(t.SelCol, 2);
  Key(kDown, kVkRight);
  EXPECT_EQ(t.SelCol, 0);
  Key(kDown, kVkLeft);
  EXPECT_EQ(t.SelCol, 2);
}

TEST_F(TableInput, EnterWalksShownRowsThenColumns) {
  TTableObjData& t = Table();
  TTableDispItem& item = Item(TDisplayKind::Table, 3, std::vector<std::string>(9, "0"));
  item.cols = 1;
  item.rows = 1;
  t.SelectCell(2, 1);
  t.InputItem = 0;
  // Rows and columns start at 1 here. From the last shown row, Enter wraps to row 1 of the next
  // column. From the last cell it wraps to column 1.
  Key(kCharacter, 13);
  EXPECT_EQ(t.SelRow, 1);
  EXPECT_EQ(t.SelCol, 2);
  t.SelectCell(2, 2);
  Key(kCharacter, 13);
  EXPECT_EQ(t.SelRow, 1);
  EXPECT_EQ(t.SelCol, 1);
}

TEST_F(TableInput, ShiftedArrowsStepTheValue) {
  TTableObjData& t = Table();
  Item(TDisplayKind::Table, 1, {"5"});
  t.SelectCell(0, 0);
  t.InputItem = 0;
  // Shift with Up adds 1 and Shift with Right adds 10.
  Key(kDown, kVkUp, kShiftKey);
  EXPECT_EQ(Cell(0, 0), "6");
  Key(kDown, kVkRight, kShiftKey);
  EXPECT_EQ(Cell(0, 0), "16");
}

TEST_F(TableInput, ChartArrowsStepToMultiples) {
  TTableObjData& t = Table();
  TTableDispItem& item = Item(TDisplayKind::Line, 1, {"2.3"});
  item.yinc = "0.5";
  t.SelectCell(0, 0);
  t.InputItem = 0;
  // With yinc 0.5, 2.3 steps up to 2.5 and down to 2, the nearest multiples. A ymax of 2.4 caps
  // the step up.
  Key(kDown, kVkUp);
  EXPECT_EQ(Cell(0, 0), "2.5");
  t.Cells = {"2.3"};
  Key(kDown, kVkDown);
  EXPECT_EQ(Cell(0, 0), "2");
  t.Cells = {"2.3"};
  item.ymax = "2.4";
  Key(kDown, kVkUp);
  EXPECT_EQ(Cell(0, 0), "2.4");
}

TEST_F(TableInput, KeysNotTaken) {
  TTableObjData& t = Table();
  Item(TDisplayKind::Table, 1, {"5"});
  t.SelectCell(0, 0);
  t.InputItem = 0;
  // Ctrl with an arrow, F5, Home and Escape are left to others (false). Key-up is taken (true) but
  // changes nothing.
  EXPECT_FALSE(Key(kDown, kVkUp, kCtrlKey));
  EXPECT_FALSE(Key(kDown, kVkF1 + 4));
  EXPECT_FALSE(Key(kDown, kVkHome));
  EXPECT_FALSE(Key(kDown, kVkEscape));
  EXPECT_TRUE(Key(kUp, kVkUp));
  EXPECT_TRUE(Key(kUp, 'A'));
  EXPECT_EQ(Cell(0, 0), "5");
}

TEST_F(TableInput, PointerOutsideEveryItemTakesNothing) {
  Item(TDisplayKind::Table, 1, {"5"});
  const double far[] = {-1e300, 1e300, NAN, 5e9};
  for (double x : far) {
    // Infinite-scale, NaN and far coordinates hit no item, so each call returns false and the cell
    // keeps 5.
    EXPECT_FALSE(Table().PointerDown(x, x, false, 0, 0));
    EXPECT_FALSE(Table().PointerDrag(x, x, 0, 0));
    Table().PointerUp(x, x, 0, 0);
    EXPECT_FALSE(Table().KeyInput(kCharacter, '1', 0, x, x));
  }
  EXPECT_EQ(Cell(0, 0), "5");
}

TEST_F(TableInput, DragOfEveryKindWithHostileCells) {
  const std::vector<std::string> cells = {"1e308", "-1e308", "nan", "", "x", "0", "-0", "1e-320"};
  for (std::uint32_t kind = 0; kind <= 6; ++kind) {
    // The cells hold extremes, NaN, empty, text, negative zero and a subnormal, and the drags go
    // far outside the area. There are no expectations, so the test passes as long as every kind
    // runs to the end.
    Item(static_cast<TDisplayKind>(kind), 2, cells);
    Press(100, 100, 0, 0);
    Drag(-5000, 1e9, 0, -100);
    Drag(1e9, -5000, 0, 100);
    Release(0, 0);
  }
}

}  // namespace
