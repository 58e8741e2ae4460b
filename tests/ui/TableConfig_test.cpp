// The display-settings dialog: Cancel and OK over item edits, the item list
// operations, colour choosers, fonts and sizes, the preview, and the item
// panel's captions, enabled states and write rules per display kind.

#include "ui/tables/TableConfigF.h"

#include "TableDialogFixture.h"
#include "parts/table/TableStream.h"
#include "platform/ModalResult.h"
#include "ui/editors/ColorEditDialogF.h"

namespace {

// Fixture for the display-settings dialog: a 200x100 table part of four columns and six rows on a
// 1024x768 holder, and a dialog that works on the part's own table, so each DataChange writes into
// the part at once.
class TableConfig : public TableDialogTest {
 protected:
  TableConfig() {
    holder = Holder(1024, 768);
    part = new TObj(holder, "T", kKindTable, 0);
    part->SetSize(200, 100, nullptr);
    Table(part).SetTableSize(4, 6, false);
    dialog.TableData = &Table(part);
    // These names stand in for the installed fonts, so a stored name outside them counts as
    // missing; index 0 of FontCBox is "IPAGothic".
    dialog.FontNames = {"IPAGothic", "Sans"};
  }
  // The table as written to its stream; the tests compare these bytes to show that Cancel, or
  // closing without OK, puts every record back.
  std::vector<std::uint8_t> Stored() { return WriteTableStream(Table(part)); }
  // at() throws on an index past the items, so a test that lost an item fails there instead of
  // reading past the vector.
  TTableDispItem& Item(std::size_t n) { return Table(part).DispItems.at(n); }
  // Another dialog shown on the part.
  void ShowOnThePart(TTableConfigF& one) {
    // A second dialog on the same table; its FontNames stay unset.
    one.TableData = &Table(part);
    one.FormShow();
  }
  // Another dialog shown on the part whose first item is of the kind.
  void ShowForKind(TTableConfigF& one, TDisplayKind kind) {
    // The kind has to be set before FormShow, because the captions, lists and enabled states
    // asserted later are taken when the panel is shown.
    Item(0).disptype = static_cast<std::uint32_t>(kind);
    ShowOnThePart(one);
  }

