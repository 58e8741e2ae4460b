// The type a variable takes from the values stored into it, and element
// stores on hand-assembled statements where the compiler cannot reach.

#include <gtest/gtest.h>

#include "MachineFixture.h"
#include "script/Vocabulary.h"

namespace {

using Stores = MachineFixture;

TEST_F(Stores, TargetTypeFollowsTheStoredValue) {
  const struct {
    std::uint8_t type;
    bool declared, pending;
    std::uint8_t value;
    int repetition;
    std::uint8_t expected;
  } cases[] = {
      // First repetition: an integer makes a text variable real and leaves a
      // real one real; a real or a text gives its own kind.
      {kValueText, false, false, kSlotInteger, 0, kValueReal},
      {kValueReal, false, false, kSlotInteger, 0, kValueReal},
      {kValueInteger, false, false, kSlotReal, 0, kValueReal},
      {kValueInteger, false, false, kSlotText, 0, kValueText},
      {kValueReal, false, false, kSlotText, 0, kValueText},
      {kValueText, false, false, kSlotReal, 0, kValueReal},
      // Later repetitions: an integer variable takes the value's kind, a real
      // one only turns text, a text one stays text.
      {kValueInteger, false, false, kSlotReal, 1, kValueReal},
      {kValueReal, false, false, kSlotInteger, 1, kValueReal},
      {kValueReal, false, false, kSlotText, 1, kValueText},
      {kValueText, false, false, kSlotReal, 1, kValueText},
      // A declared variable and a text waiting for its delayed value keep theirs.
      {kValueInteger, true, false, kSlotText, 0, kValueInteger},
      {kValueText, false, true, kSlotReal, 0, kValueText},
  };
  for (const auto& c : cases) {
    const int v = AddVariable("v", c.type, {2});
    TValData& variable = Var(v);
    if (c.declared) variable.Flags |= kVarDeclared;
    variable.Pending = c.pending;
    TSlot& slot = Exec.Slots[0];
    slot.Tag = c.value;
    Exec.RepetitionIndex = c.repetition;
    const bool changed = Exec.AdjustTargetType(0, &variable);
    EXPECT_EQ(variable.Type, c.expected) << int(c.type) << " " << int(c.value) << " " << c.repetition;
    EXPECT_EQ(changed, c.expected != c.type);
  }
}

TEST_F(Stores, AttributeTargetsTakeNoElementStores) {
  const int width = AddAttribute("w", kSysWidth);
  // w[1] = 5: the statement's value is the target itself, 0 as the width reads.
  const int s = Statement({kOpInteger, 1, kOpElementTarget, width, 1, kOpInteger, 5, kOpAssignElement, kOpDrop, 1});
  Run(s);
  EXPECT_FALSE(Printed("ランタイムエラー"));
  EXPECT_EQ(Exec.StackHeight(), 0);
}

TEST_F(Stores, DataListGrowsWithCopiesOfItsLastLine) {
  const int data = AddAttribute("d", kSysData);
  Part->DataLines = {"a", "b"};
  Run(Statement({kOpInteger, 3, kOpElementTarget, data, 1, kOpInteger, 7, kOpAssignElement, kOpDrop, 1}));
  EXPECT_EQ(Part->DataLines, (std::vector<std::string>{"a", "b", "b", "7"}));
  EXPECT_EQ(Key(data) & kKeyChanged, 0u);  // announced and cleared by the flush
}

TEST_F(Stores, RangeWithAStepAndAnOpenEnd) {
  const int a = AddVariable("a", kValueReal, {6});
  // a[1: : 2] = 9 walks 1, 3, 5 (the open end is the last element).
  const int s = Statement({kOpInteger, 1, kOpString, -1, kOpRange, kOpInteger, 2, kOpRange, kOpElementTarget, a, 1,
                           kOpInteger, 9, kOpAssignElement, kOpDrop, 1});
  Run(s);
  EXPECT_EQ(Var(a).Values.Reals, (std::vector<double>{0, 9, 0, 9, 0, 9}));
}

TEST_F(Stores, FailedStoreLeavesTheTargetAsTheValue) {
  const int a = AddVariable("a", kValueReal, {3});
  const int r = AddVariable("r", kValueReal);
  Var(a).Values.Reals = {4, 5, 6};
  // r = (a[-1] = 1): nothing is stored and the target reads its nearest element.
  Run(Statement({kOpTarget, r, kOpInteger, -1, kOpElementTarget, a, 1, kOpInteger, 1, kOpAssignElement, kOpAssign,
                 kOpDrop, 1}));
  EXPECT_EQ(Var(a).Values.Reals, (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(Var(r).Values.Reals[0], 4);
}

}  // namespace
