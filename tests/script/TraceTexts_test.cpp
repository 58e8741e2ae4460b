// The texts of trace lines and run-error traces.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CompiledCode.h"
#include "model/ValData.h"
#include "script/PrintF.h"
#include "script/run/SimMain.h"

namespace {

class TraceTexts : public CompiledPart {
 protected:
  // Walks from offset 0, stepping each time by what StatementStep derives from the word after a
  // statement's start, so the result is the code offset where statement n begins.
  int StatementAt(std::size_t n) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) at += StatementStep(part->Code[at + 1]);
    return static_cast<int>(at);
  }
};

TEST_F(TraceTexts, StatementText) {
  ASSERT_TRUE(Compile("a = 1;\n\nb = a +\n 2; t = \"{x}\" !! \"y\"; c = 3;")) << Messages();
  EXPECT_EQ(compiler.StatementText(part, StatementAt(0), true, ""), "(1) a = 1;");
  EXPECT_EQ(compiler.StatementText(part, StatementAt(1), true, ""), "(3) b = a +");
  EXPECT_EQ(compiler.StatementText(part, StatementAt(2), true, ""), "(4) t = \"{x}\" !! \"y\";");
  // The prefix goes after the line number and before the statement text.
  EXPECT_EQ(compiler.StatementText(part, StatementAt(3), true, "if(q){"), "(4) if(q){c = 3;");
  // Without text, only the line number is kept.
  EXPECT_EQ(compiler.StatementText(part, StatementAt(1), false, ""), "(3) ");
  // An offset that is not a statement start, or one that is past the end or negative, gives an
  // empty text.
  EXPECT_EQ(compiler.StatementText(part, StatementAt(1) + 1, true, ""), "");
  EXPECT_EQ(compiler.StatementText(part, 99999, true, ""), "");
  EXPECT_EQ(compiler.StatementText(part, -1, true, ""), "");
}

TEST_F(TraceTexts, TraceLineOfAStatementRunByAVariable) {
  TExecDM exec;
  TPrintF print;
  TSimMainF sim;
  // With an unnamed root, the traced path starts with "/Page1".
  root.Name = "";
  TObj* page = new TObj(&root, "Page1", kKindControl, 0);
  TObj* ball = new TObj(page, "Ball", kKindText, 0);
  ASSERT_TRUE(Compile("y = 1;\n\nx = y * 2;", ball)) << Messages();
  const int y = Var("y", ball);
  ASSERT_GE(y, 0);
  // Variable indices are twice the entry position, so y / 2 selects y's entry.
  TValData* variable = ball->Variables[static_cast<std::size_t>(y) / 2].Variable();
  std::size_t second = StatementStep(ball->Code[1]);
  print.Queue.clear();
  sim.TraceOn = true;
  exec.RunFor(ball, static_cast<int>(second), variable, kCauseVariable);
  ASSERT_FALSE(print.Queue.empty());
  EXPECT_EQ(print.Queue.front(), "|-/Page1/Ball(3) x = y * 2; << 変数 y による実行");
  sim.TraceOn = false;
  print.Queue.clear();
  exec.RunFor(ball, static_cast<int>(second), variable, kCauseVariable);
  EXPECT_TRUE(print.Queue.empty());
}

// A cause names its variable in reference form: an entry referencing a child reads "C@v" and one
// referencing the parent reads "@@v"; the cause code picks the wording. With code 2, the part is
// matched against entries whose key holds id 2, and with no such entry the text is empty.
TEST_F(TraceTexts, CausesNameTheVariableAsTheStatementWritesIt) {
  TObj* child = new TObj(part, "C", kKindControl, 0);
  TValData childV(child), parentV(&root);
  const auto add = [this](TObj* owner, TValData* v, int relation) {
    TVariableEntry entry;
    entry.Name = "v";
    entry.Key = kKeyNamed | (static_cast<std::uint32_t>(relation) << kKeyRelationShift);
    entry.Referenced = owner;
    entry.ForeignValue = v;
    part->Variables.push_back(std::move(entry));
  };
  add(child, &childV, kRelationChild);
  add(&root, &parentV, kRelationParent);
  EXPECT_EQ(compiler.CauseText(part, nullptr, &childV, kCauseVariable), " << 変数 C@v による実行");
  EXPECT_EQ(compiler.CauseText(part, nullptr, &parentV, kCauseDelayed), " << 変数 @@v による遅延実行");
  EXPECT_EQ(compiler.CauseText(part, nullptr, &parentV, kCauseIfBlock), " << If変数 @@v による実行");
  EXPECT_EQ(compiler.CauseText(part, nullptr, nullptr, kCauseCompiled), " << 関係式の更新による実行");
  EXPECT_EQ(compiler.CauseText(part, nullptr, nullptr, kCauseSolved), " << 方程式による実行");
  // A system variable the list does not read.
  EXPECT_EQ(compiler.CauseText(part, child, nullptr, 2), "");
  TVariableEntry x;
  x.Name = "x";
  x.Key = kKeyNamed | (static_cast<std::uint32_t>(kRelationChild) << kKeyRelationShift) | (2u << kKeyIdShift);
  x.Referenced = child;
  part->Variables.push_back(std::move(x));
  EXPECT_EQ(compiler.CauseText(part, child, nullptr, 2), " << ｼｽﾃﾑ変数 C@x による実行");
  EXPECT_EQ(compiler.CauseText(part, &root, nullptr, 2), " << ｼｽﾃﾑ変数 @x による実行");
}

// Each level adds "- " after "? "; with 102 levels, the 102nd line stops at the path and "...".
TEST_F(TraceTexts, RunErrorTraceEndsAfter101Levels) {
  ASSERT_TRUE(Compile("a = 1;")) << Messages();
  std::vector<TProgF::TTraceLevel> levels(102, TProgF::TTraceLevel{part, 0, nullptr, nullptr, kCauseCompiled});
  const std::vector<std::string> lines = compiler.RunErrorTrace(levels, " << RunTime Err >>");
  ASSERT_EQ(lines.size(), 102u);
  EXPECT_EQ(lines[0], "? root/P(1) a = 1; << 関係式の更新による実行");
  EXPECT_EQ(lines[1], "? - root/P(1) a = 1; << 関係式の更新による実行");
  std::string dots = "? ";
  for (int i = 0; i < 101; ++i) dots += "- ";
  EXPECT_EQ(lines[101], dots + "root/P...");
  levels.resize(2);
  // The error text goes on the last level's line, before its cause.
  EXPECT_EQ(compiler.RunErrorTrace(levels, " << RunTime Err >>")[1], "? - root/P(1) a = 1; << RunTime Err >> << 関係式の更新による実行");
}

}  // namespace
