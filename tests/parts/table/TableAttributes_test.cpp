// The table's settings by name: the lookup, the conversions of the value
// text, the display kind with its style, and the read-only names.

#include <gtest/gtest.h>

#include "parts/table/TableFixture.h"

namespace {

using TableAttributes = TableFixture;

// Only case is ignored: a trailing space gives -1. The tab is part of the name, so
// "loadfilename\t" is found at 38 and "loadfilename" is not. The results span index 0
// (axislinecolor) to 82 (ytitlesize).
TEST(TableAttributeNames, LookupIgnoresCaseOnlyAndKnowsEveryName) {
  EXPECT_EQ(FindTableAttribute("FontSize"), 17);
  EXPECT_EQ(FindTableAttribute("FONTSIZE"), 17);
  EXPECT_EQ(FindTableAttribute("fontsize"), 17);
  EXPECT_EQ(FindTableAttribute("fontsize "), -1);
  EXPECT_EQ(FindTableAttribute("axislinecolor"), 0);
  EXPECT_EQ(FindTableAttribute("ytitlesize"), 82);
  EXPECT_EQ(FindTableAttribute("loadfilename\t"), 38);
  EXPECT_EQ(FindTableAttribute("loadfilename"), -1);
  EXPECT_EQ(FindTableAttribute("fontname"), -1);
  EXPECT_EQ(FindTableAttribute(""), -1);
  EXPECT_EQ(FindTableAttribute("zzz"), -1);
}

// With index -1 and the last argument false, each call returns 1 for the item it changed. 12.7 is
// cut to 12, and 0x14 is read as hex, giving 20. hlinewidth 200 reads back as -56, that is 200 -
// 256. bold 7 becomes 1, leftoff and rightoff stay within 0 to 100, negative counts become 0, and
// text that is not a number gives 0.
TEST_F(TableAttributes, ValuesAreConvertedByTheirField) {
  TTableObjData& t = Table();
  const struct {
    const char* name;
    const char* value;
    std::function<double(const TTableObjData&)> field;
    double expected;
  } cases[] = {
      {"fontsize", "12.7", [](const TTableObjData& t) { return t.Settings.fontsize; }, 12.0},
      {"fontsize", "0x14", [](const TTableObjData& t) { return t.Settings.fontsize; }, 20.0},
      {"hlinewidth", "200", [](const TTableObjData& t) { return t.Settings.hlinewidth; }, -56},
      {"bold", "7", [](const TTableObjData& t) { return t.Settings.bold; }, 1},
      {"leftoff", "-10", [](const TTableObjData& t) { return t.Settings.leftoff; }, 0},
      {"rightoff", "250", [](const TTableObjData& t) { return t.Settings.rightoff; }, 100},
      {"cole", "-5", [](const TTableObjData& t) { return t.DispItems[0].cole; }, 0},
      {"cole", "2", [](const TTableObjData& t) { return t.DispItems[0].cole; }, 3},
      {"colname", "-1", [](const TTableObjData& t) { return t.DispItems[0].colname; }, 0},
      {"rows", "-2", [](const TTableObjData& t) { return t.DispItems[0].rows; }, 0},
      {"selectcol", "2147483647", [](const TTableObjData& t) { return t.DispItems[0].selectcol; }, 2147483647},
      {"wallcolor1", "0xFF8000", [](const TTableObjData& t) { return t.DispItems[0].wallcolor1; }, 0xFF8000},
      {"inputenablemode", "abc", [](const TTableObjData& t) { return t.DispItems[0].inputenablemode; }, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.SetAttribute(c.name, -1, c.value, false), 1) << c.name;
    EXPECT_EQ(c.field(t), c.expected) << c.name << " " << c.value;
  }
  // Texts are cut to their fields.
  t.SetAttribute("ymax", -1, std::string(40, '9'), false);
  EXPECT_EQ(t.DispItems[0].ymax, std::string(32, '9'));
  t.SetAttribute("ytitle", -1, "題名", false);
  EXPECT_EQ(t.DispItems[0].ytitle, "題名");
  // The margins set are in force at once.
  t.SetAttribute("topoff", -1, "30", false);
  EXPECT_EQ(t.WorkOffsets[2], 30);
}

// A name that is not found returns 0, leaves fontsize at its default of 20, and sets no change
// flags. No stream is written even with the last argument true.
TEST_F(TableAttributes, UnknownNameChangesNothing) {
  TTableObjData& t = Table();
  part->ChangeFlags = 0;
  EXPECT_EQ(t.SetAttribute("fontsize ", -1, "30", true), 0);
  EXPECT_EQ(t.Settings.fontsize, 20.0f);
  EXPECT_EQ(part->ChangeFlags, 0);
  EXPECT_TRUE(hub.Streams.empty());
}

// With the last argument true the table's !0 stream is written, a render is pending, and every
// change flag is set. The full raster !2 is left empty.
TEST_F(TableAttributes, EveryChangeIsSavedRenderedAndReported) {
  TTableObjData& t = Table();
  part->ChangeFlags = 0;
  EXPECT_EQ(t.SetAttribute("loadfilename\t", -1, "", true), 1);
  EXPECT_EQ(hub.Streams, std::vector<std::string>{"T!0"});
  EXPECT_TRUE(t.NeedsRender);
  EXPECT_EQ(part->ChangeFlags & kChangedAll, kChangedAll);
  EXPECT_TRUE(Stream("!2").empty());
}

// Index -1 reaches all three items and returns 3. Index 1 reaches that item alone, and index 3 is
// past the list, so it returns 0 and adds no item.
TEST_F(TableAttributes, ItemAttributesReachEveryItemOrOne) {
  TTableObjData& t = Table();
  t.DispItems.resize(3);
  EXPECT_EQ(t.SetAttribute("linecolors", -1, "5", false), 3);
  for (const TTableDispItem& item : t.DispItems) EXPECT_EQ(item.linecolors, 5u);
  EXPECT_EQ(t.SetAttribute("linecolors", 1, "9", false), 1);
  EXPECT_EQ(t.DispItems[0].linecolors, 5u);
  EXPECT_EQ(t.DispItems[1].linecolors, 9u);
  EXPECT_EQ(t.DispItems[2].linecolors, 5u);
  // An item that does not exist is not touched.
  EXPECT_EQ(t.SetAttribute("linecolors", 3, "1", false), 0);
  EXPECT_EQ(t.DispItems.size(), 3u);
}

// Display kind 12 is a push button and sets linewidth 2. -3 falls back to a table. On a 1 x 1
// table a line chart (1) sets imgsize 15 and changecolor1 1 and clears linecolore. A bar chart (3)
// sets xinnerscale, or yinnerscale once horzdisp is 1. Kind 2 clears yinnerscale again.
TEST_F(TableAttributes, DisplayKindIsLimitedAndBringsItsStyle) {
  TTableObjData& t = Table();
  t.SetAttribute("disptype", -1, "12", false);
  const TTableDispItem& item = t.DispItems[0];
  EXPECT_EQ(item.Kind(), TDisplayKind::PushButton);
  EXPECT_EQ(item.linewidth, 2);
  t.SetAttribute("disptype", -1, "-3", false);
  EXPECT_EQ(item.Kind(), TDisplayKind::Table);
  // A line chart of one row takes big markers; on one column one colour per
  // point and no line colours.
  t.SetTableSize(1, 1, false);
  t.SetAttribute("disptype", -1, "1", false);
  EXPECT_EQ(item.imgsize, 15);
  EXPECT_EQ(item.changecolor1, 1);
  EXPECT_EQ(item.linecolore, 0u);
  // A bar chart scales its value axis inside; another kind clears that.
  t.SetAttribute("disptype", -1, "3", false);
  EXPECT_EQ(item.xinnerscale, 1);
  t.SetAttribute("horzdisp", -1, "1", false);
  t.SetAttribute("disptype", -1, "3", false);
  EXPECT_EQ(item.yinnerscale, 1);
  t.SetAttribute("disptype", -1, "2", false);
  EXPECT_EQ(item.yinnerscale, 0);
}

// colcount 0 becomes 1, and 500 becomes 100. The cells are emptied and resized each time: 1 x 5
// rows gives 5 cells, and 100 x 5 gives 500.
TEST_F(TableAttributes, ColumnCountIsLimitedAndEmptiesTheCells) {
  TTableObjData& t = Table();
  t.Cells[0] = "x";
  EXPECT_EQ(t.SetAttribute("colcount", -1, "0", false), 1);
  EXPECT_EQ(t.ColCount, 1);
  EXPECT_EQ(t.Cells, std::vector<std::string>(5));
  t.Cells[0] = "y";
  t.SetAttribute("colcount", -1, "500", false);
  EXPECT_EQ(t.ColCount, 100);
  EXPECT_EQ(t.Cells, std::vector<std::string>(500));
  t.SetAttribute("rowcount", -1, "2", false);
  EXPECT_EQ(t.RowCount, 2);
}

// Outside every item, rowatmouse and colatmouse read -1 whatever is selected, and the names are
// matched without regard to case. rows gives no value here. Once the run engine puts the pointer
// at (10,-5), both read the selected row 2 and column 1.
TEST_F(TableAttributes, CellUnderThePointerReadsMinusOneOutsideEveryItem) {
  TTableObjData& t = Table();
  t.SelRow = 2, t.SelCol = 1;
  EXPECT_EQ(t.GetAttribute("rowatmouse"), "-1");
  EXPECT_EQ(t.GetAttribute("COLATMOUSE"), "-1");
  EXPECT_EQ(t.GetAttribute("rows"), std::nullopt);
  // With the pointer over the item, the selected cell.
  struct TPointerOver : TRecordingRunEngine {
    bool PointerCoordInPart(const TObj*, double& x, double& y) const override {
      x = 10, y = -5;
      return true;
    }
  } pointer;
  EXPECT_EQ(t.GetAttribute("rowatmouse"), "2");
  EXPECT_EQ(t.GetAttribute("colatmouse"), "1");
}

}  // namespace
