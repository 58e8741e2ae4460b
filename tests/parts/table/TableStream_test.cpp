// The table's stream "!0": defaults, the packed counts, versions, the two
// records' layouts, saving only what changed, and damaged streams.

#include <gtest/gtest.h>

#include <cstring>

#include "parts/table/TableFixture.h"
#include "parts/table/TableRecordBytes.h"
#include "parts/table/TableStream.h"
#include "storage/MemoryStream.h"

namespace {

using TableStream = TableFixture;

// A new part holds 2 columns of width 64 by 5 rows of height 16, 10 empty cells, one default item
// and font size 20, and needs no render.
TEST_F(TableStream, NewPartHasTheDefaultTable) {
  TTableObjData& t = Table();
  EXPECT_EQ(t.ColCount, 2);
  EXPECT_EQ(t.RowCount, 5);
  EXPECT_EQ(t.ColWidths, std::vector<std::int32_t>(2, 64));
  EXPECT_EQ(t.RowHeights, std::vector<std::int32_t>(5, 16));
  EXPECT_EQ(t.Cells, std::vector<std::string>(10));
  ASSERT_EQ(t.DispItems.size(), 1u);
  EXPECT_EQ(t.DispItems[0], TTableDispItem{});
  EXPECT_EQ(t.Settings.fontsize, 20.0f);
  EXPECT_FALSE(t.NeedsRender);
}

TEST_F(TableStream, LargeGridPacksItsCellCountIntoTheCountingWords) {
  TTableObjData& t = Table();
  // 99,900 = 24 × 4096 + 1596. The low 16 bits of each word keep the column or row count, and bits
  // 16 to 27 keep the two halves of the cell count.
  t.SetTableSize(100, 999, false);
  t.Cells[99899] = "last";
  t.Save(false);
  const std::vector<std::uint8_t> bytes = Stream("!0");
  const std::uint32_t columns = GetLe32(bytes.data() + 4), rows = GetLe32(bytes.data() + 8);
  // 99,900 cells: the upper 12 bits (24) with the columns, the lower (1596) with the rows.
  EXPECT_EQ(columns, 100u | 24u << 16 | 9u << 28);
  EXPECT_EQ(rows, 999u | 1596u << 16 | 8u << 28);
  // Reopening rebuilds the cell count from both words and reaches the last cell.
  Reopen();
  EXPECT_EQ(Table().Cells.size(), 99900u);
  EXPECT_EQ(Table().Cells[99899], "last");
  EXPECT_EQ(Table().RowCount, 999);
}

TEST_F(TableStream, OlderVersionWithPushButtonsOpensInMouseMode2AndSavesAsTheCurrentOne) {
  TTableDispItem button;
  button.disptype = static_cast<std::uint32_t>(TDisplayKind::PushButton);
  TStreamBuilder b;
  // A version 320 stream holds the grid, the settings, one push-button item, then the reserved
  // integer and text. No reserved byte follows, so ReservedByte stays 0.
  b.Grid(1, 1, {"1"}, 8).Settings(320).Int(1).Item(button).Int(7).Text("kept");
  Put("!0", b.Bytes);
  Reopen();
  EXPECT_EQ(part->GetMouseMode(), 2);
  EXPECT_EQ(Table().OldCardMark, 8);
  EXPECT_EQ(Table().ReservedInt, 7);
  EXPECT_EQ(Table().ReservedText, "kept");
  EXPECT_EQ(Table().ReservedByte, 0);
  Table().Save(false);
  const std::vector<std::uint8_t> bytes = Stream("!0");
  // Byte 7 is the top byte of the column word at offset 4. After saving, its high four bits read
  // 9, as in the packing test.
  EXPECT_EQ(bytes[7] >> 4, 9);
  // Settings start after the 12-byte header, one column width, one row height and the cell "1"
  // with its 4-byte length.
  const std::size_t settingsAt = 12 + 4 + 4 + 5;
  EXPECT_EQ(GetLe32(bytes.data() + settingsAt), 330u);
  Reopen();
  // Read back in the current form, the stream no longer carries the mark.
  EXPECT_EQ(Table().OldCardMark, 0);
}

TEST_F(TableStream, VersionsGiveTheirFieldsAndConversions) {
  TTableDispItem table;
  table.linetype = 2;
  TTableDispItem pages;
  pages.disptype = static_cast<std::uint32_t>(TDisplayKind::Bar);
  pages.imgtype = 2;
  pages.ymax = "50";
  // At 299 no items are read and the default one stays. From 310 the reserved integer and text
  // follow the items. At 311 the items are kept as stored.
  const struct {
    std::uint32_t version;
    bool items;         // the items are read
    bool reserved;      // ReservedInt and ReservedText are read
    bool converted;     // tables lose their line type, picture markers their ymax
  } cases[] = {
      {299, false, false, false}, {300, true, false, true}, {310, true, true, true}, {311, true, true, false},
  };
  for (const auto& c : cases) {
    TStreamBuilder b;
    b.Grid(1, 1, {"x"}).Settings(c.version).Int(2).Item(table).Item(pages);
    // Earlier versions end after the items, so the reserved pair is written only where it is read.
    if (c.reserved) b.Int(5).Text("r");
    Put("!0", b.Bytes);
    Reopen();
    const TTableObjData& t = Table();
    SCOPED_TRACE(c.version);
    EXPECT_EQ(t.Cells, std::vector<std::string>{"x"});
    ASSERT_EQ(t.DispItems.size(), c.items ? 2u : 1u);
    EXPECT_EQ(t.ReservedInt, c.reserved ? 5 : 0);
    // With no items read only the default item exists, so the checks below do not apply.
    if (!c.items) continue;
    EXPECT_EQ(t.DispItems[0].linetype, c.converted ? 0 : 2);
    EXPECT_EQ(t.DispItems[1].ymax, c.converted ? "" : "50");
    EXPECT_EQ(t.DispItems[1].yhidescale, c.converted ? 1 : 0);
  }
}

TEST_F(TableStream, IntegerFontSizeAndMarginWords) {
  TTableSettings settings;
  TStreamBuilder b;
  b.Grid(1, 1, {""}).Settings(330, settings).Int(0).Int(0).Text("").Bytes.push_back(0);
  // fontsize stored as the integer 12; the left margin word 0x0005000A.
  const std::size_t at = 12 + 4 + 4 + 4;
  PutLe32(b.Bytes.data() + at + 72, 12);
  PutLe32(b.Bytes.data() + at + 80, 0x0005000A);
  Put("!0", b.Bytes);
  Reopen();
  TTableObjData& t = Table();
  EXPECT_EQ(t.Settings.fontsize, 12.0f);
  // The margin word splits in two: the low half, 0x000A, is the left margin 10, and the high half,
  // 0x0005, is the first working offset.
  EXPECT_EQ(t.Settings.leftoff, 10);
  EXPECT_EQ(t.WorkOffsets[0], 5);
  t.Settings.topoff = 20;
  t.NeedsRender = true;  // saved anew
  t.Save(false);
  const std::vector<std::uint8_t> bytes = Stream("!0");
  // The save keeps working offset 5 in the high half and writes the new top margin, 20, in the
  // word at 88.
  EXPECT_EQ(GetLe32(bytes.data() + at + 80), 0x0005000Au);
  EXPECT_EQ(GetLe32(bytes.data() + at + 88), 20u);
}

TEST_F(TableStream, UnchangedSecondSaveWritesAndReportsNothing) {
  // The first save writes "!0" and reports it once as "T!0".
  Table().Save(true);
  EXPECT_EQ(hub.Streams, std::vector<std::string>{"T!0"});
  std::vector<std::uint8_t> marked = Stream("!0");
  marked[0] = 'x';  // a change the next save overwrites
  Put("!0", marked);
  // Save compares what it would write with the stored bytes. The planted 'x' differs, so this save
  // rewrites the stream, restoring byte 0 to 0, and reports again.
  Table().Save(true);
  EXPECT_EQ(hub.Streams.size(), 2u);
  const std::vector<std::uint8_t> saved = Stream("!0");
  EXPECT_EQ(saved[0], 0);
  // Now the stored bytes match, so there is neither a write nor a report, and the stream is byte
  // for byte the same.
  Table().Save(true);
  EXPECT_EQ(hub.Streams.size(), 2u);
  EXPECT_EQ(Stream("!0"), saved);
}

TEST_F(TableStream, BoardSaveCommitsATypedEditBeforeItWritesTheTree) {
  TTableObjData& t = Table();
  // SelectCell takes its two numbers in the other order from GetCellText, so the edit lands on the
  // cell read back as (1, 2).
  t.SelectCell(2, 1);
  t.BeginCellEdit();
  t.EditText = "42";
  // Without and with pictures compressed for the file.
  for (const int quality : {-1, 80}) {
    TMemoryStream image;
    // Saving the board first ends the open edit, storing "42" with one change report and one
    // event-14 run. On the second pass no edit is open, so both counts stay at one.
    ASSERT_EQ(root->SaveToMemory(image, quality), 0);
    EXPECT_FALSE(t.Editing);
    EXPECT_EQ(Reports(), 1);
    EXPECT_EQ(Event14Runs(), 1);
    std::unique_ptr<TObj> read = TObj::OpenFromStream(image);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Children[0]->GetTypeData<TTableObjData>()->GetCellText(1, 2), "42");
  }
}

