/*
 * Tests how compile, record-part and run-time messages are worded and where they go. Compile
 * errors land in the root's CompileErrors with the part's path, the token's line and column and
 * the quoted token. Run-time errors go to the print queue unless they are hidden, and record-part
 * warnings go to the record's type data. Position helpers for the part information window are
 * checked as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/Obj.h"
#include "model/TypeData.h"
#include "script/CompileMessages.h"
#include "script/Prog.h"
#include "script/PrintF.h"

namespace {

class Messages : public ::testing::Test {
 protected:
  Messages() { part = new TObj(&root, "p", kKindText, 0); }
  TProgF prog;
  TPrintF print;
  TObj root{nullptr, "", kKindControl, 0};
  TObj* part = nullptr;
};

TEST_F(Messages, CompileErrorLineNamesTheTokenAndItsPlace) {
  struct TCase {
    const char* Source;
    int Token;
    const char* Place;
    const char* Quoted;
  };
  const TCase cases[] = {
      {"a = 1;", 0, "(1,1)", "a"},
      {"x;\r\nabc d", 3, "(2,5)", "d"},
      {"速さ = b", 2, "(1,6)", "b"},
      {"a = b", 7, "(1,4)", "b"},   // past the end: the last token, second-to-last character
      {"a = b", -3, "(1,1)", "a"},  // below 0: token 0
  };
  for (const TCase& c : cases) {
    // The errors and the flag are reset so that each case sees only its own line.
    root.CompileErrors.clear();
    part->Source = c.Source;
    prog.ErrorFlag = false;
    prog.AddCompileError(part, c.Token, "msg");
    EXPECT_TRUE(prog.ErrorFlag);
    ASSERT_EQ(root.CompileErrors.size(), 1u) << c.Source;
    EXPECT_EQ(root.CompileErrors[0].Line,
              "** ｴﾗｰ ** " + part->GetPath() + " " + c.Place + " \"" + c.Quoted + "\" << msg >>")
        << c.Source;
    EXPECT_EQ(root.CompileErrors[0].Part.Get(), part);
  }
}

TEST_F(Messages, PostfixRowsNameTheirSourceToken) {
  part->Source = "a = b + c";
  prog.PostfixTokenIndexes = {0, 2, 4};
  // 1000002 names postfix row 2, whose entry in PostfixTokenIndexes is source token 4, the c of a
  // = b + c.
  prog.AddCompileError(part, 1000002, "m");
  EXPECT_NE(root.CompileErrors.back().Line.find("\"c\""), std::string::npos);
}

TEST_F(Messages, UnclosedStringOfTheSourceIsReportedOnce) {
  part->Source = "s = \"abc";
  TTokenList tokens;
  prog.Tokenize(part, tokens, nullptr, {});
  ASSERT_EQ(root.CompileErrors.size(), 1u);
  EXPECT_NE(root.CompileErrors[0].Line.find("<< 文字列が\"で閉じていません。 >>"), std::string::npos);
}

TEST_F(Messages, RunTimeErrorsGoToTheMessageQueueUnlessSilenced) {
  // A shown run-time error is queued as path >> text and leaves ErrorText empty. Hiding
  // zero-division errors drops code 1 but not code 5, and hiding run-time errors drops code 5 too.
  prog.ReportRunTimeError(nullptr, part, 1, "ゼロ除算エラー");
  ASSERT_EQ(print.Queue.size(), 1u);
  EXPECT_EQ(print.Queue.back(), part->GetPath() + " >> ゼロ除算エラー");
  EXPECT_TRUE(prog.ErrorText.empty());
  prog.HideZeroDivisionErrors = true;
  prog.ReportRunTimeError(nullptr, part, 1, "ゼロ除算エラー");
  prog.ReportRunTimeError(nullptr, part, 5, "実行時間タイムオーバー(３０秒)エラー");
  EXPECT_EQ(print.Queue.size(), 2u);
  prog.HideRunTimeErrors = true;
  prog.ReportRunTimeError(nullptr, part, 5, "x");
  EXPECT_EQ(print.Queue.size(), 2u);
}

TEST_F(Messages, QueueDropsLinesWhenFullAndClearsForErrors) {
  // Lines past kMaxQueued are dropped. Clearing for an error display leaves only a notice, and a
  // disabled print adds nothing.
  for (int i = 0; i < 10005; ++i) print.AddLine("l");
  EXPECT_EQ(print.Queue.size(), TPrintF::kMaxQueued);
  print.ClearForErrorDisplay();
  ASSERT_EQ(print.Queue.size(), 1u);
  EXPECT_EQ(print.Queue.front(), "---- ｴﾗｰ表示のために行をｸﾘｱしました ----");
  print.Enabled = false;
  print.AddLine("x");
  EXPECT_EQ(print.Queue.size(), 1u);
}

TEST_F(Messages, PositionsForThePartInformationWindow) {
  part->Source = "if (a > 1) b = a;\nif (c) { d = 2 }";
  int length = 0;
  EXPECT_EQ(prog.FindIfHead(part, 1, length), 2 * 65536 + 1);
  EXPECT_EQ(length, 7);
  EXPECT_EQ(prog.FindNameOccurrence(part, "A", 5, length), 1 * 65536 + 16);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(prog.FindNameOccurrence(part, "zz", 0, length), -1);
  EXPECT_EQ(LineAndColumn("ab\r\nc", 4, false).Column, 1);
  // Offset 6 lies after the two 3-byte characters, so the column is 3.
  EXPECT_EQ(LineAndColumn("あい", 6, true).Column, 3);
}

// A record part keeps the warnings about its own text. Its real type data
// lives above the compiler; this one keeps only the list.
class TWarningList : public TTypeData {
 public:
  std::vector<std::pair<std::string, int>>* TextWarnings() override { return &Lines; }
  std::vector<std::pair<std::string, int>> Lines;
};

TEST_F(Messages, RecordPartWarningsStopAfterTheNotice) {
  // The record kind's factory is swapped only while the record is made, so records made later get
  // the previous type data again.
  const TTypeDataFactory previous =
      RegisterTypeDataFactory(kKindRecord, [](TObj*) -> std::unique_ptr<TTypeData> { return std::make_unique<TWarningList>(); });
  TObj* record = new TObj(&root, "r", kKindRecord, 0);
  RegisterTypeDataFactory(kKindRecord, previous);
  auto& lines = static_cast<TWarningList&>(*record->TypeData).Lines;
  // 103 warnings leave 101 lines: 100 warnings and the notice, after which adding stops. Each pair
  // keeps the line and the last argument.
  for (int i = 0; i < 103; ++i) prog.AddRecordPartWarning(record, "a b", 1, "w", 3);
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines[0].first, "** 警告 ** " + record->GetPath() + " (1,3) \"b\" << w >>");
  EXPECT_EQ(lines[0].second, 3);
  EXPECT_NE(lines[100].first.find("ﾒｯｾｰｼﾞが100を超えたためﾒｯｾｰｼﾞの追加を中断しました。"), std::string::npos);
  lines.clear();
  // A source of blanks gives no token, so no quoted text appears.
  prog.AddRecordPartWarning(record, "   ", 0, "w", 0);
  EXPECT_EQ(lines[0].first, "** 警告 ** " + record->GetPath() + " (1,2) << w >>");  // no token: the second-to-last character
  prog.AddRecordPartWarning(part, "a", 0, "w", 0);  // not a record part: nothing
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
