// Table data as CSV: the field rules, the line rules, the encodings of
// files, and the text written back.

#include <gtest/gtest.h>

#include "parts/table/TableCsv.h"
#include "parts/table/TableFixture.h"
#include "platform/Iconv.h"
#include "platform/SafeFile.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

using TLines = std::vector<std::vector<std::string>>;

// A line can count more columns than it stores fields. A trailing empty or blank-only field counts
// as a column but is left out of its line, and empty text still gives one empty line of one
// column.
TEST(TableCsvText, FieldsAndLinesTable) {
  // With blanks as separators too, the blank and then the comma in "a ,b" each end a field, so an
  // empty field lies between a and b.
  const struct {
    const char* name;
    std::string text;
    TCsvSeparators separators;
    TLines lines;
    std::int32_t columns;
  } cases[] = {
      {"quoted comma and doubled quotes", "a,\"b,c\",\"d\"\"e\"", TCsvSeparators::Commas, {{"a", "b,c", "d\"e"}}, 3},
      {"quote closing at the line's end", "1,\"x\"\r\n2,3", TCsvSeparators::Commas, {{"1", "x"}, {"2", "3"}}, 2},
      {"empty last field counts", "a,b,", TCsvSeparators::Commas, {{"a", "b"}}, 3},
      {"blank last field is left out", "a, ", TCsvSeparators::Commas, {{"a"}}, 2},
      {"blanks are characters", " a b ,c", TCsvSeparators::Commas, {{" a b ", "c"}}, 2},
      {"blank-separated", "1 2 3\n4 5 6", TCsvSeparators::CommasAndBlanks, {{"1", "2", "3"}, {"4", "5", "6"}}, 3},
      {"blank then comma", "a ,b", TCsvSeparators::CommasAndBlanks, {{"a", "", "b"}}, 3},
      {"line breaks of three kinds", "a\rb\nc\r\nd", TCsvSeparators::Commas, {{"a"}, {"b"}, {"c"}, {"d"}}, 1},
      {"a break inside quotes stays", "\"x\r\ny\",z\r\n", TCsvSeparators::Commas, {{"x\r\ny", "z"}}, 2},
      {"no lines", "", TCsvSeparators::Commas, {{}}, 1},
      {"a trailing break ends the last line", "a\r\n\r\n", TCsvSeparators::Commas, {{"a"}, {}}, 1},
  };
  // A break ends its line rather than opening a new one, so "a\r\n\r\n" gives "a" and one empty
  // line, not two.
  for (const auto& c : cases) {
    const TCsvLines csv = ParseCsv(c.text, c.separators);
    EXPECT_EQ(csv.Lines, c.lines) << c.name;
    EXPECT_EQ(csv.Columns, c.columns) << c.name;
    EXPECT_FALSE(csv.Cut) << c.name;
  }
}

// Two lines past the limit set Cut and keep exactly kMaxCsvLines lines.
TEST(TableCsvText, MoreLinesThanAStreamHoldsAreCut) {
  std::string text;
  for (std::size_t i = 0; i < kMaxCsvLines + 2; ++i) text += "1\n";
  const TCsvLines csv = ParseCsv(text, TCsvSeparators::Commas);
  EXPECT_TRUE(csv.Cut);
  EXPECT_EQ(csv.Lines.size(), kMaxCsvLines);
}

TEST(TableCsvText, ByteOrderMarkChoosesTheEncoding) {
  EXPECT_EQ(DecodeCsvBytes(std::vector<std::uint8_t>{0xEF, 0xBB, 0xBF, 0xE3, 0x81, 0x82}), "あ");
  EXPECT_EQ(DecodeCsvBytes(std::vector<std::uint8_t>{0xFF, 0xFE, 0x42, 0x30}), "あ");
  EXPECT_EQ(DecodeCsvBytes(std::vector<std::uint8_t>{0xFE, 0xFF, 0x30, 0x42}), "あ");
  // With no mark, 0x82 0xA0 is not valid UTF-8, and it is read as Shift JIS.
  EXPECT_EQ(DecodeCsvBytes(std::vector<std::uint8_t>{0x82, 0xA0, 0x2C, 0x31}), "あ,1");
  // Without a mark, UTF-8 throughout, as a spreadsheet here writes it.
  EXPECT_EQ(DecodeCsvBytes(std::vector<std::uint8_t>{0xE5, 0x90, 0x8D, 0x2C, 0xE3, 0x81, 0x82, 0x0A}), "名,あ\n");
}

