// The text file of all statements: written, edited, read back.

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "model/Obj.h"
#include "model/ValData.h"
#include "script/Code.h"
#include "script/Prog.h"
#include "support/CalendarDate.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

class StatementsFile : public ::testing::Test {
 protected:
  StatementsFile() {
    // P's source has no final line break; reading the file back adds one, so
    // ReadBackChangesOnlyFinalLineBreaks expects "a = 1;\r\nb = a + 1;\r\n" while C, which already
    // ends in "\r\n", keeps its source as it is.
    p->Source = "a = 1;\r\nb = a + 1;";
    c->Source = "x = 2;\r\n";
    // The name cleaning of new parts keeps "]" out; a board may still hold one.
    q->Name = "Q]x";
    // Each part is compiled once here, so a later change to C's Constants shows whether reading
    // the file back compiled C again.
    for (TObj* part : {p, c, q}) compiler.CompilePart(part, false);
  }
  std::string Text() const {
    // A fixed time keeps the header's timestamp stable for the exact byte comparison in
    // LayoutOfTheFile.
    return compiler.FormatAllExpressions(&root, Date(2026, 1, 2, 0, 3, 4, 5));
  }

  TProgF compiler;
  // The root's name starts every path in the block headers, as in "[ board/P ]".
  TObj root{nullptr, "board", kKindControl, 0};
  TObj* p = new TObj(&root, "P", kKindControl, 0);
  TObj* c = new TObj(p, "C", kKindControl, 0);
  TObj* q = new TObj(&root, "Q]x", kKindControl, 0);
};

// The file is a banner of 70 colons and notes, an outline of parts indented by depth, then one
// header line per part followed by its source and a blank line; a part with no source gets only
// the blank line.
TEST_F(StatementsFile, LayoutOfTheFile) {
  const std::string text = Text();
  const std::string colons(70, ':');
  const std::string expected = colons + "\r\n::\r\n::  関係式一覧  (2026/01/02  3:04:05)\r\n::  \r\n" +
                               "::    読込み時は、一致する \"[ 部品名 ]\" の部品に読み込まれます。\r\n" +
                               "::    先頭が::の行は、読込み時に参照するため変更しないで下さい。\r\n::\r\n";
  ASSERT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_NE(text.find("::    board (1Page) "), std::string::npos);
  EXPECT_NE(text.find("\r\n::        C (1Page) "), std::string::npos);
  // The outline ends with "::" plus 70 colons, and the first block, the root's, follows straight
  // after it.
  EXPECT_NE(text.find("::" + colons + "\r\n::::::::::\"[ board ]\"::::\r\n\r\n"), std::string::npos);
  EXPECT_NE(text.find("::::::::::\"[ board/P ]\"::::\r\na = 1;\r\nb = a + 1;\r\n\r\n"), std::string::npos);
  // The "]" inside Q's name is written as it stands, because the header closes only on " ]\"".
  EXPECT_NE(text.find("::::::::::\"[ board/Q]x ]\"::::\r\n\r\n"), std::string::npos) << text;
}

// Applying the encoded and decoded text from P changes only the final line breaks: C's marker
// constant survives, so C was not compiled again, and parts without source stay empty.
TEST_F(StatementsFile, ReadBackChangesOnlyFinalLineBreaks) {
  c->Constants.push_back(12345);  // gone if C were compiled again
  const std::string bytes = TProgF::EncodeStatementsFile(Text());
  compiler.ApplyAllExpressions(p, TProgF::DecodeStatementsFile(bytes));
  EXPECT_EQ(p->Source, "a = 1;\r\nb = a + 1;\r\n");
  EXPECT_EQ(c->Source, "x = 2;\r\n");
  EXPECT_EQ(c->Constants.back(), 12345);
  EXPECT_EQ(q->Source, "");
  EXPECT_EQ(root.Source, "");
  EXPECT_NE(p->ChangeFlags & 0x10, 0);
}

// Lines before the first header are not applied, so the root stays empty; a header naming no part
// drops its block, so C keeps its source; inside a block a line starting with "::" is statement
// text, since only a whole header line starts a new block.
TEST_F(StatementsFile, EditedBlocksLoadAndTheRestIsIgnored) {
  std::string text = Text();
  // An edited outline, a renamed part and a path holding "]".
  text.insert(text.find("::    board"), "y = 5;\r\n");
  const std::string cHeader = "::::::::::\"[ board/P/C ]\"::::\r\n";
  text.replace(text.find(cHeader), cHeader.size(), "::::::::::\"[ board/P/Gone ]\"::::\r\n");
  const std::string qHeader = "::::::::::\"[ board/Q]x ]\"::::\r\n";
  text.replace(text.find(qHeader), qHeader.size(), qHeader + "z = 3;\r\n:: still a statement line\r\n");
  compiler.ApplyAllExpressions(&root, text);
  EXPECT_EQ(root.Source, "");
  EXPECT_EQ(c->Source, "x = 2;\r\n");
  EXPECT_EQ(q->Source, "z = 3;\r\n:: still a statement line\r\n");
}