TEST_F(TableStream, CopyTakesTheCellsAndPictureAsTheyAreNow) {
  Table().SetCellText(0, 0, "kept");
  ASSERT_TRUE(Table().NeedsRender);
  // Copying clears the pending NeedsRender, and the copy's "!1" stream equals the original's byte
  // for byte.
  TObj* copy = TObj::CreateCopy(root.get(), part, true, 0);
  ASSERT_TRUE(copy);
  EXPECT_FALSE(Table().NeedsRender);
  const TTableObjData& copied = *copy->GetTypeData<TTableObjData>();
  EXPECT_EQ(copied.GetCellText(0, 0), "kept");
  EXPECT_EQ(StreamBytes(File(), copy->GetPath() + "!1"), Stream("!1"));
  // Copying is no change of the table: nothing is reported.
  EXPECT_TRUE(hub.Streams.empty());
}

// Every field a different value, at the offsets the stream fixes.
TEST(TableRecordLayout, SettingsRecordPinsItsOffsets) {
  TTableSettings s;
  s.fontname = "ＭＳ ゴシック";
  s.fontcolor = 0x7F010203;
  s.fontsize = 11.5f;
  s.bold = 1, s.italic = 1;
  s.reserved78 = {0x4E, 0x4F};
  s.leftoff = 1, s.rightoff = 2, s.topoff = 3, s.bottomoff = 4;
  s.backtype = 6;
  s.reserved97 = {0x61, 0x62, 0x63};
  s.backcolor1 = 0x112233, s.backcolor2 = 0x445566;
  s.backname = "背景";
  s.framelinetype = 2, s.axislinetype = 3, s.hlinetype = 4, s.vlinetype = 5, s.sublinetype = -1;
  s.reserved177 = {0x71, 0x72, 0x73};
  s.framelinecolor = 0x0A, s.axislinecolor = 0x0B, s.hlinecolor = 0x0C, s.vlinecolor = 0x0D, s.sublinecolor = 0x0E;
  s.framelinewidth = 7, s.axislinewidth = 8, s.hlinewidth = 9, s.vlinewidth = 10, s.sublinewidth = 11;
  s.hsublinecount = 12, s.vsublinecount = 13, s.reserved207 = 0xCF;
  // The expected bytes start all zero, so every field not set below, and every text's unused tail,
  // must be written as zero.
  std::uint8_t expected[kSettingsBytes] = {};
  PutLe32(expected + 0, 330);
  // "ＭＳ ゴシック" in the system code page.
  const std::uint8_t font[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E};
  std::memcpy(expected + 4, font, sizeof font);
  // Only the low 24 bits of the font colour are stored: 0x7F010203 becomes 0x00010203, which is
  // why the read-back copy is masked before comparing.
  PutLe32(expected + 68, 0x00010203);
  PutLe32(expected + 72, 0x41380000);  // 11.5f
  expected[76] = 1, expected[77] = 1, expected[78] = 0x4E, expected[79] = 0x4F;
  PutLe32(expected + 80, 0x00210001);  // margin 1, working offset 0x21
  // Each margin word holds its margin in the low half and a working offset in the high half. The
  // last offset, -1, fills the high half of the bottom word with 0xFFFF.
  PutLe32(expected + 84, 2), PutLe32(expected + 88, 3), PutLe32(expected + 92, 0xFFFF0004);
  expected[96] = 6, expected[97] = 0x61, expected[98] = 0x62, expected[99] = 0x63;
  PutLe32(expected + 100, 0x112233), PutLe32(expected + 104, 0x445566);
  std::memcpy(expected + 108, "背景", 6);
  // The five line types are single bytes, so sublinetype -1 is stored as 0xFF.
  expected[172] = 2, expected[173] = 3, expected[174] = 4, expected[175] = 5, expected[176] = 0xFF;
  expected[177] = 0x71, expected[178] = 0x72, expected[179] = 0x73;
  // The five line colours are 32-bit words from 180. The five widths and the two sub-line counts
  // are single bytes from 200.
  for (int i = 0; i < 5; ++i) PutLe32(expected + 180 + 4 * i, 0x0A + i);
  for (int i = 0; i < 7; ++i) expected[200 + i] = static_cast<std::uint8_t>(7 + i);
  expected[207] = 0xCF;

  std::uint8_t bytes[kSettingsBytes];
  WriteSettingsBytes(s, TWorkOffsets{0x21, 0, 0, -1}, bytes);
  for (int i = 0; i < kSettingsBytes; ++i) ASSERT_EQ(bytes[i], expected[i]) << "offset " << i;

  TTableSettings read;
  TWorkOffsets offsets{};
  ReadSettingsBytes(bytes, read, offsets);
  s.fontcolor &= 0xFFFFFF;
  // The writer stamps version 330 into the first word, and reading takes it into version.
  s.version = 330;
  EXPECT_EQ(read, s);
  EXPECT_EQ(offsets, (TWorkOffsets{0x21, 0, 0, 0}));
}

