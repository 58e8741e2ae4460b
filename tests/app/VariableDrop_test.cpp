// A variable dragged out of the part information window's list and let go
// over the board, as the window's drop hands it on: where the board takes
// it, the field it builds there, and where it refuses.

#include <gtest/gtest.h>

#include <string>

#include "app/InputFixture.h"
#include "app/ProgramHosts.h"
#include "parts/table/TableObjData.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "ui/editors/HintEditF.h"
#include "ui/editors/VariableDrop.h"

namespace {

class VariableDrop : public InputTest {
 protected:
  VariableDrop() {
    board = main.ShownBoard();
    ball = Part("Ball", 0, 0);
    wall = Part("Wall", 120, -90);
    sim.RunStarted = false;
    sim.StartRun(board);
    ball->Source = "v = 5;";
    prog.CompilePart(ball, true);
    window.Visible = true;
    window.SetTargetPart(ball);
    main.ProcessPending();
  }
  ~VariableDrop() override {
    window.Visible = false;
    window.DragRecord = TVariableDragRecord{};
    sim.StopRun(true, true);
  }
  // A one-cell table of 80 x 40 around (x, y) of the board (y upwards).
  TObj* Part(const std::string& name, double x, double y) {
    TObj* part = new TObj(board, name, kKindTable, 0);
    part->GetTypeData<TTableObjData>()->SetTableSize(1, 1, true);
    part->SetSize(80, 40, nullptr);
    part->SetX(x);
    part->SetY(y);
    return part;
  }
  // The drag of the list's line that starts with the text.
  void Drag(const std::string& start) {
    int line = -1;
    for (std::size_t i = 0; i < window.MessageLines.size(); ++i)
      if (window.MessageLines[i].first.rfind(start, 0) == 0) line = static_cast<int>(i);
    ASSERT_GE(line, 0) << start;
    ASSERT_TRUE(window.BeginVariableDrag(line));
  }

  TProgramHosts hosts;
  TPrintF print;
  TExecDM exec;
  TProgF prog;
  THintEditF& window = HintEditF();
  TObj* board = nullptr;
  TObj* ball = nullptr;
  TObj* wall = nullptr;
};

TEST_F(VariableDrop, OnTheBoardBesideThePartItBecomesASiblingField) {
  Drag(" =v");
  // Client (150, 100) is board point (-50, -50) with y downwards.
  ASSERT_EQ(VariableDropTarget(150, 100), board);
  TObj* field = DropVariable(150, 100);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Parent, board);
  EXPECT_EQ(field->Kind, kKindTable);
  EXPECT_EQ(field->Source, "@d = @Ball@v;\r\n@Ball@v = @d;\r\n");
  EXPECT_DOUBLE_EQ(field->X, -50);
  EXPECT_DOUBLE_EQ(field->Y, 50);
  // The record is spent: a second drop builds nothing.
  EXPECT_EQ(DropVariable(150, 100), nullptr);
}

TEST_F(VariableDrop, OnThePartItselfItBecomesAChildReadingItsParent) {
  Drag(" =v");
  ASSERT_EQ(VariableDropTarget(200, 150), ball);
  TObj* field = DropVariable(200, 150);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Parent, ball);
  EXPECT_EQ(field->Source, "@d = @@v;\r\n@@v = @d;\r\n");
}

TEST_F(VariableDrop, AnotherPartRefusesItAndNothingIsBuilt) {
  Drag(" =v");
  const std::size_t parts = board->Children.size();
  // Client (320, 240) lies on Wall.
  EXPECT_EQ(VariableDropTarget(320, 240), nullptr);
  EXPECT_EQ(DropVariable(320, 240), nullptr);
  EXPECT_EQ(board->Children.size(), parts);
  EXPECT_TRUE(window.DragRecord.ReferenceText.empty());
}

TEST_F(VariableDrop, AnAttributeGoesAsItsReference) {
  ball->Source = "@x = 0;";
  prog.CompilePart(ball, true);
  window.RefreshPartInfo();
  Drag(" =@x");
  TObj* field = DropVariable(150, 100);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Source, "@d = @Ball@x;\r\n@Ball@x = @d;\r\n");
}

}  // namespace
