// The table's services to other parts of the program: older push-button
// tables, page positions, names of child parts, the page text summary and
// the data editor's chart buttons.

#include <gtest/gtest.h>

#include "parts/table/TableFixture.h"

namespace {

// Fixture for older push-button tables; OldButtons builds one, and the first test reads the
// converted statements back from part->Code.
class TableServices : public TableFixture {
 protected:
  // An older push-button table with the part's text.
  void OldButtons(const std::string& text) {
    TTableObjData& t = Table();
    t.DispItems[0].disptype = static_cast<std::uint32_t>(TDisplayKind::PushButton);
    // A nonzero mark asks for the conversion. ConvertCardTable sets it back to 0, and a second
    // call then leaves the statements as they stand.
    t.OldCardMark = 8;
    part->Text = text;
    part->Source = "x = 1;";
  }
  // With this member present, the first test finds the converted statements compiled into
  // part->Code.
  TRecordingCompiler compiler;
};

// The number after "FL_" becomes the card step: "FL_40" puts a Step40 statement ahead of the
// part's own, separated by CR LF.
TEST_F(TableServices, OlderPushButtonTableGetsItsStatementsInFrontOnce) {
  OldButtons("FL_40");
  Table().ConvertCardTable();
  const std::string statements = "if(@d){@@Set(\"Card\",\"Step40\");}\r\nx = 1;";
  EXPECT_EQ(part->Source, statements);
  EXPECT_EQ(std::string(part->Code.begin(), part->Code.end()), statements);  // compiled
  Table().ConvertCardTable();
  EXPECT_EQ(part->Source, statements);
  EXPECT_EQ(Table().OldCardMark, 0);
}

TEST_F(TableServices, PropertyTextIsComparedExactly) {
  const struct {
    const char* text;
    const char* front;
  } cases[] = {
      {"fl_40", "if(@d){@@Set(\"Message\",@t);}\r\n"},
      {"BA_1", "@@Set(\"Card\",\"Move\"!!@d);\r\n"},
      {"", ""},
  };
  // OldButtons runs again for each case, so every case starts from mark 8 and the bare "x = 1;".
  // Lowercase "fl_40" gets the Message form with @t instead of a card step, and an empty text adds
  // nothing.
  for (const auto& c : cases) {
    OldButtons(c.text);
    Table().ConvertCardTable();
    EXPECT_EQ(part->Source, std::string(c.front) + "x = 1;") << c.text;
  }
}

TEST_F(TableServices, ConversionFollowsTheTreeReadForCurrentFormsOnly) {
  OldButtons("FL_0");
  // With false nothing is converted and the mark stays 8. With true the text "FL_0" is converted
  // as ConvertCardTable does, giving Step0.
  Table().ConvertAfterTreeRead(false);
  EXPECT_EQ(part->Source, "x = 1;");
  EXPECT_EQ(Table().OldCardMark, 8);
  Table().ConvertAfterTreeRead(true);
  EXPECT_EQ(part->Source, "if(@d){@@Set(\"Card\",\"Step0\");}\r\nx = 1;");
}

// Limits round away from zero to one significant digit: 37 and -37 go to 40 and -40, 95 goes to
// 100 and 100.5 to 200, while 5 and 100 stay as they are.
TEST(TableScaleLimits, RoundUpToOneSignificantDigit) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{37, "40"},     {95, "100"}, {100, "100"}, {100.5, "200"}, {0.23, "1"},
               {5, "5"},       {-37, "-40"}, {0, "0"},    {0.000023, "3e-05"}, {1e12, "1e+10"}};
  for (const auto& c : cases) EXPECT_EQ(TTableObjData::RoundScaleLimit(c.value), c.text) << c.value;
}