TEST(TableRecordLayout, DisplayItemPinsItsOffsets) {
  TTableDispItem d;
  d.disptype = 3, d.cols = 4, d.cole = 5, d.colname = 6, d.rows = 7, d.rowe = 8, d.selectcol = 9;
  d.walltype = 6, d.reserved29 = {1, 2, 3}, d.wallcolor1 = 0x101010, d.wallcolor2 = 0x202020, d.wallname = "w";
  d.linetype = 5, d.reserved105 = {4, 5, 6}, d.linecolors = 0x303030, d.linecolore = 0x404040, d.linewidth = 11;
  d.imgtype = 2, d.reserved121 = {7, 8, 9}, d.imgcolors = 0x505050, d.imgcolore = 0x606060, d.imgsize = 12;
  d.imgname = "i", d.changecolor1 = 1, d.changecolor2 = 0, d.stack = 1, d.horzdisp = 1, d.inputenablemode = 3;
  d.xtitle = "xt", d.xtitlesize = 13, d.xmin = "1", d.xmax = "2", d.xinc = "3", d.xscalefmt = "0.0";
  d.xscalealign = 0, d.xdispspos = 14, d.xdispepos = 15, d.xdispaxispos = 16, d.xinnerscale = 1, d.xhidescale = 1;
  d.xhidelattice = 1, d.ytitle = "yt", d.ytitlesize = 17, d.ymin = "4", d.ymax = "5", d.yinc = "6";
  d.yscalefmt = "#", d.yscalealign = 0, d.ydispspos = 18, d.ydispepos = 19, d.ydispaxispos = 20;
  d.yinnerscale = 1, d.yhidescale = 1, d.yhidelattice = 1, d.reserved669 = {0xA, 0xB, 0xC};
  std::uint8_t expected[kDispItemBytes] = {};
  // Pairs of offset and value: these fields are little-endian 32-bit words, while the next table's
  // fields are single bytes.
  const std::int32_t ints[][2] = {{0, 3}, {4, 4}, {8, 5}, {12, 6}, {16, 7}, {20, 8}, {24, 9}, {32, 0x101010},
                                  {36, 0x202020}, {108, 0x303030}, {112, 0x404040}, {116, 11}, {124, 0x505050},
                                  {128, 0x606060}, {132, 12}};
  for (const auto& [at, v] : ints) PutLe32(expected + at, static_cast<std::uint32_t>(v));
  const std::int32_t bytesAt[][2] = {{28, 6},   {29, 1},   {30, 2},   {31, 3},   {104, 5},  {105, 4},  {106, 5},
                                     {107, 6},  {120, 2},  {121, 7},  {122, 8},  {123, 9},  {200, 1},  {201, 0},
                                     {202, 1},  {203, 1},  {204, 3},  {269, 13}, {430, 0},  {431, 14}, {432, 15},
                                     {433, 16}, {434, 1},  {435, 1},  {436, 1},  {501, 17}, {662, 0},  {663, 18},
                                     {664, 19}, {665, 20}, {666, 1},  {667, 1},  {668, 1},  {669, 0xA}, {670, 0xB},
                                     {671, 0xC}};
  for (const auto& [at, v] : bytesAt) expected[at] = static_cast<std::uint8_t>(v);
  // Names and titles get 64 bytes each, scale limits and steps 32, and scale formats 64, each text
  // zero-padded.
  const std::pair<int, const char*> texts[] = {{40, "w"},  {136, "i"}, {205, "xt"}, {270, "1"}, {302, "2"},
                                               {334, "3"}, {366, "0.0"}, {437, "yt"}, {502, "4"}, {534, "5"},
                                               {566, "6"}, {598, "#"}};
  for (const auto& [at, text] : texts) std::memcpy(expected + at, text, std::strlen(text));

  std::uint8_t bytes[kDispItemBytes];
  WriteDispItemBytes(d, bytes);
  for (int i = 0; i < kDispItemBytes; ++i) ASSERT_EQ(bytes[i], expected[i]) << "offset " << i;
  TTableDispItem read;
  ReadDispItemBytes(bytes, read);
  // The item record reads back equal, field by field.
  EXPECT_EQ(read, d);
}

