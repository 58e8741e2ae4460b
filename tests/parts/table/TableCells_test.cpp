// Changes of the grid: size, single cells, edits, selection and drops, each
// reported once with the cells as they were.

#include <gtest/gtest.h>

#include "parts/table/TableFixture.h"

namespace {

using TableCells = TableFixture;

TEST_F(TableCells, SizeIsLimitedEmptiesTheCellsAndReportsTheOldOnes) {
  TTableObjData& t = Table();
  t.Cells[3] = "old";
  t.SetTableSize(0, 1000, false);
  EXPECT_EQ(t.ColCount, 1);
  EXPECT_EQ(t.RowCount, 999);
  EXPECT_EQ(t.Cells, std::vector<std::string>(999));
  EXPECT_EQ(Reports(), 1);
  ASSERT_EQ(hub.OldCells.size(), 1u);
  EXPECT_EQ(hub.OldCells[0][3], "old");
  EXPECT_EQ(Event14Runs(), 1);
  t.SetTableSize(1, 999, false);
  EXPECT_EQ(Reports(), 1);
}

TEST_F(TableCells, NewColumnsAndRowsRepeatTheLastSize) {
  TTableObjData& t = Table();
  t.SetTableSize(3, 2, false);
  t.ColWidths = {50, 60, 70};
  t.RowHeights = {10, 20};
  t.SetTableSize(5, 3, false);
  EXPECT_EQ(t.ColWidths, (std::vector<std::int32_t>{50, 60, 70, 70, 70}));
  EXPECT_EQ(t.RowHeights, (std::vector<std::int32_t>{10, 20, 20}));
  t.SetTableSize(2, 3, false);
  EXPECT_EQ(t.ColWidths, (std::vector<std::int32_t>{50, 60}));
}

TEST_F(TableCells, SingleCellIsSetInsideTheGridOnlyAndOncePerChange) {
  TTableObjData& t = Table();
  t.Cells.resize(3);  // a stream that held fewer cells
  t.SetCellText(4, 1, "x");
  EXPECT_EQ(t.Cells.size(), 10u);
  EXPECT_EQ(t.GetCellText(1, 4), "x");
  EXPECT_EQ(Reports(), 1);
  t.SetCellText(4, 1, "x");
  t.SetCellText(5, 0, "y");
  t.SetCellText(-1, 0, "y");
  t.SetCellText(0, 2, "y");
  EXPECT_EQ(Reports(), 1);
  EXPECT_EQ(t.GetCellText(-1, 3), "3");
  EXPECT_EQ(t.GetCellText(0, -1), "");
  EXPECT_EQ(t.GetCellValue(1, 4), 0);
}

TEST_F(TableCells, EditIsCommittedOnceAndDroppedWithoutCommit) {
  TTableObjData& t = Table();
  t.SelectCell(1, 0);
  t.BeginCellEdit();
  t.EditText = "12";
  t.EndCellEdit(true);
  EXPECT_EQ(t.GetCellText(0, 1), "12");
  EXPECT_EQ(Reports(), 1);
  EXPECT_FALSE(t.Editing);
  t.BeginCellEdit();
  t.EditText = "99";
  t.EndCellEdit(false);
  EXPECT_EQ(t.GetCellText(0, 1), "12");
  EXPECT_EQ(Reports(), 1);
}

// Typed keys each write the cell; an undo, taking the keys back last first,
// or a statement replaces the cells meanwhile. The end of the edit then keeps
// what they wrote, and typing goes on from it.
TEST_F(TableCells, CellsReplacedDuringAnEditStayWhenTheEditEnds) {
  TTableObjData& t = Table();
  t.Cells[1] = "5";
  const std::vector<std::string> before = t.Cells;
  t.SelectCell(1, 0);
  t.BeginCellEdit();
  std::vector<std::vector<std::string>> typed;
  for (const char* text : {"4", "42"}) {
    t.EditText = text;
    t.SetCellText(1, 0, text);
    typed.push_back(t.Cells);
  }
  // Undo of both keys: the cells of each key's report, the last key first.
  t.ReplaceCells(&hub.OldCells[1], nullptr, nullptr);
  t.ReplaceCells(&hub.OldCells[0], nullptr, nullptr);
  EXPECT_EQ(t.Cells, before);
  t.EndCellEdit(true);
  EXPECT_EQ(t.Cells, before);
  EXPECT_EQ(Reports(), 4);

  // A statement's new cells while a cell is typed.
  std::vector<std::string> written = before;
  written[1] = "7";
  t.BeginCellEdit();
  t.EditText = "9";
  t.SetCellText(1, 0, "9");
  t.ReplaceCells(&written, nullptr, nullptr);
  EXPECT_EQ(t.EditText, "7");
  t.EndCellEdit(true);
  EXPECT_EQ(t.GetCellText(0, 1), "7");
}

TEST_F(TableCells, SelectingAnotherTableRefreshesThePreviousOnce) {
  TRecordingBoardHost board;
  board.Shown = root.get();
  TObj* other = new TObj(root.get(), "U", kKindTable, 0);
  TTableObjData& t = Table();
  TTableObjData& u = *other->GetTypeData<TTableObjData>();
  t.SelectCell(0, 0);
  t.NeedsRender = false;
  u.SelectCell(1, 1);
  EXPECT_TRUE(t.NeedsRender);
  t.NeedsRender = false;
  u.SelectCell(1, 1);
  EXPECT_FALSE(t.NeedsRender);
  u.NeedsRender = false;
  u.SelectCell(1, 1);
  EXPECT_FALSE(u.NeedsRender);
}

TEST_F(TableCells, ReplacingCellsReportsTheOldCellsOnce) {
  TTableObjData& t = Table();
  std::vector<std::string> cells(10, "1");
  t.ReplaceCells(&cells, nullptr, nullptr);
  EXPECT_EQ(t.Cells, cells);
  ASSERT_EQ(hub.OldCells.size(), 1u);
  EXPECT_EQ(hub.OldCells[0], std::vector<std::string>(10));
  t.ReplaceCells(&cells, nullptr, nullptr);
  EXPECT_EQ(Reports(), 1);
  // No cells given: the change is the cells as they stand.
  t.ReplaceCells(nullptr, nullptr, nullptr);
  EXPECT_EQ(Reports(), 2);
  EXPECT_EQ(hub.OldCells[1], cells);
  EXPECT_EQ(Event14Runs(), 2);
}

TEST_F(TableCells, DroppedTextPartFillsTheCellsUntilItLeaves) {
  TTableObjData& t = Table();
  t.SetTableSize(1, 2, false);
  TObj* text = new TObj(root.get(), "Text", kKindText, 0);
  text->Text = "3\n 4 \n";
  t.AcceptDroppedPart(true, text);
  EXPECT_EQ(t.Cells, (std::vector<std::string>{"3", "4"}));
  t.AcceptDroppedPart(false, text);
  EXPECT_EQ(t.Cells, (std::vector<std::string>{"", ""}));
  // A table gives its cells.
  TObj* source = new TObj(root.get(), "S", kKindTable, 0);
  source->GetTypeData<TTableObjData>()->Cells.assign(10, "s");
  t.AcceptDroppedPart(true, source);
  EXPECT_EQ(t.Cells, std::vector<std::string>(10, "s"));
  EXPECT_TRUE(t.AcceptsDrop());
  t.DispItems[0].disptype = static_cast<std::uint32_t>(TDisplayKind::CheckBox);
  EXPECT_FALSE(t.AcceptsDrop());
}

TEST_F(TableCells, PressedAndCheckedTablesReadOneOnlyWhileThePointerIsOver) {
  TTableObjData& t = Table();
  t.SetTableSize(1, 2, false);
  TObj* text = new TObj(root.get(), "Text", kKindText, 0);
  text->Text = "5";
  // Without mouse mode 2 a press without a part does nothing.
  t.AcceptDroppedPart(true, nullptr);
  EXPECT_EQ(t.Cells, (std::vector<std::string>{"", ""}));
  // In mouse mode 2 the cells read 1 from the press to the release.
  part->SetMouseMode(2, nullptr);
  t.AcceptDroppedPart(true, nullptr);
  EXPECT_EQ(t.Cells, (std::vector<std::string>{"1", "1"}));
  t.AcceptDroppedPart(false, nullptr);
  EXPECT_EQ(t.Cells, (std::vector<std::string>{"", ""}));
  // Check boxes take no part's data: a part over them checks them, and
  // they clear as it leaves.
  part->SetMouseMode(0, nullptr);
  t.DispItems[0].disptype = static_cast<std::uint32_t>(TDisplayKind::CheckBox);
  t.AcceptDroppedPart(true, text);
  EXPECT_EQ(t.Cells, (std::vector<std::string>{"1", "1"}));
  t.AcceptDroppedPart(false, text);
  EXPECT_EQ(t.Cells, (std::vector<std::string>{"", ""}));
}

TEST_F(TableCells, DataChangeQueuesThePartForSharingUnlessSharingMadeIt) {
  struct TSharing : TRecordingShareHost {
    TObj* ShareSource() const override { return Source; }
    void AddChangedPart(TObj* part) override { Parts.push_back(part); }
    TObj* Source = nullptr;
    std::vector<TObj*> Parts;
  } sharing;
  TObj journal(nullptr, "journal", kKindControl, 0);
  sharing.Source = &journal;
  Table().OnDataChanged(nullptr, 0);
  Table().OnDataChanged(&journal, 0);
  EXPECT_EQ(sharing.Parts, std::vector<TObj*>{part});
  // A change a program made to the part goes the same way.
  Table().NeedsRender = false;
  part->QueueDataForSharing();
  EXPECT_TRUE(Table().NeedsRender);
  EXPECT_EQ(sharing.Parts.size(), 2u);
}

TEST_F(TableCells, NumberFormatWithoutDigitsShowsNoChange) {
  TTableObjData& t = Table();
  const struct {
    const char* format;
    bool renders;
  } cases[] = {
      {" \"0\"OK ", false},  // the quoted digit does not count
      {"OK", false},
      {"\"0", true},  // an unmatched quote goes alone
      {"0.00", true},
      {"", true},
  };
  for (const auto& c : cases) {
    t.DispItems[0].yscalefmt = c.format;
    t.NeedsRender = false;
    t.OnDataChanged(nullptr, 1);
    EXPECT_EQ(t.NeedsRender, c.renders) << c.format;
    // Without the format step every change renders.
    t.NeedsRender = false;
    t.OnDataChanged(nullptr, 0);
    EXPECT_TRUE(t.NeedsRender) << c.format;
  }
}

}  // namespace
