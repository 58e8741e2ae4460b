// Preparing a run resets every part of the board, however deep.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/Obj.h"
#include "script/run/SimMain.h"

namespace {

void Collect(TObj& part, std::vector<TObj*>& all) {
  all.push_back(&part);
  for (TObj* child : part.Children) Collect(*child, all);
}

TEST(SimReset, EveryPartOfANestedBoardIsReset) {
  TObj board{nullptr, "r", kKindControl, 0};
  for (int i = 0; i < 4; ++i) {
    auto* group = new TObj(&board, "g", kKindControl, 0);
    for (int j = 0; j < 3; ++j) {
      auto* inner = new TObj(group, "i", kKindControl, 0);
      for (int k = 0; k < 2; ++k) new TObj(inner, "p", kKindControl, 0);
    }
  }
  std::vector<TObj*> all;
  Collect(board, all);
  ASSERT_EQ(all.size(), 1u + 4 + 12 + 24);
  for (TObj* part : all) part->RunFlags = 0xFF;
  TSimMainF sim;
  sim.ResetPartTree(&board);
  // Only the flags a run keeps are left.
  for (TObj* part : all) EXPECT_EQ(part->RunFlags, 0x43) << part->Name;
}

}  // namespace