TEST(TableRecordLayout, LongTextsAreCutAtAWholeCharacter) {
  // 30 full-width kana: 90 bytes of UTF-8, of which 21 whole kana fit.
  std::string kana;
  for (int i = 0; i < 30; ++i) kana += "ア";
  // The backname field is 64 bytes, but a 22nd kana would need bytes 63 to 65, so only 63 bytes
  // are kept.
  TTableSettings s;
  s.backname = kana;
  std::uint8_t bytes[kSettingsBytes];
  WriteSettingsBytes(s, TWorkOffsets{}, bytes);
  TTableSettings read;
  TWorkOffsets offsets{};
  ReadSettingsBytes(bytes, read, offsets);
  EXPECT_EQ(read.backname, kana.substr(0, 63));
  EXPECT_EQ(FitFieldText(kana, 64, TFieldText::Utf8), read.backname);
  // A stream whose field ends inside a character reads without the broken tail.
  std::memcpy(bytes + 108, kana.data(), 64);
  ReadSettingsBytes(bytes, read, offsets);
  EXPECT_EQ(read.backname, kana.substr(0, 63));
  // The font name is stored in the system code page: 32 kana fill its 64 bytes.
  s.fontname = kana + kana;
  // 60 kana at 2 bytes each overflow that field. Its 64 bytes keep 32 kana: the first 30 plus the
  // 6 UTF-8 bytes of two more.
  EXPECT_EQ(FitFieldText(s.fontname, 64, TFieldText::SystemCodePage), kana + kana.substr(0, 6));
}

