/*
 * Compiles script source into the fixture's part and checks what the code generator produced. It
 * compares emitted words with expected sequences, variable marks and readers, literal pools and
 * compile messages with their positions. Var gives a variable's word index, and the variable sits
 * at half of it. Statements returns whole statements and Body returns one statement's body.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/CompiledCode.h"
#include "model/ValData.h"

using Words = std::vector<std::int32_t>;

class CodeGen : public CompiledPart {};

// The whole statement wraps its body in frame words, and its last word has only the top bit set.
TEST_F(CodeGen, WholeStatementOfChainedAssignment) {
  ASSERT_TRUE(Compile("a = b = 3;"));
  const int a = Var("a"), b = Var("b");
  const Words expected{0, 14, 8, a, 8, b, 3, 3, 14, 14, 2, 1, 1, static_cast<std::int32_t>(0x80000000)};
  ASSERT_EQ(Statements().size(), 1u);
  EXPECT_EQ(Statements()[0], expected);
  // Both targets are marked as assigned and neither is a trigger of the statement.
  EXPECT_TRUE(part->Variables[a / 2].Key & kKeyAssigned);
  EXPECT_TRUE(part->Variables[b / 2].Value->Flags & kVarAssigned);
  EXPECT_TRUE(part->Variables[a / 2].Value->Dependants[0].second == -1);
}

// For each case the placeholders are replaced by the real word indices after compiling, and the
// last statement's body is compared. The forms with an empty branch still emit a two-word value,
// so both paths leave one value. "sin" and "SIN" emit the same word, "#x" emits the same read as
// "x", and "0x1F" becomes 31.
TEST_F(CodeGen, GoldenBodies) {
  struct Case {
    const char* source;
    // Variables are written as -1000 - the index of their name in `names`.
    std::vector<const char*> names;
    Words body;
  } cases[] = {
      {"c ? 1 : 2;", {"c"}, {6, -1000, 45, 4, 3, 1, 46, 2, 3, 2, 2, 1}},
      {"c ? 1;", {"c"}, {6, -1000, 45, 4, 3, 1, 46, 2, 5, -1, 2, 1}},
      {"c ? : 2;", {"c"}, {6, -1000, 45, 4, 5, -1, 46, 2, 3, 2, 2, 1}},
      {"c ? 2 :;", {"c"}, {6, -1000, 45, 4, 3, 2, 46, 2, 5, -1, 2, 1}},
      {"x = c ? 1 : d ? 2 : 3;", {"x", "c", "d"},
       {8, -1000, 6, -1001, 45, 4, 3, 1, 46, 10, 6, -1002, 45, 4, 3, 2, 46, 2, 3, 3, 14, 2, 1}},
      {"x = 1 + 2 * 3;", {"x"}, {8, -1000, 3, 1, 3, 2, 3, 3, 23, 116, 14, 2, 1}},
      {"a - b - c;", {"a", "b", "c"}, {6, -1000, 6, -1001, 27, 6, -1002, 27, 2, 1}},
      {"x = (1 + 2) * 3;", {"x"}, {8, -1000, 3, 1, 3, 2, 116, 3, 3, 23, 14, 2, 1}},
      {"x = -y * 2;", {"x", "y"}, {8, -1000, 6, -1001, 19, 3, 2, 23, 14, 2, 1}},
      {"((((x))));", {"x"}, {6, -1000, 2, 1}},
      {"x #= 1;", {"x"}, {8, -1000, 3, 1, 16, 2, 1}},
      {"x += 2;", {"x"}, {9, -1000, 3, 2, 116, 123, 2, 1}},
      {"x =+= 2;", {"x"}, {9, -1000, 3, 2, 50, 123, 2, 1}},
      {"x <<= 1;", {"x"}, {9, -1000, 3, 1, 33, 123, 2, 1}},
      {"int a[3], b[2];", {"a", "b"}, {3, 3, 12, -1000, 1, 3, 2, 12, -1001, 1, 2, 2}},
      {"int a[3] = 5;", {"a"}, {3, 3, 13, -1000, 1, 3, 5, 14, 2, 1}},
      {"int m[2][3]; m[1][2] = 5;", {"m"}, {3, 1, 3, 2, 10, -1000, 2, 3, 5, 15, 2, 1}},
      {"int m[2]; m[1] *= 2;", {"m"}, {3, 1, 11, -1000, 1, 3, 2, 23, 15, 2, 1}},
      {"int m[2]; m[1] #= 2;", {"m"}, {3, 1, 10, -1000, 1, 3, 2, 17, 2, 1}},
      {"x = Str(5);", {"x"}, {8, -1000, 3, 5, 103, 14, 2, 1}},
      {"x = Str(5, 2);", {"x"}, {8, -1000, 3, 5, 3, 2, 69, 14, 2, 1}},
      {"x = sin(1) + SIN(2);", {"x"}, {8, -1000, 3, 1, 98, 3, 2, 98, 116, 14, 2, 1}},
      {"x = Rand() + Rand(6);", {"x"}, {8, -1000, 97, 3, 6, 96, 116, 14, 2, 1}},
      {"@Set(1, 2);", {}, {3, 1, 3, 2, 56, -1, 2, 1}},
      {"x = @(4, 5, 6);", {"x"}, {8, -1000, 3, 4, 3, 5, 3, 6, 48, 3, 14, 2, 1}},
      {"x = 0x1F + 12;", {"x"}, {8, -1000, 3, 31, 3, 12, 116, 14, 2, 1}},
      {"y = #x + z;", {"y", "x", "z"}, {8, -1000, 6, -1001, 6, -1002, 116, 14, 2, 1}},
      {"s = a[1:3];", {"s", "a"}, {8, -1000, 3, 1, 3, 3, 122, 7, -1001, 1, 14, 2, 1}},
      {";", {}, {}},
  };
  for (const Case& c : cases) {
    // Clearing the variables lets each source number its names afresh.
    part->Variables.clear();
    ASSERT_TRUE(Compile(c.source)) << c.source << "\n" << Messages();
    Words expected = c.body;
    for (std::int32_t& w : expected)
      if (w <= -1000) w = Var(c.names[static_cast<std::size_t>(-1000 - w)]);
    const auto statements = Statements();
    ASSERT_FALSE(statements.empty()) << c.source;
    EXPECT_EQ(Body(statements.size() - 1), expected) << c.source;
  }
}

// Each literal takes its own pool entry, even a repeated one, while an integer literal such as 7
// goes inline.
TEST_F(CodeGen, LiteralsFillThePoolsWithoutSharing) {
  ASSERT_TRUE(Compile("x = 1.5 + 1.5; s = \"a\" !! \"a\"; n = 7;"));
  EXPECT_EQ(part->Constants, (std::vector<double>{1.5, 1.5}));
  EXPECT_EQ(part->StringPool, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(Body(0), (Words{8, Var("x"), 4, 0, 4, 1, 116, 14, 2, 1}));
  EXPECT_EQ(Body(1), (Words{8, Var("s"), 5, 0, 5, 1, 117, 14, 2, 1}));
}

// The names Area_1 and Area_2 make them the parameters of Area. A call lists the function, the
// argument count and each parameter variable.
TEST_F(CodeGen, UserFunctionCallNamesItsParameters) {
  ASSERT_TRUE(Compile("Area = Area_1 * Area_2; y = Area(2, 3);")) << Messages();
  EXPECT_EQ(Body(1), (Words{8, Var("y"), 3, 2, 3, 3, 47, Var("Area"), 2, Var("Area_1"), Var("Area_2"), 14, 2, 1}));
}

// Both are kept as stored: a board holding them loads without recompiling.
TEST_F(CodeGen, OpenDeclarationAndCallOfAnotherPartsFunctionAreStoredForms) {
  ASSERT_TRUE(Compile("int a[];")) << Messages();
  EXPECT_EQ(Body(0), (Words{12, Var("a"), 0, 2, 1}));
  EXPECT_TRUE(compiler.AdoptStoredCode(part));

  TObj* child = new TObj(part, "C", kKindText, 0);
  // Compiling F into the child first makes "C@F" and "C@F_1" exist as names in the calling part.
  ASSERT_TRUE(Compile("F = F_1 * 2;", child)) << Messages();
  ASSERT_TRUE(Compile("y = C@F(1);")) << Messages();
  EXPECT_EQ(Body(0), (Words{8, Var("y"), 3, 1, 47, Var("C@F"), 1, Var("C@F_1"), 14, 2, 1}));
  EXPECT_TRUE(compiler.AdoptStoredCode(part));
}

TEST_F(CodeGen, HashOperandIsNoTrigger) {
  ASSERT_TRUE(Compile("y = #x + z;"));
  // z is a trigger of statement 0 and nothing else.
  EXPECT_EQ(part->Variables[Var("z") / 2].Value->Dependants.size(), 1u);
  EXPECT_EQ(part->Variables[Var("z") / 2].Value->Dependants[0].second, 0);
  // x is read only inside "#": it names the part as a reader of no statement.
  ASSERT_EQ(part->Variables[Var("x") / 2].Value->Dependants.size(), 1u);
  EXPECT_EQ(part->Variables[Var("x") / 2].Value->Dependants[0].second, -1);
}

TEST_F(CodeGen, Messages) {
  struct Case {
    const char* source;
    const char* message;
  } cases[] = {
      {"5 = x;", "<< 代入先 \"5\" が変数ではありません。 >>"},
      {"(a + b) += 1;", "<< 代入先が変数ではありません。 >>"},
      {"x = Str(1, 2, 3);", "<< 引数の数が一致する Str 関数が見つかりません。 >>"},
      {"@x #= 1;", "<< ｼｽﾃﾑ変数への#=での値のｾｯﾄは出来ません。 >>"},
      {"x = (1;", "<< 対応する')'がありません。 >>"},
      {"x = 1);", "<< 対応する'('がありません。 >>"},
      {"x = 1 : 2;", "<< '：'に対応する'？'がありません。 >>"},
      {"+;", "<< 演算子 + の計算が出来ません。 >>"},
      {"x = 1 = 2;", "<< 代入先 \"1\" が変数ではありません。 >>"},
      {"(x = 1) = 2;", "<< 式の構文エラーです。 >>"},
      {"int m[2] += 1;", "<< 式の構文エラーです。 >>"},
      // A branch must leave one value, or the two paths would meet unequal.
      {"c ? 1 : 2 #3;", "\":\" << 計算が出来ません。 >>"},
  };
  // Errors and variables are cleared before each case, so every message is checked on its own.
  for (const Case& c : cases) {
    root.CompileErrors.clear();
    part->Variables.clear();
    EXPECT_FALSE(Compile(c.source)) << c.source;
    EXPECT_NE(Messages().find(c.message), std::string::npos) << c.source << "\n" << Messages();
  }
}

// A branch of a conditional may take only what it computed itself: a value
// standing before the "?" is not on the other path.
TEST_F(CodeGen, BranchesTakeNoValueFromBeforeTheirCondition) {
  struct Case {
    const char* source;
    const char* message;
  } cases[] = {
      {"a, c ? += 1 : 2;", "<< 式の構文エラーです。 >>"},
      {"a, c ? 1 : += 2;", "<< 式の構文エラーです。 >>"},
      {"a, c ? = 1 : 2;", "<< 式の構文エラーです。 >>"},
      {"a, c ? * 2 : 3;", "<< 演算子 * の計算が出来ません。 >>"},
      {"a, c ? 1 : * 3;", "<< 演算子 * の計算が出来ません。 >>"},
      {"a, c ? (? 1 : 2) : 3;", "<< 計算が出来ません。 >>"},
      {"a, c ? 1 : d ? * 2 : 3;", "<< 演算子 * の計算が出来ません。 >>"},
      {"x = @(a, c ? * 2 : 3);", "<< 演算子 * の計算が出来ません。 >>"},
      // What the fuzzer found: a stray byte and !m, then an empty "+=" branch.
      {"\x81!m?\xFF+=:", "<< 式の構文エラーです。 >>"},
  };
  // Every source here must fail with its own message.
  for (const Case& c : cases) {
    root.CompileErrors.clear();
    part->Variables.clear();
    EXPECT_FALSE(Compile(c.source)) << c.source;
    EXPECT_NE(Messages().find(c.message), std::string::npos) << c.source << "\n" << Messages();
  }

  // Inside its branch an assignment or operator keeps its own operands.
  ASSERT_TRUE(Compile("x = c ? y += 1 : 2 * 3;")) << Messages();
  EXPECT_EQ(Body(0), (Words{8, Var("x"), 6, Var("c"), 45, 8, 9, Var("y"), 3, 1, 116, 123, 46, 5, 3, 2, 3, 3, 23, 14,
                            2, 1}));
}

// Positions are line and column counted from 1: "Str" starts at column 5 of "y = Str(1, 2, 3);".
TEST_F(CodeGen, MessageNamesTheTokenAtFault) {
  EXPECT_FALSE(Compile("x = 1;\ny = Str(1, 2, 3);"));
  // The overload message points at "Str" on line 2, column 5.
  EXPECT_NE(Messages().find("(2,5) \"Str\" <<"), std::string::npos) << Messages();
}

// call(n) builds "@(1,1,...)" with n arguments. Each inline literal is two words, so the words
// after 254 pairs sit at 2*254.
TEST_F(CodeGen, ValuesPendingAtOnceAreLimited) {
  auto call = [](int arguments) {
    std::string text = "@(";
    for (int i = 0; i < arguments; ++i) text += i ? ",1" : "1";
    return text + ");";
  };
  ASSERT_TRUE(Compile(call(254))) << Messages();
  // Its marker and 254 values make 255 pending rows.
  EXPECT_EQ(Body(0)[2 * 254], kOpRepeatPick);
  EXPECT_EQ(Body(0)[1 + 2 * 254], 254);

  EXPECT_FALSE(Compile(call(255)));
  EXPECT_NE(Messages().find("<< 計算が複雑すぎます。 >>"), std::string::npos);
}

// Up to 1024 nested parentheses compile, and they emit no words of their own: the body matches
// plain "x = 1".
TEST_F(CodeGen, DeepParenthesesAreLimited) {
  const std::string deep = std::string(1025, '(') + "1" + std::string(1025, ')');
  EXPECT_FALSE(Compile("x = " + deep + ";"));
  EXPECT_NE(Messages().find("'('の数が多すぎます。"), std::string::npos);
  const std::string fits = std::string(1024, '(') + "1" + std::string(1024, ')');
  EXPECT_TRUE(Compile("x = " + fits + ";")) << Messages();
  EXPECT_EQ(Body(0), (Words{8, Var("x"), 3, 1, 14, 2, 1}));
}

// An error does not stop the statements after it. The third statement keeps its frame, but its
// body is empty.
TEST_F(CodeGen, LaterStatementsKeepTheirFramesAfterAnError) {
  EXPECT_FALSE(Compile("x = 1; 5 = y; z = 2;"));
  ASSERT_EQ(Statements().size(), 3u);
  EXPECT_EQ(Body(0), (Words{8, Var("x"), 3, 1, 14, 2, 1}));
  EXPECT_TRUE(Body(2).empty());
}
