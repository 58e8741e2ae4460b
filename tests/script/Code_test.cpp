/*
 * Checks the validator of stored statement code and the helpers around it. The fixture builds a
 * part with a child and three variable entries: an own variable, an attribute of the part and a
 * child reference. Each test writes a word vector into the part's Code and asks
 * ValidateCompiledForm for a message, which is empty when the code is accepted. Valid shapes must
 * pass alone, back to back and empty, and each fault case breaks one word of a valid shape.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "script/Code.h"
#include "model/EquationData.h"
#include "model/ValData.h"
#include "script/Vocabulary.h"

namespace {

// A word with only bit 31 set. Every shape here ends with 1 and this word, and the end word may
// carry low bits, as kConditional's kEnd0 | 4 does.
constexpr std::int32_t kEnd0 = static_cast<std::int32_t>(0x80000000u);

class StoredCode : public ::testing::Test {
 protected:
  // Variable indexes are twice the entry's position in Variables, so the three entries pushed here
  // are 0, 2 and 4; an odd index is one of the fault cases.
  StoredCode() {
    part = new TObj(&root, "p", kKindText, 0);
    child = new TObj(part, "c", kKindText, 0);
    AddOwn(part, "x");  // variable 0
    TVariableEntry attribute;  // variable 2: @x of the part
    attribute.Name = "x";
    attribute.Key = (kRelationSelf << kKeyRelationShift) | (kSysX << kKeyIdShift) | 9;
    attribute.Referenced = part;
    part->Variables.push_back(std::move(attribute));
    TVariableEntry childPart;  // variable 4: the child for c@Set
    childPart.Name = "Set";
    childPart.Text = "c";
    childPart.Key = (kRelationChild << kKeyRelationShift) | (kSysFunctionSet << kKeyIdShift) | 9;
    childPart.Referenced = child;
    part->Variables.push_back(std::move(childPart));
    part->Constants = {1.5};
    part->StringPool = {"s"};
  }

  // Adds an entry of the own relation whose value data is made for the owner; the foreign binding
  // test uses it on the child to get a value that another part owns.
  static void AddOwn(TObj* owner, const std::string& name) {
    TVariableEntry entry;
    entry.Name = name;
    entry.Key = kRelationOwn << kKeyRelationShift;
    entry.Value = std::make_unique<TValData>(owner);
    owner->Variables.push_back(std::move(entry));
  }

  // Replaces the part's whole code, so each call is checked on its own; the validator's message is
  // returned unchanged.
  std::string Check(std::vector<std::int32_t> code) {
    part->Code = std::move(code);
    return ValidateCompiledForm(*part);
  }

  TObj root{nullptr, "", kKindControl, 0};
  TObj* part = nullptr;
  TObj* child = nullptr;
};

// x = 3;  /  c ? 1.5 : "s";  /  c@Set(1, 2);  /  if-condition store
const std::vector<std::int32_t> kAssign = {0, 11, 8, 0, 3, 3, 14, 2, 1, 1, kEnd0};
// Word 1 of each shape is the statement's length in words, head and end pair included: kAssign has
// 11 words and says 11. Word 5 of kConditional is the jump that the fault cases bend backwards,
// into an operand or past the end.
const std::vector<std::int32_t> kConditional = {0, 16, 6, 2, 45, 4, 4, 0, 46, 2, 5, 0, 2, 1, 1, kEnd0 | 4};
const std::vector<std::int32_t> kPartFunction = {0, 12, 3, 1, 3, 2, 56, 4, 2, 1, 1, kEnd0};
// The length word also carries 0x20000000, the bit the run-state test reads back as
// kEquationOrIfBit.
const std::vector<std::int32_t> kIfStore = {0, 10 | 0x20000000, 6, 2, 2, 1, 44, 0, 1, kEnd0};

TEST_F(StoredCode, CompiledShapesValidate) {
  for (const auto& code : {kAssign, kConditional, kPartFunction, kIfStore}) EXPECT_EQ(Check(code), "");
  // The validator steps from one statement to the next by the length word, so the second statement
  // begins at word 11.
  std::vector<std::int32_t> two = kAssign;
  two.insert(two.end(), kConditional.begin(), kConditional.end());
  EXPECT_EQ(Check(two), "");
  EXPECT_EQ(Check({}), "");
  // A prefix: inside the else branch of the if-variable 0.
  EXPECT_EQ(Check({0, 14, 43, 1, 0x10000, 8, 0, 3, 3, 14, 2, 1, 1, kEnd0}), "");
  // int x[]; takes no size.
  EXPECT_EQ(Check({0, 9, 12, 0, 0, 2, 1, 1, kEnd0}), "");
}

// Each case breaks one thing in an otherwise valid shape and needs a nonempty message; for
// example, "length past the end" claims 40 words of an 11-word vector.
TEST_F(StoredCode, FaultsAreFound) {
  struct TCase {
    const char* What;
    std::vector<std::int32_t> Code;
  };
  const TCase cases[] = {
      {"zero length", {0, 0, 1, kEnd0}},
      {"length past the end", {0, 40, 8, 0, 3, 3, 14, 2, 1, 1, kEnd0}},
      {"negative length bits", {0, -1, 8, 0, 3, 3, 14, 2, 1, 1, kEnd0}},
      {"no begin", {5, 11, 8, 0, 3, 3, 14, 2, 1, 1, kEnd0}},
      {"end pair missing", {0, 11, 8, 0, 3, 3, 14, 2, 1, 2, kEnd0}},
      {"token word without bit 31", {0, 11, 8, 0, 3, 3, 14, 2, 1, 1, 0}},
      {"opcode out of range", {0, 12, 8, 0, 3, 3, 14, 200, 2, 1, 1, kEnd0}},
      {"negative opcode", {0, 12, 8, 0, 3, 3, 14, -3, 2, 1, 1, kEnd0}},
      {"begin inside a body", {0, 12, 8, 0, 3, 3, 14, 0, 2, 1, 1, kEnd0}},
      {"odd variable", {0, 11, 8, 1, 3, 3, 14, 2, 1, 1, kEnd0}},
      {"variable past the list", {0, 11, 8, 6, 3, 3, 14, 2, 1, 1, kEnd0}},
      {"constant past the pool", {0, 11, 8, 0, 4, 1, 14, 2, 1, 1, kEnd0}},
      {"string below -1", {0, 11, 8, 0, 5, -2, 14, 2, 1, 1, kEnd0}},
      {"stack underflow", {0, 9, 3, 3, 14, 2, 1, 1, kEnd0}},
      {"values left", {0, 9, 3, 3, 3, 4, 1, kEnd0}},
      {"drop of too many", {0, 8, 3, 3, 2, 2, 1, kEnd0}},
      {"jump backwards", {0, 16, 6, 2, 45, -4, 4, 0, 46, 2, 5, 0, 2, 1, 1, kEnd0}},
      {"jump into an operand", {0, 16, 6, 2, 45, 3, 4, 0, 46, 2, 5, 0, 2, 1, 1, kEnd0}},
      {"jump past the end", {0, 16, 6, 2, 45, 40, 4, 0, 46, 2, 5, 0, 2, 1, 1, kEnd0}},
      {"branches of unequal depth", {0, 18, 6, 2, 45, 6, 4, 0, 4, 0, 46, 2, 5, 0, 2, 1, 1, kEnd0}},
      {"operand runs into the end pair", {0, 6, 3, 1, kEnd0, 1}},
      {"if store on an attribute", {0, 10, 6, 2, 2, 1, 44, 2, 1, kEnd0}},
      {"part reference to a variable", {0, 12, 3, 1, 3, 2, 56, 0, 2, 1, 1, kEnd0}},
      {"part reference to an attribute of the part", {0, 12, 3, 1, 3, 2, 56, 2, 2, 1, 1, kEnd0}},
      {"prefix on an attribute", {0, 14, 43, 1, 2, 8, 0, 3, 3, 14, 2, 1, 1, kEnd0}},
      {"prefix count too large", {0, 14, 43, 9, 0, 8, 0, 3, 3, 14, 2, 1, 1, kEnd0}},
      {"user call of an attribute", {0, 10, 3, 1, 47, 2, 1, 0, 2, 1, 1, kEnd0}},
      {"array declaration of a negative count", {0, 9, 12, 0, -1, 2, 1, 1, kEnd0}},
      {"array declaration of five dimensions",
       {0, 17, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 12, 0, 5, 2, 1, 1, kEnd0}},
      {"equation index without equations", {0, 8, 3, 1, 42, 0, 1, kEnd0}},
      {"trailing words", {0, 11, 8, 0, 3, 3, 14, 2, 1, 1, kEnd0, 0}},
  };
  // The case name is streamed so that a failing expectation names the shape that slipped through.
  for (const TCase& c : cases) EXPECT_NE(Check(c.Code), "") << c.What;
}

// The record names the word where its statement begins, its unknowns and as many coefficients as
// the statement pushes before it stores: here two values, then a store into equation 0. A start
// word that begins no statement, three coefficients, an attribute as a term, or code that never
// stores the equation is each refused.
TEST_F(StoredCode, EquationsMustBelongToTheirStatement) {
  auto equation = std::make_unique<TEquationData>(part);
  equation->Statement = 0;
  equation->Terms = {0};
  equation->Coefficients.assign(2, 0.0);
  part->Equations.push_back(std::move(equation));
  EXPECT_EQ(Check({0, 10 | 0x20000000, 3, 1, 3, 10, 42, 0, 1, kEnd0}), "");
  part->Equations.front()->Statement = 4;
  EXPECT_NE(Check({0, 10 | 0x20000000, 3, 1, 3, 10, 42, 0, 1, kEnd0}), "");
  part->Equations.front()->Statement = 0;
  part->Equations.front()->Coefficients.assign(3, 0.0);  // more than are pushed
  EXPECT_NE(Check({0, 10 | 0x20000000, 3, 1, 3, 10, 42, 0, 1, kEnd0}), "");
  part->Equations.front()->Coefficients.assign(2, 0.0);
  part->Equations.front()->Terms = {2};  // an attribute is no unknown
  EXPECT_NE(Check({0, 10 | 0x20000000, 3, 1, 3, 10, 42, 0, 1, kEnd0}), "");
  part->Equations.front()->Terms = {0};
  EXPECT_NE(Check(kAssign), "") << "an equation that no statement stores";
}

// Variable 6 binds the child's own value. The validator accepts it only while Referenced is the
// part that owns that value, so pointing it at the part, or at a part under another root, fails
// both the read and the call.
TEST_F(StoredCode, ForeignBindingsMustBeOwnedByTheNamedPart) {
  AddOwn(child, "v");
  TVariableEntry foreign;  // variable 6: c@v
  foreign.Name = "v";
  foreign.Text = "c";
  foreign.Key = kRelationChild << kKeyRelationShift;
  foreign.ForeignValue = child->Variables.back().Value.get();
  foreign.Referenced = child;
  part->Variables.push_back(std::move(foreign));
  const std::vector<std::int32_t> read = {0, 8, 6, 6, 2, 1, 1, kEnd0};
  // c@v(1), the child's function v with itself as its parameter.
  const std::vector<std::int32_t> call = {0, 12, 3, 1, 47, 6, 1, 6, 2, 1, 1, kEnd0};
  EXPECT_EQ(Check(read), "");
  EXPECT_EQ(Check(call), "");
  part->Variables.back().Referenced = part;  // not the owner of the value
  EXPECT_NE(Check(read), "");
  EXPECT_NE(Check(call), "");
  TObj other(nullptr, "", kKindControl, 0);  // a part of another board
  part->Variables.back().Referenced = &other;
  EXPECT_NE(Check(read), "");
  EXPECT_NE(Check(call), "");
}

// kAssign then kIfStore. The running and refused bits set on the first length word are stripped
// back to 11, while the equation-or-if bit on the second length word, Code[12], stays, and the
// result still validates.
TEST_F(StoredCode, RunStateIsClearedAndLengthStepsStay) {
  part->Code = kAssign;
  part->Code.insert(part->Code.end(), kIfStore.begin(), kIfStore.end());
  part->Code[1] |= static_cast<std::int32_t>(kRunningBit | kRefusedBit);
  ClearStatementRunState(*part);
  EXPECT_EQ(part->Code[1], 11);
  EXPECT_EQ(static_cast<std::uint32_t>(part->Code[12]), 10u | kEquationOrIfBit);
  EXPECT_EQ(ValidateCompiledForm(*part), "");
}

// OpcodeShape reports whether an opcode exists, how many values it pops and pushes and what
// operand kind follows it; -1 and 131 are invalid, while every opcode below kOpCount is valid.
TEST(OpcodeShape, OperandsAndStackEffects) {
  EXPECT_FALSE(OpcodeShape(131).Valid);
  EXPECT_FALSE(OpcodeShape(-1).Valid);
  EXPECT_EQ(OpcodeShape(kOpSin).Pops, 1);
  EXPECT_EQ(OpcodeShape(kOpRand0).Pops, 0);
  EXPECT_EQ(OpcodeShape(kOpLine6).Pops, 6);
  EXPECT_EQ(OpcodeShape(kOpCompoundElementTarget).Pushes, 2);
  EXPECT_EQ(OpcodeShape(kOpGetViewImage).Operands, TOperands::PartReference);
  EXPECT_EQ(OpcodeShape(kOpCallUser).Operands, TOperands::UserCall);
  for (int op = 0; op < kOpCount; ++op) EXPECT_TRUE(OpcodeShape(op).Valid) << op;
}

}  // namespace
