// A click on a message-window line opens the part information window at the
// part and statement line the line names.

#include <gtest/gtest.h>

#include "model/Obj.h"
#include "script/run/SimMain.h"
#include "ui/editors/HintEditF.h"

namespace {

TEST(MessageLineFollow, ATraceLineSelectsItsPartAtItsStatementLine) {
  TSimMainF sim;
  TObj root(nullptr, "board", kKindControl, 0);
  sim.RunStarted = true;
  sim.RunRoot = &root;
  TObj* ball = new TObj(&root, "Ball", kKindControl, 0);
  ball->Source = "a = 1;\r\nb = 2;\r\nc = 3;";
  new TObj(&root, "Other", kKindControl, 0);
  THintEditF& window = HintEditF();
  window.Visible = false;

  EXPECT_TRUE(FollowMessageLine(&root, true, "|-|-" + ball->GetPath() + "(3) x = y * 2; << 変数 y による実行"));
  EXPECT_EQ(window.TargetPart.Get(), ball);
  EXPECT_TRUE(window.Visible);
  // The memo selects the third line.
  EXPECT_EQ(window.EquSelection.Start, 14);
  EXPECT_EQ(window.EquSelection.Length, 6);
  EXPECT_EQ(sim.SelectedPart, ball);

  // A message of a part leads to the part at line 0.
  window.EquSelection = {};
  EXPECT_TRUE(FollowMessageLine(&root, true, ball->GetPath() + " >> ゼロ除算エラー"));
  EXPECT_EQ(window.EquSelection.Length, 0);

  // A play-only board, or a path naming no part: nothing changes.
  window.Visible = false;
  EXPECT_FALSE(FollowMessageLine(&root, false, root.Children[1]->GetPath() + "(5) y = 1;"));
  EXPECT_FALSE(FollowMessageLine(&root, true, "board/None(5) y = 1;"));
  EXPECT_FALSE(window.Visible);
  EXPECT_EQ(window.TargetPart.Get(), ball);
  EXPECT_EQ(sim.SelectedPart, ball);
  window.Visible = false;
  sim.RunStarted = false;
  window.SetTargetPart(nullptr);
}

}  // namespace