  TObj* holder = nullptr;
  TObj* part = nullptr;
  TTableConfigF dialog;
};

// Cancel gives back the records byte for byte, OK keeps the edits, and a dialog hidden without OK
// or Cancel also puts them back.
TEST_F(TableConfig, CancelGivesBackTheRecordsByteForByteAndOkKeepsThem) {
  Table(part).Settings.fontname = "Sans";
  const std::vector<std::uint8_t> before = Stored();
  dialog.FormShow();
  dialog.AddButtonClick();
  dialog.AddButtonClick();
  // The table starts with one item, so two adds and one delete leave two.
  dialog.DeleteButtonClick();
  dialog.FontCBox.Index = 0;
  dialog.DataChange();
  ASSERT_EQ(Table(part).DispItems.size(), 2u);
  EXPECT_EQ(Table(part).Settings.fontname, "IPAGothic");
  dialog.CancelBtnClick();
  EXPECT_TRUE(dialog.CloseRequested);
  dialog.FormHide();
  EXPECT_EQ(Stored(), before);

  TTableConfigF kept;
  kept.TableData = &Table(part);
  kept.FontNames = dialog.FontNames;
  kept.FormShow();
  kept.AddButtonClick();
  kept.FontSizeEdit.Text = "31";
  kept.DataChange();
  kept.OKBtnClick();
  kept.FormHide();
  const std::vector<std::uint8_t> afterOk = Stored();
  EXPECT_EQ(Table(part).DispItems.size(), 2u);
  EXPECT_EQ(Table(part).Settings.fontsize, 31.0f);

  TTableConfigF again;
  again.TableData = &Table(part);
  again.FontNames = dialog.FontNames;
  again.FormShow();
  // This dialog is hidden without OK or Cancel, so the deleted item comes back and the bytes match
  // those after OK.
  again.DeleteButtonClick();
  again.FormHide();
  EXPECT_EQ(Stored(), afterOk);
}

// Line widths 1, 2 and 3 mark the items. Left on tab 1 swaps items 0 and 1, and the active tab
// follows the item. Right on the last tab changes nothing. Left from tab 2 brings item 2's width 3
// into item 1. Three deletes leave one item, because the last item is never removed.
TEST_F(TableConfig, ItemsMoveBetweenTabsAndTheLastItemStays) {
  Table(part).DispItems.resize(3);
  for (std::size_t i = 0; i < 3; ++i) Item(i).linewidth = static_cast<std::int32_t>(i + 1);
  dialog.FormShow();
  EXPECT_EQ(dialog.TabCount, 3);
  dialog.PageControlChange(1);
  dialog.LeftBtnClick();
  EXPECT_EQ(dialog.ActiveTab, 0);
  EXPECT_EQ(Item(0).linewidth, 2);
  EXPECT_EQ(Item(1).linewidth, 1);
  dialog.PageControlChange(2);
  dialog.RightBtnClick();
  EXPECT_EQ(dialog.ActiveTab, 2);
  EXPECT_EQ(Item(2).linewidth, 3);
  dialog.LeftBtnClick();
  EXPECT_EQ(Item(1).linewidth, 3);

  dialog.DeleteButtonClick();
  dialog.DeleteButtonClick();
  dialog.DeleteButtonClick();
  EXPECT_EQ(Table(part).DispItems.size(), 1u);
  EXPECT_EQ(dialog.TabCount, 1);
}

// Starting from 99 items, one add reaches 100 and disables the button, and a further click is
// ignored.
TEST_F(TableConfig, NoMoreItemsThanAStreamHoldsCanBeAdded) {
  Table(part).DispItems.resize(99);
  dialog.FormShow();
  EXPECT_TRUE(dialog.AddEnabled);
  dialog.AddButtonClick();
  EXPECT_EQ(Table(part).DispItems.size(), 100u);
  EXPECT_FALSE(dialog.AddEnabled);
  dialog.AddButtonClick();
  EXPECT_EQ(Table(part).DispItems.size(), 100u);
}

// 0xFF00FE matches no entry exactly and shows entry 8, the same as 0x808080. Entry 5 writes
// 0xFF00FF. Entry 8 opens the colour dialog: with no answer queued the colour stays, and with OK
// it takes the chosen 0x123456 while the chooser stays on entry 8.
TEST_F(TableConfig, ColourChoosersSelectTheirEntryAndTheDialogKeepsTheColourWhenCancelled) {
  struct TCase {
    std::uint32_t colour;
    int entry;
  };
  const TCase cases[] = {{0x000000, 0}, {0xFF0000, 1}, {0x00FF00, 2}, {0x0000FF, 4},
                         {0xFFFFFF, 7}, {0x808080, 8}, {0xFF00FE, 8}};
  for (const TCase& c : cases) {
    TColourControl chooser;
    chooser.Show(c.colour);
    EXPECT_EQ(chooser.Entry, c.entry) << std::hex << c.colour;
  }
  Table(part).Settings.backcolor1 = 0x808080;
  dialog.FormShow();
  EXPECT_EQ(dialog.BkColor1CBox.Entry, 8);
  dialog.ColorComboBoxChange(dialog.BkColor1CBox, 5);
  EXPECT_EQ(Table(part).Settings.backcolor1, 0xFF00FFu);
  dialog.ColorComboBoxChange(dialog.BkColor1CBox, 8);  // the colour dialog is cancelled
  EXPECT_EQ(Table(part).Settings.backcolor1, 0xFF00FFu);
  desktop.AnswerPanel<TColorEditDialogF>([](TColorEditDialogF& colours) {
    colours.SetTargetColor(0x123456);
    colours.OKBtnClick();
    return kModalOk;
  });
  dialog.ColorComboBoxChange(dialog.BkColor1CBox, 8);
  EXPECT_EQ(Table(part).Settings.backcolor1, 0x123456u);
  EXPECT_EQ(dialog.BkColor1CBox.Entry, 8);
}

// On show, a font name missing from FontNames becomes kStandardFont. Typed sizes read their
// leading number: "12abc" gives 12, "" gives 0, " 7" gives 7, and "5000" is held at 999. An offset
// of 150 is held at 100, and a line width of 0 is raised to 1.
TEST_F(TableConfig, TypedSizesReadTheirLeadingNumberAndAMissingFontBecomesTheStandardOne) {
  Table(part).Settings.fontname = "NoSuchFont";
  dialog.FormShow();
  EXPECT_EQ(Table(part).Settings.fontname, TTableConfigF::kStandardFont);
  const std::pair<const char*, float> sizes[] = {{"12abc", 12.0f}, {"", 0.0f}, {" 7", 7.0f}, {"5000", 999.0f}};
  for (const auto& [text, size] : sizes) {
    dialog.FontSizeEdit.Text = text;
    dialog.DataChange();
    EXPECT_EQ(Table(part).Settings.fontsize, size) << text;
  }
  dialog.OffEdits[0].Text = "150";
  dialog.LineWidthEdits[0].Text = "0";
  dialog.DataChange();
  EXPECT_EQ(Table(part).Settings.leftoff, 100);
  EXPECT_EQ(Table(part).Settings.framelinewidth, 1);
}

// Background type 6 names a child by name. "Gone" names no child, so the box shows entry 0, but
// DataChange leaves the stored type and name alone until the user picks an entry. Entry 6 is the
// child "Pic", and choosing it writes both fields.
TEST_F(TableConfig, ABackgroundNamingAGoneChildShowsTheFirstEntryAndStaysUntilChanged) {
  new TObj(part, "Pic", kKindImage, 0);
  Table(part).Settings.backtype = 6;
  Table(part).Settings.backname = "Gone";
  dialog.FormShow();
  EXPECT_EQ(dialog.BkTypeCBox.Items.back(), "Pic");
  EXPECT_EQ(dialog.BkTypeCBox.Index, 0);
  dialog.DataChange();
  EXPECT_EQ(Table(part).Settings.backname, "Gone");
  dialog.BkTypeCBox.Index = 6;
  dialog.DataChange();
  EXPECT_EQ(Table(part).Settings.backtype, 6);
  EXPECT_EQ(Table(part).Settings.backname, "Pic");
}

TEST_F(TableConfig, ThePreviewShrinksSmoothlyAndEnlargesWithNearestPixels) {
  struct TCase {
    int width, height;
    double factor;
    bool nearest;
  };
  const TCase cases[] = {{498, 402, 2.0, false}, {100, 50, 100.0 / 249, true}, {249, 100, 1.0, true}};
  for (const TCase& c : cases) {
    part->SetSize(c.width, c.height, nullptr);
    TTableConfigF one;
    ShowOnThePart(one);
    EXPECT_DOUBLE_EQ(one.PreviewFactor, c.factor);
    EXPECT_EQ(one.PreviewNearest, c.nearest);
    ASSERT_NE(one.Preview, nullptr);
    EXPECT_EQ(one.Preview->Width, TTableConfigF::kPreviewWidth);
    one.FormHide();
  }
  // A wide part at half size: its picture in the middle, the button face in
  // the bands above and below it.
  part->SetSize(498, 100, nullptr);
  TTableConfigF wide;
  wide.TableData = &Table(part);
  wide.FormShow();
  // 0xFFF0F0F0 is the button face that fills the bands. (0,0) falls on the part's picture and
  // (0,-90) falls in a band.
  EXPECT_NE(GetImagePixel(*wide.Preview, 0, 0), 0xFFF0F0F0u);
  EXPECT_EQ(GetImagePixel(*wide.Preview, 0, -90), 0xFFF0F0F0u);
}

// The item-panel tests use the same fixture under their own name.
class ItemPanel : public TableConfig {};

// For each display kind: the line label and its number of entries, the two Y-scale captions, the
// first alignment entry, and which controls are enabled.
TEST_F(ItemPanel, CaptionsListsAndEnabledStatesFollowTheKind) {
  struct TCase {
    TDisplayKind kind;
    const char* lineLabel;
    std::size_t lineEntries;
    const char* yHideScale;
    const char* yHideLattice;
    const char* firstAlign;
    bool colName, stack, xMin, yMin, change1;
  };
  const TCase cases[] = {
      {TDisplayKind::Table, "範囲外色", 4, "値を表示しない", "格子を表示しない", "上側", true, false, false, true, false},
      {TDisplayKind::Line, "線の種類", 6, "目盛りを表示しない", "格子を表示しない", "左詰め", true, true, true, true, true},
      {TDisplayKind::Pie, "線の種類", 6, "目盛りを表示しない", "格子を表示しない", "左詰め", false, false, false, false, true},
      {TDisplayKind::TimeChart, "線の種類", 6, "ﾃﾞｰﾀ名を表示しない", "先頭行の値を使用", "左詰め", false, false, false, true, false},
      {TDisplayKind::PushButton, "範囲外色", 4, "値を表示しない", "格子を表示しない", "上側", false, false, false, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    TTableConfigF one;
    ShowForKind(one, c.kind);
    EXPECT_EQ(one.KindButton, static_cast<int>(c.kind));
    EXPECT_EQ(one.LabelLineType, c.lineLabel);
    EXPECT_EQ(one.LineComboBox.Items.size(), c.lineEntries);
    EXPECT_EQ(one.YScale.HideScale.Caption, c.yHideScale);
    EXPECT_EQ(one.YScale.HideLattice.Caption, c.yHideLattice);
    EXPECT_EQ(one.XScale.Align.Items.at(0), c.firstAlign);
    EXPECT_EQ(one.ColNameComboBox.Enabled, c.colName);
    EXPECT_EQ(one.StackCheckBox.Enabled, c.stack);
    EXPECT_EQ(one.XScale.Min.Enabled, c.xMin);
    EXPECT_EQ(one.YScale.Min.Enabled, c.yMin);
    EXPECT_EQ(one.ChangeColor1CheckBox.Enabled, c.change1);
    // OK closes each case so the records keep the kind this case set, instead of being put back as
    // happens on a plain hide.
    one.OKBtnClick();
    one.FormHide();
  }
}

// Four columns give D0 to D3. The end lists start with "最後" ahead of the columns, and six rows
// give seven entries. Entry 1 of ImageComboBox ends in a space, which the match must include.
TEST_F(ItemPanel, TheListsOfColumnsAndRowsFollowTheTable) {
  dialog.FormShow();
  EXPECT_EQ(dialog.ColSComboBox.Items, (std::vector<std::string>{"D0", "D1", "D2", "D3"}));
  EXPECT_EQ(dialog.ColEComboBox.Items.front(), "最後");
  EXPECT_EQ(dialog.SelectComboBox.Items.at(2), "D1 > 0");
  EXPECT_EQ(dialog.RowEComboBox.Items.size(), 7u);
  EXPECT_EQ(dialog.ImageComboBox.Items.at(1), "指定色で塗る ");
}

// An end-column entry is the column plus one, and entry 0, "最後", stores 0. When the start (D3,
// stored 3) passes the chosen end (D1), the end moves to 4 and the box follows. "最後" stays 0
// whatever the start is. Rows behave the same way: a start of 5 pushes the end from 1 to 6.
TEST_F(ItemPanel, AFirstColumnAfterTheLastMovesTheLastAlongAndLastStays) {
  dialog.FormShow();
  dialog.ColEComboBox.Index = 2;  // D1
  dialog.ColSComboBox.Index = 3;  // D3
  dialog.DataChange();
  EXPECT_EQ(Item(0).cols, 3);
  EXPECT_EQ(Item(0).cole, 4);
  EXPECT_EQ(dialog.ColEComboBox.Index, 4);
  dialog.ColEComboBox.Index = 0;  // "最後"
  dialog.ColSComboBox.Index = 2;
  dialog.DataChange();
  EXPECT_EQ(Item(0).cole, 0);
  dialog.RowEComboBox.Index = 1;
  dialog.RowSComboBox.Index = 5;
  dialog.DataChange();
  EXPECT_EQ(Item(0).rows, 5);
  EXPECT_EQ(Item(0).rowe, 6);
}

// On a line chart with the X scale hidden and the Y scale shown, a full X range of 0 to 100 is
// narrowed to 10 to 90, and the edit text is rewritten to match. With both scales hidden, or on a
// table, the range stays 0 to 100.
TEST_F(ItemPanel, AShownScaleNarrowsAChartsFullRangeButNotATables) {
  struct TCase {
    TDisplayKind kind;
    bool hideX, hideY;
    std::int8_t start, end;
  };
  const TCase cases[] = {
      {TDisplayKind::Line, true, false, 10, 90},
      {TDisplayKind::Line, true, true, 0, 100},
      {TDisplayKind::Table, false, false, 0, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    TTableConfigF one;
    ShowForKind(one, c.kind);
    one.XScale.HideScale.Checked = c.hideX;
    one.YScale.HideScale.Checked = c.hideY;
    one.XScale.DispSPos.Text = "0";
    one.XScale.DispEPos.Text = "100";
    one.DataChange();
    EXPECT_EQ(Item(0).xdispspos, c.start);
    EXPECT_EQ(Item(0).xdispepos, c.end);
    EXPECT_EQ(one.XScale.DispSPos.Text, std::to_string(c.start));
    one.OKBtnClick();
    one.FormHide();
  }
}

// A line type of 5 lies past the four entries and is held at 3, both in the box and in the item.
// Input mode 2 ticks the second box but is written back as 1. Row 50 lies past the table and shows
// entry 0.
TEST_F(ItemPanel, StoredValuesBeyondTheirListsAreShownAndWrittenAsTheControlsHoldThem) {
  Item(0).linetype = 5;
  Item(0).inputenablemode = 2;
  Item(0).rows = 50;
  dialog.FormShow();
  EXPECT_EQ(dialog.LineComboBox.Index, 3);
  EXPECT_EQ(Item(0).linetype, 3);
  EXPECT_TRUE(dialog.InputEnable2CheckBox.Checked);
  EXPECT_EQ(dialog.RowSComboBox.Index, 0);
  dialog.DataChange();
  EXPECT_EQ(Item(0).inputenablemode, 1);
}

// Signed byte fields are held to 0 to 127: 150 and 999 give 127, and the axis edit text is
// rewritten to 127. A title size of -5 gives 0.
TEST_F(ItemPanel, SignedByteFieldsAreHeldToWhatTheyStore) {
  Item(0).disptype = static_cast<std::uint32_t>(TDisplayKind::Line);
  dialog.FormShow();
  dialog.XScale.DispAxisPos.Text = "150";
  dialog.YScale.TitleSize.Text = "999";
  dialog.XScale.TitleSize.Text = "-5";
  dialog.DataChange();
  EXPECT_EQ(Item(0).xdispaxispos, 127);
  EXPECT_EQ(dialog.XScale.DispAxisPos.Text, "127");
  EXPECT_EQ(Item(0).ytitlesize, 127);
  EXPECT_EQ(Item(0).xtitlesize, 0);
}

// Switching a pie to bars writes the new kind into the item at once, moves the kind button to 3,
// and enables again the stacking, horizontal, X range and X format controls that a pie disables.
TEST_F(ItemPanel, APieSwitchedToBarsGetsItsChartControlsBack) {
  Item(0).disptype = static_cast<std::uint32_t>(TDisplayKind::Pie);
  dialog.FormShow();
  EXPECT_FALSE(dialog.StackCheckBox.Enabled);
  EXPECT_FALSE(dialog.XScale.Format.Enabled);
  dialog.DispTypeChange(static_cast<int>(TDisplayKind::Bar));
  EXPECT_EQ(Item(0).Kind(), TDisplayKind::Bar);
  EXPECT_EQ(dialog.KindButton, 3);
  EXPECT_TRUE(dialog.StackCheckBox.Enabled);
  EXPECT_TRUE(dialog.HorzDispCheckBox.Enabled);
  EXPECT_TRUE(dialog.XScale.Min.Enabled);
  EXPECT_TRUE(dialog.XScale.Max.Enabled);
  EXPECT_TRUE(dialog.XScale.Format.Enabled);
}

}  // namespace
