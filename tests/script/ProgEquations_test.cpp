/*
 * Tests linear equation statements: telling them apart from assignments, the words generated for
 * their coefficients and right-hand side, the equation record with its Terms, Coefficients and
 * Statement, how unknowns are marked, which reads register triggers, and what each kind of failure
 * reports. The fixture's helpers resolve a name to its value data and ask whether the statement
 * starting at token 0 of a text is an equation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/CompiledCode.h"
#include "model/EquationData.h"
#include "model/ValData.h"

using Words = std::vector<std::int32_t>;

class Equations : public CompiledPart {
 protected:
  // Var's result halved is the slot in the part's Variables; the variable must exist.
  TValData& Variable(const std::string& name) { return *part->Variables[Var(name) / 2].Value; }
  bool IsEquation(const std::string& source) {
    TTokenList tokens;
    // The text given is tokenized, not the part's Source.
    compiler.Tokenize(part, tokens, nullptr, source);
    return TProgF::IsEquationStatement(tokens, 0);
  }
};

TEST_F(Equations, TellsEquationsFromAssignments) {
  struct Case {
    const char* source;
    bool equation;
  } cases[] = {
      {"x = 3;", false},         {"x + 0 = 3;", true},     {"-x = 3;", true},      {"2*x = 3;", true},
      {"x/2 = 3;", true},        {"a[i+1] = 3;", false},   {"f(a+b) = 3;", false}, {"x += 3;", false},
      {"x + y #= 3;", false},    {"a, b + c = 1;", false}, {"x ? y + 1 = 2 : 3;", false},
      {"x = y + 1;", false},     {"x + y;", false},        {"x ; y + z = 1;", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsEquation(c.source), c.equation) << c.source;
}

TEST_F(Equations, CoefficientsAndRightHandSide) {
  struct Case {
    const char* source;
    Words body;  // without the final 42 and equation index
    std::vector<const char*> unknowns;
  } cases[] = {
      {"2*x + 3*y = 12;", {3, 2, 3, 3, 3, 12}, {"x", "y"}},
      {"x - y = 1;", {3, 1, 3, -1, 3, 1}, {"x", "y"}},
      {"-x + y = 0;", {3, -1, 3, 1, 3, 0}, {"x", "y"}},
      {"-2*x + y = 0;", {3, 2, 19, 3, 1, 3, 0}, {"x", "y"}},
      {"(Sin(1))*x + y = 1;", {3, 1, 98, 3, 1, 3, 1}, {"x", "y"}},
      {"0.5*x + y = k;", {4, 0, 3, 1, 6, -1000}, {"x", "y"}},
      {"double a[3]; 2*a[1] + b = 3;", {3, 2, 3, 1, 3, 1, 3, 3}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    // Variables and constants are cleared so that every case starts its references and constant
    // slots from the beginning.
    part->Variables.clear();
    part->Constants.clear();
    ASSERT_TRUE(Compile(c.source)) << c.source << "\n" << Messages();
    ASSERT_EQ(part->Equations.size(), 1u) << c.source;
    const TEquationData& equation = *part->Equations[0];
    const auto statements = CompiledPart::Statements();
    // The equation is the last statement; in the array case the declaration comes before it.
    const std::size_t n = statements.size() - 1;
    // Word 1 carries the equation bit; the statement lies where the record says.
    EXPECT_EQ(static_cast<std::uint32_t>(statements[n][1]) & 0x20000000u, 0x20000000u) << c.source;
    // Statement is the word offset where the equation's statement begins, which is the code size
    // minus that statement's length.
    EXPECT_EQ(equation.Statement, static_cast<std::int32_t>(part->Code.size() - statements[n].size()));
    Words expected = c.body;
    for (std::int32_t& w : expected)
      if (w == -1000) w = Var("k");
    // The body closes with kOpStoreCoefficients and the equation's index, 0 here.
    expected.push_back(kOpStoreCoefficients);
    expected.push_back(0);
    EXPECT_EQ(Body(n), expected) << c.source;
    std::vector<std::uint32_t> terms;
    for (const char* name : c.unknowns) {
      // Terms lists each unknown's reference, in order of appearance.
      terms.push_back(static_cast<std::uint32_t>(Var(name)));
      const TValData& unknown = Variable(name);
      EXPECT_EQ(unknown.Type, kValueReal) << name;
      EXPECT_EQ(unknown.Flags & (kVarUnknown | kVarDeclared), kVarUnknown | kVarDeclared) << name;
      EXPECT_EQ(unknown.Equations, (std::vector<std::int32_t>{0})) << name;
    }
    EXPECT_EQ(equation.Terms, terms) << c.source;
    // One value per coefficient, subscript and the right-hand side.
    const std::size_t values = c.unknowns.size() + 1 + (std::string(c.source).find("a[1]") != std::string::npos);
    EXPECT_EQ(equation.Coefficients, std::vector<double>(values, 0.0)) << c.source;
  }
}

TEST_F(Equations, UndeclaredUnknownWithoutSubscriptsIsAPlainNumber) {
  ASSERT_TRUE(Compile("x + y = 10; x - y = 2;")) << Messages();
  // Unlike an undeclared variable that is only assigned, an unknown stays scalar, with one value.
  EXPECT_EQ(Variable("x").DimCount, 0);
  EXPECT_EQ(Variable("x").Count, 1);
  // Both equations are listed on x, by index.
  EXPECT_EQ(Variable("x").Equations, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(part->Equations.size(), 2u);
  // The right-hand sides read nothing, so the equations register no statement.
  EXPECT_EQ(Variable("x").Dependants.size(), 1u);
}

TEST_F(Equations, RightHandSideReadsAreTriggers) {
  // k and m are read on the right-hand side, so each one registers statement 0.
  ASSERT_TRUE(Compile("2*x + y = k * m;")) << Messages();
  ASSERT_EQ(Variable("k").Dependants.size(), 1u);
  EXPECT_EQ(Variable("k").Dependants[0].second, 0);
  EXPECT_EQ(Variable("m").Dependants[0].second, 0);
}

TEST_F(Equations, Failures) {
  TObj* child = new TObj(part, "Q", kKindText, 0);
  (void)child;
  struct Case {
    const char* source;
    const char* failure;
  } cases[] = {
      {"int n; 2*n + y = 1;", "方程式の変数がdouble型でありません"},
      {"x = 5; x + y = 2;", "方程式の変数が既に代入で使用されています"},
      {"Q@x + y = 1;", "方程式の変数には、他の部品の変数やｼｽﾃﾑ変数は使用出来ません"},
      {"@x + y = 1;", "方程式の変数には、他の部品の変数やｼｽﾃﾑ変数は使用出来ません"},
      {"Sin(a)*x + y = 1;", "\"Sin\"が方程式の文法に一致しません。"},
      {"x/2 + y = 1;", "\"/\"が方程式の文法に一致しません。"},
      {"2*3*x + y = 1;", "係数が見つかりません"},
      {"x + 0 = 3;", "*変数 が見つかりません"},
      {"double a[3]; a + y = 1;", "方程式の変数が配列です。変数名[0]等を使用下さい"},
      {"double a[3]; a[1][2] + y = 1;", "方程式の変数が配列です。変数名[0]等を使用下さい"},
      {"double a[3]; a[1] 2 + y = 1;", "[]のエラー"},
      {"x + y = ;", "式が途中で終了しています"},
      {"x + y = 1, 2;", ""},
  };
  for (const Case& c : cases) {
    root.CompileErrors.clear();
    part->Variables.clear();
    const bool compiled = Compile(c.source);
    // Each failure is looked for inside the "<< 方程式エラー ... >>" frame.
    if (!*c.failure) {
      EXPECT_TRUE(compiled) << c.source << "\n" << Messages();
      continue;
    }
    EXPECT_FALSE(compiled) << c.source;
    // A failed equation leaves no equation record behind.
    EXPECT_TRUE(part->Equations.empty()) << c.source;
    EXPECT_NE(Messages().find(std::string("<< 方程式エラー ") + c.failure + " >>"), std::string::npos)
        << c.source << "\n"
        << Messages();
  }
}

TEST_F(Equations, FailureIsReportedAtTheFailingTerm) {
  EXPECT_FALSE(Compile("x + y/2 = 1;"));
  // (1,5) is the position of y, the term at fault, and not of the '/' or of the statement's start.
  EXPECT_NE(Messages().find("(1,5) \"y\" << 方程式エラー \"/\"が方程式の文法に一致しません。 >>"), std::string::npos)
      << Messages();
  // The statement that failed keeps its frame only; the rest of the text
  // after the term at fault follows as a statement of its own.
  ASSERT_EQ(CompiledPart::Statements().size(), 2u);
  EXPECT_TRUE(Body(0).empty());
  EXPECT_TRUE(Body(1).empty());
}
