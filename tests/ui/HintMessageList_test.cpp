// The message and variable list of the part information window: its header
// with and without compile messages, the part's variables with their
// markers, and going to a line.

#include "ui/editors/HintMessageList.h"

#include <gtest/gtest.h>

#include <string>

#include "model/Obj.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"
#include "ui/editors/HintEditF.h"

namespace {

class HintMessageList : public testing::Test {
 protected:
  HintMessageList() {
    sim.RunStarted = true;
    sim.RunRoot = &root;
    ball = new TObj(&root, "Ball", kKindControl, 0);
    wall = new TObj(&root, "Wall", kKindControl, 0);
    window.Visible = true;
  }
  ~HintMessageList() override { sim.RunStarted = false; }

  bool HasLine(const std::string& start) const {
    for (const auto& [text, tag] : window.MessageLines)
      if (text.rfind(start, 0) == 0) return true;
    return false;
  }

  TProgF compiler;
  TSimMainF sim;
  TObj root{nullptr, "board", kKindControl, 0};
  TObj* ball;
  TObj* wall;
  THintEditF window;
};

TEST_F(HintMessageList, VariablesFollowTheHeaderWithTheirMarkers) {
  ball->Source = "x = 5;";
  compiler.CompilePart(ball, true);
  window.SetTargetPart(ball);
  ASSERT_GE(window.MessageLines.size(), 2u);
  EXPECT_EQ(window.MessageLines[0].first, kNoErrorsLine);
  EXPECT_EQ(window.MessageLines[0].second, 0u);
  EXPECT_TRUE(HasLine(" =x")) << window.MessageLines[1].first;
  EXPECT_EQ(window.MessageLines[1].first.rfind(" =x", 0), 0u) << window.MessageLines[1].first;
  EXPECT_TRUE(window.MessageLines[1].second & kLineNotWatched);
  EXPECT_TRUE(window.MessageLines[1].second & kLineAssigned);
  // Going to the variable's line selects its name in the memo.
  window.GoToSelectedLine(1);
  EXPECT_EQ(window.EquSelection.Start, 0);
  EXPECT_EQ(window.EquSelection.Length, 1);
}

TEST_F(HintMessageList, CompileMessagesCountUnderTheirHeaderAndLeadToTheirPlace) {
  ball->Source = "a = 1;\r\ny = (1 + ;";
  compiler.CompilePart(ball, true);
  ASSERT_FALSE(root.CompileErrors.empty());
  window.SetTargetPart(ball);
  const std::string header = window.MessageLines[0].first;
  EXPECT_EQ(header.rfind("--エラーが " + std::to_string(root.CompileErrors.size()) + " あります ", 0), 0u) << header;
  EXPECT_NE(header.find("-- (Ctrl+Enterで構築と実行)"), std::string::npos);
  EXPECT_EQ(window.MessageLines[1].first, root.CompileErrors[0].Line);
  window.GoToSelectedLine(1);
  // The error lies on the second line: its caret position is past the first.
  EXPECT_GE(window.EquSelection.Start, 7);
  EXPECT_GT(window.EquSelection.Length, 0);
}

TEST_F(HintMessageList, AMessageOfAnotherPartOpensThatPart) {
  wall->Source = "z = (;";
  compiler.CompilePart(wall, true);
  ASSERT_FALSE(root.CompileErrors.empty());
  window.SetTargetPart(ball);
  window.GoToSelectedLine(1);
  EXPECT_EQ(window.TargetPart.Get(), wall);
  EXPECT_EQ(sim.SelectedPart, wall);
  EXPECT_GT(window.EquSelection.Length, 0);
}

}  // namespace
