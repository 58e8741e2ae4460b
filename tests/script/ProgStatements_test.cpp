/*
 * Tests how if/else and plain blocks compile. Each if condition becomes a statement of its own
 * that stores into a hidden integer variable named after the condition's text, and every statement
 * inside a block carries a prefix listing the conditions it depends on, with the else side marked
 * by a bit. The helpers cut a statement's prefix out of the compiled words and list the positions
 * of the statements registered on a variable. The tests pin the words of a condition, the sharing
 * of hidden variables, value survival across compiles, block error messages and each statement's
 * closing token index.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/CompiledCode.h"
#include "model/ValData.h"

using Words = std::vector<std::int32_t>;

namespace {
// The high bit combined with a token index makes the pair that closes each statement.
constexpr std::int32_t kEnd = static_cast<std::int32_t>(0x80000000);
// Combined with a condition's reference in a prefix, this bit selects the else side.
constexpr std::int32_t kElse = 0x10000;
}  // namespace

class Statements : public CompiledPart {
 protected:
  // Statement n's words between the head and the body: the condition prefix.
  Words Prefix(std::size_t n) {
    // at() throws when there is no statement n, which fails the test instead of reading past the
    // end.
    const auto s = CompiledPart::Statements().at(n);
    if (s.size() < 4 || s[2] != kOpConditionPrefix) return {};
    return {s.begin() + 2, s.begin() + 4 + s[3]};
  }
  // Only the statement positions are kept; the owners are dropped.
  std::vector<std::int32_t> DependantStatements(const std::string& name) {
    std::vector<std::int32_t> positions;
    for (const auto& [who, at] : part->Variables[Var(name) / 2].Value->Dependants) positions.push_back(at);
    return positions;
  }
};

TEST_F(Statements, IfBlockThenPlainStatement) {
  ASSERT_TRUE(Compile("if (a > 1) { b = 2; } c = 3;")) << Messages();
  const auto s = CompiledPart::Statements();
  // Three statements: the condition, b = 2 inside the block, and c = 3 after it.
  ASSERT_EQ(s.size(), 3u);
  const int v = Var("(a>1)");
  ASSERT_GE(v, 0);
  EXPECT_EQ(part->Variables[v / 2].Key, 0x50100001u);
  EXPECT_EQ(part->Variables[v / 2].Value->Type, kValueInteger);
  // The condition: no prefix, its value dropped, then 44 v and the end pair
  // naming the "(" (token 1).
  EXPECT_EQ(s[0], (Words{0, 13, 6, Var("a"), 3, 1, 37, 2, 1, 44, v, 1, kEnd | 1}));
  EXPECT_EQ(Prefix(1), (Words{43, 1, v}));
  EXPECT_EQ(Body(1), (Words{8, Var("b"), 3, 2, 14, 2, 1}));
  EXPECT_TRUE(Prefix(2).empty());
  // The block's statement reruns when the condition's value changes; the
  // condition reruns when a changes.
  EXPECT_EQ(DependantStatements("(a>1)"), (std::vector<std::int32_t>{13}));
  EXPECT_EQ(DependantStatements("a"), (std::vector<std::int32_t>{0}));
}

TEST_F(Statements, ElseBranchAndNestedBlocks) {
  ASSERT_TRUE(Compile("if (a) { x = 1; } else { x = 2; }")) << Messages();
  const int a = Var("(a)");
  EXPECT_EQ(Prefix(1), (Words{43, 1, a}));
  // The else block refers to the same hidden variable, with kElse added.
  EXPECT_EQ(Prefix(2), (Words{43, 1, a | kElse}));

  // Variables are cleared so that the nested text makes its hidden variables afresh.
  part->Variables.clear();
  ASSERT_TRUE(Compile("if (a) { if (b) { x = 1; } else { x = 2; } }")) << Messages();
  const int outer = Var("(a)"), inner = Var("(b)");
  // Statements: condition a, condition b, then the two blocks of b.
  ASSERT_EQ(CompiledPart::Statements().size(), 4u);
  EXPECT_TRUE(Prefix(1).empty());  // a condition carries no prefix
  // Nested prefixes list the outer condition first, then the inner one.
  EXPECT_EQ(Prefix(2), (Words{43, 2, outer, inner}));
  EXPECT_EQ(Prefix(3), (Words{43, 2, outer, inner | kElse}));
  const auto s = CompiledPart::Statements();
  // The offset of statement 2, the first inner block, is the sum of the two condition statements'
  // lengths.
  const std::int32_t third = static_cast<std::int32_t>(s[0].size() + s[1].size());
  // Both conditions make the inner statements rerun.
  EXPECT_EQ(DependantStatements("(a)"), (std::vector<std::int32_t>{third, third + static_cast<std::int32_t>(s[2].size())}));
  EXPECT_EQ(DependantStatements("(b)").size(), 2u);
}

TEST_F(Statements, PlainBlockAddsNoPrefixAndEqualConditionsShareOneVariable) {
  ASSERT_TRUE(Compile("{ x = 1; } if (a) { y = 1; } if (a) { z = 1; }")) << Messages();
  EXPECT_TRUE(Prefix(0).empty());
  // Statements 2 and 4 are the two blocks; both conditions on a use one prefix.
  EXPECT_EQ(Prefix(2), Prefix(4));
  int hidden = 0;
  // Exactly one hidden variable exists, despite two ifs on the same condition.
  for (const TVariableEntry& entry : part->Variables) hidden += entry.Key == kIfVariableKey;
  EXPECT_EQ(hidden, 1);
}

TEST_F(Statements, ConditionWithStringIsNamedWithQuotes) {
  ASSERT_TRUE(Compile("if (s == \"a\\\"b\") { x = 1; }")) << Messages();
  // The name keeps the quotes and the escaped quote exactly as written, with the spaces removed.
  EXPECT_GE(Var("(s==\"a\\\"b\")"), 0);
}

TEST_F(Statements, HiddenVariableKeepsItsValueAcrossCompiles) {
  ASSERT_TRUE(Compile("if (a) { x = 1; }"));
  // A value is set by hand in the hidden variable's first integer.
  part->Variables[Var("(a)") / 2].Value->Values.Integers[0] = 1;
  ASSERT_TRUE(Compile("if (a) { x = 2; }"));
  // The recompile reuses the hidden variable instead of making a new one, so the value set by hand
  // is still there.
  EXPECT_EQ(part->Variables[Var("(a)") / 2].Value->Values.Integers[0], 1);
}

TEST_F(Statements, BlockMessages) {
  struct Case {
    const char* source;
    const char* message;
    const char* token;
  } cases[] = {
      {"if (a) x = 1;", "if()の後には、{文} が必要です。", "\")\""},
      {"else { x = 1; }", "else に対応するifが見つかりません。", "\"else\""},
      {"if (a) { x = 1; } else x = 2;", "else の後には、{文} が必要です。", "\"else\""},
      {"{ x = 1; } }", "{} の数が一致していません。", "\"}\""},
      {"if (a) { x = 1; ", "{} の数が一致していません。", "\";\""},
      {"if x = 1;", "if()内の式が正しくありません。", "\"x\""},
      {"if (a", "if()内の式が正しくありません。", "\"(\""},
  };
  for (const Case& c : cases) {
    root.CompileErrors.clear();
    part->Variables.clear();
    EXPECT_FALSE(Compile(c.source)) << c.source;
    // Each message is expected right after the quoted token it is reported at.
    const std::string expected = std::string(c.token) + " << " + c.message + " >>";
    EXPECT_NE(Messages().find(expected), std::string::npos) << c.source << "\n" << Messages();
  }
}

TEST_F(Statements, TokenIndexOfEachStatementEndsIt) {
  ASSERT_TRUE(Compile("x = 1; y = 2;"));
  const auto s = CompiledPart::Statements();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].back(), kEnd | 0);
  // x = 1 ; takes tokens 0 to 3, so the second statement starts at token 4.
  EXPECT_EQ(s[1].back(), kEnd | 4);
}

TEST_F(Statements, BlankSourceHasNoCode) {
  // Whitespace only still compiles successfully, producing no code at all.
  ASSERT_TRUE(Compile("  \n\t "));
  EXPECT_TRUE(part->Code.empty());
  ASSERT_TRUE(Compile(""));
  EXPECT_TRUE(part->Code.empty());
}