// The result must match one ConvertToUtf8 call over all the bytes. So a lead byte next to a
// backslash, a line feed or the end of the text is read as the converter reads it, not split at
// field or line boundaries first.
TEST(TableCsvText, SystemCodePageReadsAsTheConverterReadsTheWholeText) {
  const std::vector<std::vector<std::uint8_t>> cases = {
      {'1', ',', 0x95, 0x5C, ',', 'x'},   // 表: its second byte is a backslash
      {0xB8, 0xDE, 'a', 0x81},            // half-width kana, a lead byte at the end
      {0x81, 0x0A, 'b', 0x80, 0xFF, 'c'},  // a lead byte before a line feed, bytes that start nothing
      {'p', 'l', 'a', 'i', 'n'},
  };
  for (const std::vector<std::uint8_t>& bytes : cases)
    EXPECT_EQ(DecodeCsvBytes(bytes),
              ConvertToUtf8(TTextEncoding::ShiftJis, reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The desktop records the message boxes that loads and saves raise, and the folder holds the files
// they use.
class TableCsv : public TableFixture {
 protected:
  TRecordingDesktop desktop;
  TTempDir folder;
};

TEST_F(TableCsv, WideLinesKeepAHundredColumnsAndLinesBecomeRows) {
  TTableObjData& t = Table();
  std::string line;
  for (int i = 0; i < 150; ++i) line += std::to_string(i) + ",";
  std::string text;
  for (int i = 0; i < 1500; ++i) text += line + "\n";
  // A leading "*" passes the CSV text itself instead of a path. Of the 150 fields per line, only
  // the first 100 columns are kept, so cell (99, 1499) holds "99".
  t.LoadCsv("*" + text, 0, 0, "");
  EXPECT_EQ(t.ColCount, 100);
  EXPECT_EQ(t.RowCount, 1500);
  EXPECT_EQ(t.RowHeights.size(), 1500u);
  EXPECT_EQ(t.GetCellText(99, 1499), "99");
  // The box keeps its height and takes the grid's proportions.
  EXPECT_EQ(part->Width, 100 * 100 * 4 / 1500);
  EXPECT_EQ(t.Settings.hlinewidth, 2);
}

TEST_F(TableCsv, CellsNoFieldFillsAreEmptied) {
  TTableObjData& t = Table();
  t.SetTableSize(2, 2, false);
  t.Cells = {"a", "b", "c", "d"};
  // Cells run down each column. x and y fill the first column, and the second holds an empty cell
  // where line one has no field, then z. The old cells a to d are all gone.
  t.LoadCsvText("x\ny z", 12, 0xFF, "ＭＳ ゴシック");
  EXPECT_EQ(t.Cells, (std::vector<std::string>{"x", "y", "", "z"}));
  EXPECT_EQ(t.Settings.fontsize, 12.0f);
  EXPECT_EQ(t.Settings.fontcolor, 0xFFu);
  EXPECT_EQ(t.Settings.fontname, "ＭＳ ゴシック");
}

TEST_F(TableCsv, FilesInEveryEncodingAndTheirMessages) {
  TTableObjData& t = Table();
  const std::string path = folder.Path + "/data.csv";
  const std::vector<std::uint8_t> utf16 = {0xFF, 0xFE, '1', 0, ',', 0, 0x42, 0x30, '\r', 0, '\n', 0};
  ASSERT_TRUE(WriteFileSafely(path, utf16));
  // A UTF-16 file with its mark loads without any message box.
  t.LoadCsv(path, 0, 0, "");
  EXPECT_EQ(t.Cells, (std::vector<std::string>{"1", "あ"}));
  EXPECT_TRUE(desktop.boxes().empty());

  t.LoadCsv(folder.Path + "/missing.csv", 0, 0, "");
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_NE(desktop.boxes()[0].text.find("missing.csv が開けません。\r空のﾃﾞｰﾀとして読み込みます。"), std::string::npos);
  // A file that cannot be opened loads as one empty cell, after its message.
  EXPECT_EQ(t.Cells, std::vector<std::string>{""});

  std::string many;
  for (std::size_t i = 0; i <= kMaxCsvLines; ++i) many += "1\r\n";
  ASSERT_TRUE(WriteFileSafely(path, std::vector<std::uint8_t>(many.begin(), many.end())));
  t.LoadCsv(path, 0, 0, "");
  ASSERT_EQ(desktop.boxes().size(), 2u);
  EXPECT_NE(desktop.boxes()[1].text.find("data.csv は65535行を超えています。"), std::string::npos);
  // One line past the limit gives a second message, and the rows stop at 65535.
  EXPECT_EQ(t.RowCount, 65535);
}

TEST_F(TableCsv, SavedTextQuotesWhatNeedsItAndReadsBack) {
  TTableObjData& t = Table();
  t.SetTableSize(3, 1, false);
  t.Cells = {"x", "\"y\"", "a,b"};
  // Fields holding a quote or a comma are quoted, with inner quotes doubled, while x stays bare.
  EXPECT_EQ(t.SaveCsv(""), "x,\"\"\"y\"\"\",\"a,b\"\r\n");
  // Line breaks are quoted and come back; trailing blanks go.
  t.Cells = {"1\r\n2", "tail  ", ""};
  const std::string path = folder.Path + "/out.csv";
  // The text is returned even when it is also written. The trailing blanks of "tail  " are cut,
  // and the empty last cell leaves only its comma.
  EXPECT_EQ(t.SaveCsv(path), "\"1\r\n2\",tail,\r\n");
  t.LoadCsv(path, 0, 0, "");
  EXPECT_EQ(t.Cells, (std::vector<std::string>{"1\r\n2", "tail", ""}));
}

// The folder does not exist, so the write fails and the message quotes the full path.
TEST_F(TableCsv, FileThatCannotBeWrittenIsNamedInAMessage) {
  const std::string path = folder.Path + "/missing/out.csv";
  // The text is still given: 2 empty columns, 5 rows.
  EXPECT_EQ(Table().SaveCsv(path), ",\r\n,\r\n,\r\n,\r\n,\r\n");
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_NE(desktop.boxes()[0].text.find(path), std::string::npos);
}

TEST_F(TableCsv, FilesAreWrittenInTheSystemCodePageUnlessACharacterHasNoForm) {
  TTableObjData& t = Table();
  t.SetTableSize(1, 1, false);
  t.Cells = {"あ"};
  const std::string path = folder.Path + "/out.csv";
  t.SaveCsv(path);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes, 100));
  // The character あ is written in Shift JIS as 0x82 0xA0, with no mark.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x82, 0xA0, '\r', '\n'}));
  // When a character has no Shift JIS form, as the emoji here has none, the whole file is written
  // as UTF-8 with its mark, which the next load reads back.
  t.Cells = {"é😀"};
  t.SaveCsv(path);
  ASSERT_TRUE(ReadWholeFile(path, bytes, 100));
  const std::string utf8 = "\xEF\xBB\xBF" "é😀\r\n";
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(utf8.begin(), utf8.end()));
  t.LoadCsv(path, 0, 0, "");
  EXPECT_EQ(t.Cells, std::vector<std::string>{"é😀"});
}

}  // namespace
