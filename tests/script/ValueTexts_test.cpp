// The value lines of the part information window.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/Obj.h"
#include "model/ValData.h"
#include "script/Code.h"
#include "script/Prog.h"

namespace {

// Packs the relation and the id into their shifted fields and sets kKeyNamed.
std::uint32_t Key(int relation, int id) {
  return (static_cast<std::uint32_t>(relation) << kKeyRelationShift) | (static_cast<std::uint32_t>(id) << kKeyIdShift) |
         kKeyNamed;
}

class ValueTexts : public ::testing::Test {
 protected:
  TProgF compiler;
  TObj root{nullptr, "root", kKindControl, 0};
  // The part whose variables and attributes the lines describe. Its name prefixes lines seen from
  // other relations.
  TObj* part = new TObj(&root, "Ball3", kKindControl, 0);

  // A real variable of the part with one open dimension.
  TValData& Reals(std::vector<double> values) {
    // Each call replaces the one variable held, so only the latest returned reference stays valid.
    variable = std::make_unique<TValData>(part);
    variable->Type = kValueReal;
    variable->DimCount = 1;
    variable->Dims = {static_cast<std::int32_t>(values.size()), 1, 1, 1};
    variable->Count = static_cast<std::int32_t>(values.size());
    variable->Values.Reals = std::move(values);
    return *variable;
  }
  // Another part reading an attribute of part.
  void ReadAttribute(TObj* reader, const std::string& name, int relation, int id) {
    TVariableEntry entry;
    entry.Name = name;
    entry.Key = Key(relation, id);
    entry.Referenced = part;
    reader->Variables.push_back(std::move(entry));
  }
  std::unique_ptr<TValData> variable;
};

TEST_F(ValueTexts, VariableLines) {
  TValData& v = Reals({1, 2.5, -3});
  // Reals are listed after the element count. A whole number prints with a trailing point, as in
  // "1.".
  EXPECT_EQ(compiler.GetValStr("v", Key(kRelationOwn, 0), nullptr, &v), "v[3] = 1. ,2.5 ,-3");
  EXPECT_EQ(compiler.GetValStr("w", Key(kRelationOwn, 0), nullptr, nullptr), "w = ???");
  TValData orphan;
  // A variable made without a part prints four question marks, while a missing variable prints
  // three.
  EXPECT_EQ(compiler.GetValStr("o", Key(kRelationOwn, 0), nullptr, &orphan), "o = ????");

  TValData text(part);
  text.Type = kValueText;
  text.Values.Texts = {"a\nb\"c"};
  // Newlines and quotes inside texts are escaped. A child relation puts "Ball3@" before the name.
  EXPECT_EQ(compiler.GetValStr("t", Key(kRelationOwn, 0), nullptr, &text), "t = \"a\\nb\\\"c\"");
  EXPECT_EQ(compiler.GetValStr("t", Key(kRelationChild, 0), nullptr, &text), "Ball3@t = \"a\\nb\\\"c\"");

  // A waiting delayed value shows the elements as they will be.
  TValData& d = Reals({1, 2});
  d.Pending = true;
  d.PendingValues.Reals = {7, 8};
  d.PendingMarks = {0, 1};
  // The current elements come first, then in parentheses the elements as they will be: mark 0
  // keeps 1, and mark 1 takes the pending 8.
  EXPECT_EQ(compiler.GetValStr("d", Key(kRelationOwn, 0), nullptr, &d), "d[2] = 1. ,2 (1 ,8)");
}

TEST_F(ValueTexts, LongListsEndWithThreeCommas) {
  // 200 values would far exceed the line length. The line is cut shortly after 256 characters and
  // ends with three commas.
  TValData& v = Reals(std::vector<double>(200, 123.25));
  const std::string line = compiler.GetValStr("v", Key(kRelationOwn, 0), nullptr, &v);
  ASSERT_GE(line.size(), 4u);
  EXPECT_EQ(line.substr(line.size() - 3), ",,,");
  EXPECT_GT(line.size(), 256u);
  EXPECT_LT(line.size(), 256u + 20u);
}

TEST_F(ValueTexts, AttributesWithTheirReaders) {
  TObj* child = new TObj(part, "C", kKindControl, 0);
  part->X = 12;
  ReadAttribute(&root, "x", kRelationChild, 2);
  ReadAttribute(child, "x", kRelationParent, 2);
  // Seen from the part itself, the line lists the two readers added above in angle brackets.
  EXPECT_EQ(compiler.GetValStr("x", Key(kRelationSelf, 2), part, nullptr), "@x <@@,C> = 12. (ｼｽﾃﾑ変数)");
  EXPECT_EQ(compiler.GetValStr("x", Key(kRelationChild, 2), part, nullptr), "Ball3@x = 12. (ｼｽﾃﾑ変数)");
  EXPECT_EQ(compiler.GetValStr("width", Key(kRelationParent, 7), part, nullptr), "@@width = 32 (ｼｽﾃﾑ変数)");
  EXPECT_EQ(compiler.GetValStr("n", Key(kRelationChild, 13), part, nullptr), "Ball3@n = 3 (ｼｽﾃﾑ変数)");
  EXPECT_EQ(compiler.GetValStr("mousedown", Key(kRelationChild, 40), part, nullptr), "Ball3@mousedown = ... (部品関数)");
  // Attribute id 2 has a reader and gives its name. Id 3 has none and gives an empty string.
  EXPECT_EQ(compiler.ReferencedAttributeName(part, 2), "x");
  EXPECT_EQ(compiler.ReferencedAttributeName(part, 3), "");
}

}  // namespace