TEST_F(TableStream, ReloadTakesExactlyTheStoredContent) {
  TTableObjData& t = Table();
  t.SetTableSize(3, 2, false);
  // Three columns by two rows give six cells. With three items, the reload must restore all of
  // them after the table shrinks to 1 × 1.
  t.DispItems.resize(3);
  t.DispItems[2].ytitle = "three";
  t.Cells[4] = "e";
  t.Save(false);
  const std::vector<std::uint8_t> saved = Stream("!0");
  t.SetTableSize(1, 1, false);
  t.DispItems.resize(1);
  Put("!0", saved);
  // Junk in the kept picture stream "!2", which the reload empties.
  Put("!2", {1, 2, 3, 4, 5});
  std::vector<std::pair<std::string, TObjRef>> requests;
  // Reloading from the stored "!0" replaces the table's content and marks it for rendering.
  part->ReloadTypeData("board/T!0", requests);
  EXPECT_EQ(t.ColCount, 3);
  EXPECT_EQ(t.RowCount, 2);
  EXPECT_EQ(t.Cells[4], "e");
  ASSERT_EQ(t.DispItems.size(), 3u);
  EXPECT_EQ(t.DispItems[2].ytitle, "three");
  EXPECT_TRUE(t.NeedsRender);
  EXPECT_TRUE(Stream("!2").empty());
}