TEST_F(TableServices, QuickKindSetsSymmetricOrZeroBasedLimits) {
  TTableObjData& t = Table();
  t.SetTableSize(1, 2, false);
  t.Cells = {"-12", "7"};
  // Kind 3 makes a bar item with limits symmetric about zero: the larger magnitude, 12, rounds up
  // to 20, giving -20 to 20, and the x scale is hidden.
  t.ApplyQuickKind(3);
  EXPECT_EQ(t.DispItems[0].Kind(), TDisplayKind::Bar);
  EXPECT_EQ(t.DispItems[0].ymin, "-20");
  EXPECT_EQ(t.DispItems[0].ymax, "20");
  EXPECT_EQ(t.DispItems[0].xhidescale, 1);
  t.Cells = {"0", "0"};
  // Under kind 1, all-zero cells give the zero-based range 0 to 1; kind 0 then empties ymax.
  t.ApplyQuickKind(1);
  EXPECT_EQ(t.DispItems[0].ymin, "0");
  EXPECT_EQ(t.DispItems[0].ymax, "1");
  t.ApplyQuickKind(0);
  EXPECT_EQ(t.DispItems[0].ymax, "");
  // The rows follow the cells.
  t.Cells.resize(6);
  // Six cells in the one column make six rows, each with its height.
  t.ApplyQuickKind(0);
  EXPECT_EQ(t.RowCount, 6);
  EXPECT_EQ(t.RowHeights.size(), 6u);
}

TEST_F(TableServices, SummaryNamesWhatTheCellsStandFor) {
  TTableObjData& t = Table();
  t.SetTableSize(1, 3, false);
  t.Cells = {"1", "2", "3"};
  part->Source = "y = 2; x = @d;";
  // The summary names the variable the source assigns from @d, then gives the cell texts joined by
  // " , ". Without source it is just the texts.
  EXPECT_EQ(t.GetSummaryText(), "x = 1 , 2 , 3");
  part->Source = "";
  EXPECT_EQ(t.GetSummaryText(), "1 , 2 , 3");
  // For a check box the summary is the statement body inside the if on @D, with escaped quotes and
  // nested braces kept. A first cell reading 0 gives an empty summary.
  t.DispItems[0].disptype = static_cast<std::uint32_t>(TDisplayKind::CheckBox);
  part->Source = "if(@D){@@Set(\"Message\",\"a\\\"b\");if(1){z=1;}}";
  EXPECT_EQ(t.GetSummaryText(), "@@Set(\"Message\",\"a\\\"b\");if(1){z=1;}");
  t.Cells[0] = "0";
  EXPECT_EQ(t.GetSummaryText(), "");
}

TEST_F(TableServices, PagePositionReRendersOnlyWhenTheWindowMoves) {
  TTableObjData& t = Table();
  t.SetTableSize(1, 20, false);
  t.DispItems[0].rowe = 5;
  t.LastRenderPagePos = 0;
  t.NeedsRender = false;
  part->PagePos = 0.05;  // trunc(5 x 0.05 + 0.5) = 0: the same rows
  t.OnPageChange(nullptr);
  EXPECT_FALSE(t.NeedsRender);
  // 0.2 gives trunc(5 x 0.2 + 0.5) = 1, a different first row, so a new render is needed.
  part->PagePos = 0.2;
  t.OnPageChange(nullptr);
  EXPECT_TRUE(t.NeedsRender);
}

TEST_F(TableServices, ChildPartsAreNamedByPictureTypesOnly) {
  TTableObjData& t = Table();
  t.Settings.backname = "back";
  t.DispItems[0].wallname = "wall";
  t.DispItems[0].imgname = "marks";
  EXPECT_FALSE(t.UsesPartName("back"));
  // The names count only once the type fields are set as here. The match is case-sensitive, so
  // "Back" is not found.
  t.Settings.backtype = 6;
  t.DispItems[0].walltype = 7;
  t.DispItems[0].imgtype = 2;
  EXPECT_TRUE(t.UsesPartName("back"));
  EXPECT_TRUE(t.UsesPartName("wall"));
  EXPECT_TRUE(t.UsesPartName("marks"));
  EXPECT_FALSE(t.UsesPartName("Back"));
}

}  // namespace