// A last block with no final line break still gets "\r\n"; a header with nothing after it leaves
// the part's source unchanged; text with no header at all changes no source but still sets
// ChangeFlags to exactly 0x10.
TEST_F(StatementsFile, LastLinesAndFilesWithoutHeaders) {
  compiler.ApplyAllExpressions(p, "::::::::::\"[ board/Q]x ]\"::::\r\nw = 1;");
  EXPECT_EQ(q->Source, "w = 1;\r\n");
  compiler.ApplyAllExpressions(p, "::::::::::\"[ board/Q]x ]\"::::");
  EXPECT_EQ(q->Source, "w = 1;\r\n");
  p->ChangeFlags = 0;
  compiler.ApplyAllExpressions(p, "no headers\r\nat all");
  EXPECT_EQ(p->ChangeFlags, 0x10);
  EXPECT_EQ(p->Source, "a = 1;\r\nb = a + 1;");
}

// Text that the system code page can hold is stored in that code page, so its bytes differ from
// the UTF-8 input.
TEST_F(StatementsFile, EncodingKeepsEveryCharacter) {
  const std::string japanese = "t = \"関係式\";";
  const std::string bytes = TProgF::EncodeStatementsFile(japanese);
  EXPECT_NE(bytes, japanese);  // the system code page
  EXPECT_EQ(TProgF::DecodeStatementsFile(bytes), japanese);
  const std::string emoji = "t = \"\xF0\x9F\x98\x80 é\";";
  // Text holding the emoji is written as its UTF-8 bytes behind the byte-order mark EF BB BF, and
  // decoding removes the mark again.
  EXPECT_EQ(TProgF::EncodeStatementsFile(emoji), "\xEF\xBB\xBF" + emoji);
  EXPECT_EQ(TProgF::DecodeStatementsFile(TProgF::EncodeStatementsFile(emoji)), emoji);
}

// Saving from C names the dialog and the default file after C's board, "board"; loading from C
// reaches P, because the block paths are resolved from the board root; a file that cannot be
// opened shows one message box holding its path.
TEST_F(StatementsFile, SavedAndLoadedThroughTheDialogs) {
  TTempDir dir;
  TRecordingDesktop desktop;
  const std::string file = dir.File("out.txt");
  desktop.AnswerFiles({file});
  compiler.SaveAllExpressions(c);
  ASSERT_EQ(desktop.fileDialogs().size(), 1u);
  EXPECT_EQ(desktop.fileDialogs()[0].title, "全関係式の保存 - board");
  EXPECT_EQ(desktop.fileDialogs()[0].fileName, "board.txt");
  std::ifstream in(file, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 72 bytes are the 70-colon banner line and its "\r\n".
  EXPECT_EQ(written.substr(0, 72), std::string(70, ':') + "\r\n");

  desktop.AnswerFiles({file});
  compiler.LoadAllExpressions(c);
  EXPECT_EQ(desktop.fileDialogs().back().title, "関係式の読込み");
  EXPECT_EQ(p->Source, "a = 1;\r\nb = a + 1;\r\n");

  desktop.AnswerFiles({dir.File("missing/none.txt")});
  compiler.LoadAllExpressions(c);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "ﾌｧｲﾙ " + dir.File("missing/none.txt") + " が開けません。");
}

// "owner@name" finds the entry with that owner, and a leading "@" on the owner is accepted;
// "@@name" and a bare name find the entry with an empty owner; spaces are trimmed and case is
// ignored; an unknown owner, an empty name or empty text gives -1.
TEST(VariableByReference, FindsTheEntryAReferenceNames) {
  TProgF compiler;
  TObj root(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(&root, "P", kKindControl, 0);
  const auto add = [part](const std::string& name, const std::string& owner, int id) {
    TVariableEntry entry;
    entry.Name = name;
    entry.Text = owner;
    entry.Key = kKeyNamed | (static_cast<std::uint32_t>(id) << kKeyIdShift);
    part->Variables.push_back(std::move(entry));
  };
  add("x", "B", 2);
  add("speed", "B", 0);
  add("speed", "", 0);
  const std::pair<const char*, int> cases[] = {
      {"B@speed", 2}, {"@B@speed", 2}, {"@@speed", 4}, {"speed", 4}, {" SPEED ", 4}, {"B@x", -1},
      {"@", -1},      {"@B", -1},      {"", -1},       {"C@speed", -1},
  };
  // The result is twice the entry's position: "speed" owned by B is entry 1, giving 2, and the
  // ownerless "speed" is entry 2, giving 4.
  for (const auto& [text, index] : cases) EXPECT_EQ(compiler.FindVariableByReference(part, text), index) << text;
}

}  // namespace