// Damaged streams give the default table, or stop at the stream's end,
// without reserving more than the bytes could hold.
TEST_F(TableStream, DamagedStreamsTable) {
  TTableDispItem item;
  item.ytitle = "t";
  // A bare header: the zero word, then the column and row words with no cell count bits.
  const auto plain = [](std::uint32_t columns, std::uint32_t rows) {
    TStreamBuilder b;
    b.Int(0).Int(columns).Int(rows);
    return b.Bytes;
  };
  TStreamBuilder lyingCells;  // 16,777,215 cells in a short stream
  // Both 12-bit halves are 0xFFF: 4095 × 4096 + 4095 = 16,777,215 cells for a 1 × 1 grid, followed
  // by one width, one height and a single cell.
  lyingCells.Int(0).Int(1u | 0xFFFu << 16 | 9u << 28).Int(1u | 0xFFFu << 16 | 8u << 28).Int(64).Int(16).Text("a");
  TStreamBuilder lyingLength;  // the second cell longer than the stream
  // One column, two rows and a cell count of 2. The second cell's length word, 0xFFFFFF, runs past
  // the end.
  lyingLength.Int(0).Int(1u | 9u << 28).Int(2u | 2u << 16 | 8u << 28).Int(64).Int(16).Int(16).Text("a").Int(0xFFFFFF);
  TStreamBuilder manyItems;
  manyItems.Grid(1, 1, {"z"}).Settings(330).Int(101).Item(item);
  TStreamBuilder negativeItems;
  // A negative count leaves no items at all, unlike the count above 100, which falls back to one
  // default record.
  negativeItems.Grid(1, 1, {"z"}).Settings(330).Int(static_cast<std::uint32_t>(-4)).Item(item);
  TStreamBuilder shortItems;  // two items promised, the stream ends after one
  shortItems.Grid(1, 1, {"z"}).Settings(330).Int(2).Item(item);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> cells;
    std::size_t items;
  } cases[] = {
      {"empty", {}, std::vector<std::string>(10), 1},
      {"zero columns", plain(0, 4), std::vector<std::string>(10), 1},
      {"negative columns", plain(static_cast<std::uint32_t>(-2), 4), std::vector<std::string>(10), 1},
      {"grid beyond any stream", plain(65535, 65535), std::vector<std::string>(10), 1},
      {"lying cell count", lyingCells.Bytes, {"a"}, 1},
      {"lying length", lyingLength.Bytes, {"a"}, 1},
      {"too many items", manyItems.Bytes, {"z"}, 1},
      {"negative item count", negativeItems.Bytes, {"z"}, 0},
      {"items beyond the end", shortItems.Bytes, {"z"}, 1},
  };
  // Every case puts its own "!0" and reopens, so no case sees another's table.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put("!0", c.bytes);
    Reopen();
    EXPECT_EQ(Table().Cells, c.cells);
    EXPECT_EQ(Table().DispItems.size(), c.items);
    // Whatever was read, the width and height lists stay as long as the column and row counts.
    EXPECT_EQ(Table().ColWidths.size(), static_cast<std::size_t>(Table().ColCount));
    EXPECT_EQ(Table().RowHeights.size(), static_cast<std::size_t>(Table().RowCount));
    // Re-reading the same bytes into the open table holds the same content.
    Table().Load();
    EXPECT_EQ(Table().Cells, c.cells);
  }
  // The item count above 100 gives the default records.
  Put("!0", manyItems.Bytes);
  Reopen();
  EXPECT_EQ(Table().DispItems[0].ytitle, "");
}

}  // namespace
