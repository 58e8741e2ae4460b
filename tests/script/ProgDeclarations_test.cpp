/*
 * Tests the declaration passes that run before code is generated: tokenizing, collecting the names
 * of if conditions, declaring variables, checking token sequences, binding references across
 * parts, and validating or adopting stored code. The fixture owns a compiler, a print object, a
 * board root of control kind and one text part "p" under it. Its helpers run the passes in the
 * same order as a compile, search the root's CompileErrors for a framed message and resolve a
 * reference to its variable entry. Messages always collect on the board root, whichever part is
 * declared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Obj.h"
#include "script/Code.h"
#include "script/Prog.h"
#include "script/PrintF.h"
#include "model/ValData.h"

namespace {

class Declarations : public ::testing::Test {
 protected:
  // Every test starts with "p" as the root's only child; the tests add further parts under it.
  Declarations() { part = new TObj(&root, "p", kKindText, 0); }

  // The declaration passes over the part's text, as the compile runs them.
  void Declare(TObj* target, const std::string& source) {
    target->Source = source;
    TTokenList tokens;
    prog.Tokenize(target, tokens, nullptr, {});
    std::vector<std::string> ifNames;
    prog.CollectIfConditionNames(target, tokens, ifNames);
    prog.DeclareVariables(target, tokens, ifNames);
  }

  // The message must appear whole between "<< " and " >>"; a message that merely starts the same
  // way does not match.
  bool Reported(const std::string& message) const {
    for (const TCompileMessage& line : root.CompileErrors)
      if (line.Line.find("<< " + message + " >>") != std::string::npos) return true;
    return false;
  }

  // A negative FindVariable result means not found and gives nullptr; otherwise the index halved
  // is the slot in Variables.
  const TVariableEntry* Entry(const TObj* owner, const std::string& reference) const {
    const int index = prog.FindVariable(owner, reference);
    return index < 0 ? nullptr : &owner->Variables[static_cast<std::size_t>(index / 2)];
  }

  TProgF prog;
  TPrintF print;
  TObj root{nullptr, "", kKindControl, 0};
  TObj* part = nullptr;
};

TEST_F(Declarations, DeclaredShapesAndTypes) {
  // An explicit int array with an open last dimension, a string and an undeclared b that is only
  // assigned.
  Declare(part, "int a[3][]; string s; b = 1;");
  EXPECT_TRUE(root.CompileErrors.empty());
  const TVariableEntry* a = Entry(part, "a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Value->Type, kValueInteger);
  EXPECT_EQ(a->Value->DimCount, 2);
  EXPECT_TRUE(a->Value->OpenLast);
  // The low byte of the key is 1 for the declared a; compare it with 9 for the undeclared b below.
  EXPECT_EQ(a->Key & 0xFF, 1u);
  EXPECT_EQ(KeyRelation(a->Key), kRelationOwn);
  // The lookup is case-insensitive: s is declared in lower case and found as "S".
  EXPECT_EQ(Entry(part, "S")->Value->Type, kValueText);
  EXPECT_EQ(Entry(part, "S")->Value->DimCount, 0);
  // An undeclared variable gets one open dimension and the real type.
  EXPECT_EQ(Entry(part, "b")->Value->DimCount, 1);
  EXPECT_TRUE(Entry(part, "b")->Value->OpenLast);
  EXPECT_EQ(Entry(part, "b")->Value->Type, kValueReal);
  EXPECT_EQ(Entry(part, "b")->Key & 0xFF, 9u);
}

TEST_F(Declarations, MessagesOfTheDeclarationPass) {
  struct TCase {
    const char* Source;
    const char* Message;
  };
  // The cases cover [] on a dimension that is not last, five dimensions, a declaration after use,
  // a declaration inside an expression, declaring a system variable or another part's variable,
  // unresolved self, child and sibling references, a dot in a name, a system variable called as a
  // function, and a call whose parameter f_1 does not exist.
  const TCase cases[] = {
      {"int a[][3];", "要素なし宣言の[]は、最後の次元にしか使用出来ません。"},
      {"int a[1][1][1][1][1];", "配列宣言は、４次元までしか使用出来ません。"},
      {"x = 1; int x;", "変数が２回以上か使用後に定義されています。"},
      {"y = 2 * int z;", "変数定義は行の先頭にしか書けません。"},
      {"int @x;", "ｼｽﾃﾑ変数に対して変数定義は出来ません。"},
      {"int q@x;", "自分自身以外の変数に対して変数定義は出来ません。"},
      {"@nothing = 1;", "変数が見つかりません。"},
      {"P@v = 1;", "変数が見つかりません。子部品 P が見つかりません。"},
      {"@S@v = 1;", "変数が見つかりません。兄弟部品 S が見つかりません。"},
      {"a.b = 1;", "変数名部分に.が含まれています。"},
      {"@x() ;", "ｼｽﾃﾑ変数は、関数としての使用は出来ません。"},
      {"f(1, 2);", "引数 f_1 が見つかりません。"},
  };
  for (const TCase& c : cases) {
    // Messages and variables are reset for each case, so one case's leftovers cannot satisfy the
    // next.
    root.CompileErrors.clear();
    part->Variables.clear();
    Declare(part, c.Source);
    EXPECT_TRUE(Reported(c.Message)) << c.Source << " / " << (root.CompileErrors.empty() ? "" : root.CompileErrors[0].Line);
  }
}

TEST_F(Declarations, SequenceCheck) {
  // "a b" puts two operands side by side, and "(x)[2]" puts a subscript after a parenthesis;
  // "d[1]" is valid.
  part->Source = "a b; c = d[1]; (x)[2]";
  TTokenList tokens;
  prog.Tokenize(part, tokens, nullptr, {});
  // Only the sequence check runs here, without the declaration passes, and it must report exactly
  // the two faults.
  prog.CheckTokenSequence(part, tokens, true);
  EXPECT_TRUE(Reported("変数、定数や関数が演算子なしで連続しています。"));
  EXPECT_TRUE(Reported("\"[\"は、\"]\"か変数の後にしか書けません。"));
  EXPECT_EQ(root.CompileErrors.size(), 2u);
}

TEST_F(Declarations, ReferencesBindChildVariablesElseAttributes) {
  // The child is named P, so P@x and P@y in the part resolve to it.
  TObj* child = new TObj(part, "P", kKindText, 0);
  Declare(child, "x = 1;");
  Declare(part, "a = P@x + P@y + @@x + @x;");
  EXPECT_TRUE(root.CompileErrors.empty());
  const TVariableEntry* px = Entry(part, "P@x");
  ASSERT_NE(px, nullptr);
  // The reference shares the child's value by pointer instead of holding a copy of its own.
  EXPECT_EQ(px->ForeignValue, Entry(child, "x")->Value.get());
  EXPECT_EQ(px->Referenced.Get(), child);
  const TVariableEntry* py = Entry(part, "P@y");
  ASSERT_NE(py, nullptr);
  // The child has no variable y, so P@y binds to the child's y attribute instead.
  EXPECT_EQ(KeyAttributeId(py->Key), kSysY);
  EXPECT_EQ(py->Referenced.Get(), child);
  const TVariableEntry* own = Entry(part, "@x");
  // @x is the part's own attribute and refers back to the part itself.
  EXPECT_EQ(KeyRelation(own->Key), kRelationSelf);
  EXPECT_EQ(own->Referenced.Get(), part);
  // The parent is the board root here, which has no variable x: one is made there.
  const TVariableEntry* parent = Entry(part, "@@x");
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(KeyRelation(parent->Key), kRelationParent);
  // ValidateCompiledForm returns an empty string when the part's compiled form is consistent.
  EXPECT_EQ(ValidateCompiledForm(*part), "");
}

TEST_F(Declarations, ParentReferenceWithoutParentIsTheOwnVariable) {
  // The root has no parent, so @@x falls back to the root's own x.
  Declare(&root, "@@x = 1;");
  const TVariableEntry* x = Entry(&root, "x");
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(x->Value);
}

TEST_F(Declarations, UnnamedVariablesGoButIfVariablesAndReadImplicitOnesStay) {
  Declare(part, "old = 1; keep = 2;");
  // A hidden if-variable is built by hand with the key kept for conditions; its name is the
  // condition text without spaces.
  TVariableEntry hidden;
  hidden.Name = "(a>1)";
  hidden.Key = kIfVariableKey;
  hidden.Value = std::make_unique<TValData>(part);
  part->Variables.push_back(std::move(hidden));
  // The new text no longer names old, still names keep, and names the condition (a>1).
  Declare(part, "if (a > 1) keep = 3;");
  EXPECT_EQ(Entry(part, "old"), nullptr);
  EXPECT_NE(Entry(part, "keep"), nullptr);
  EXPECT_NE(Entry(part, "(a>1)"), nullptr);
  // A variable that another part's reference made lives while statements read it.
  TObj* child = new TObj(part, "c", kKindText, 0);
  // The child c has no v and v is no attribute, so the reference makes a text variable v on the
  // child.
  Declare(part, "a = c@v;");
  const TVariableEntry* made = Entry(child, "v");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Value->Type, kValueText);
  // A dependant makes v count as read, so the child's empty redeclaration that follows keeps it.
  made->Value->Dependants.emplace_back(part, 0);
  Declare(child, "");
  EXPECT_NE(Entry(child, "v"), nullptr);
  // With no reader left, the next redeclaration of the child is free to drop v.
  Entry(child, "v")->Value->Dependants.clear();
  Declare(child, "");
  // The reader compiled again and made a fresh v: its binding never dangles.
  const TVariableEntry* again = Entry(child, "v");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Entry(part, "c@v")->ForeignValue, again->Value.get());
  EXPECT_EQ(ValidateCompiledForm(*part), "");
}

TEST_F(Declarations, UserFunctionsHideBuiltinsAndFindTheirParameters) {
  // Sin becomes a user function with its parameter Sin_1, so Sin(3) calls it rather than the
  // built-in.
  Declare(part, "Sin = 1; Sin_1 = 2; a = Sin(3);");
  EXPECT_TRUE(root.CompileErrors.empty());
  EXPECT_NE(Entry(part, "Sin_1"), nullptr);
}

TEST_F(Declarations, CompiledCodeValidates) {
  TObj* child = new TObj(part, "c", kKindText, 0);
  Declare(child, "v = 1;");
  // The source mixes arrays, conditionals, a call into the child, a cross-part assignment, an
  // if/else, two equations, a substring and a # assignment.
  part->Source =
      "int n[3]; x = 3; y = x ? 1.5 : \"s\"; n[1] += x; c@Set(\"x\", 2); c@v = y;\n"
      "if (x > 1) { z = Sin(x) !! StrH(255, 4); } else { z = 0; }\n"
      "a + b = 10; a - b = 2; s = \"abc\"; t = s[1:2]; q #= x;";
  // The second argument is false, so the part compiles without running; every message is reported
  // as a failure.
  prog.CompilePart(part, false);
  for (const TCompileMessage& line : root.CompileErrors) ADD_FAILURE() << line.Line;
  EXPECT_FALSE(part->Code.empty());
  EXPECT_EQ(ValidateCompiledForm(*part), "");
  // Stored code that does not validate is compiled again from the source.
  const std::vector<std::int32_t> good = part->Code;
  // Word 1 is overwritten so the stored code no longer validates.
  part->Code[1] = 0;
  // Rejected code is rebuilt from the source, giving back exactly the original words; the rebuilt
  // code is then adopted.
  EXPECT_FALSE(prog.AdoptStoredCode(part));
  EXPECT_EQ(part->Code, good);
  EXPECT_TRUE(prog.AdoptStoredCode(part));
}

}  // namespace
