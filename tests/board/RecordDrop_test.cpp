#include "board/EngineFixture.h"
#include "model/Connector.h"

namespace {

using Tool = ToolButtonCode;

// An 800 x 600 board shown in an 800 x 600 window at scale 1, its centre in
// the middle, with the record button at x = 0 .. 50, y = 0 .. 50.
class RecordDropTest : public EngineTest {
 protected:
  TObj* Board() {
    TObj* board = ShownCentred(800, 600);
    dm.ButtonCount = 2;
    dm.ButtonCodes[0] = CodeNumber(Tool::Record);
    dm.ToolBar().ButtonRects[0] = {0, 0, 50, 50};
    dm.ButtonCodes[1] = CodeNumber(Tool::Arrow);
    dm.ToolBar().ButtonRects[1] = {50, 0, 100, 50};
    dm.ToolBar().ToolButtonsVisible = true;
    dm.CurrentTool = Tool::Arrow;
    return board;
  }
  // Presses the record button and lets it go at (x, y) after passing there.
  void DragRecordButton(double x, double y) {
    dm.PointerDown(25, 25, 1, nullptr);
    dm.PointerMove(x, y, 1, nullptr);
    dm.PointerUp(x, y, 0, nullptr);
  }
  std::vector<TObj*> RecordParts(TObj* board) const {
    std::vector<TObj*> found;
    for (TObj* child : board->Children)
      if (child->Kind == kKindRecord) found.push_back(child);
    return found;
  }
};

TEST_F(RecordDropTest, TheRecordButtonDroppedOnTheBoardMakesARecordPartInsideItUpsideDown) {
  struct Case {
    const char* what;
    double x, y;
    double partX, partY;
  };
  // A 64 x 64 part: a release at the window's edge is taken 24 pixels in,
  // then the whole box is kept on the board.
  const Case cases[] = {
      {"the middle", 400, 300, 0, 0},
      {"off the bottom-right corner", 900, 700, 400 - 32, -(300 - 32)},
      {"the bottom-left edge", 0, 599, -(400 - 32), -(300 - 32)},
      {"right of the middle", 700, 300, 300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObj* board = Board();
    DragRecordButton(c.x, c.y);
    const std::vector<TObj*> made = RecordParts(board);
    ASSERT_EQ(made.size(), 1u);
    TObj* rec = made.front();
    EXPECT_DOUBLE_EQ(rec->X, c.partX);
    EXPECT_DOUBLE_EQ(rec->Y, c.partY);
    EXPECT_DOUBLE_EQ(rec->GetLocalScaleY(), -1.0);
    EXPECT_EQ(rec->Source, "Out;\r\n");
    EXPECT_EQ(rec->AutoZeroPage, 1);
    EXPECT_NE(rec->RunFlags & kRunShown, 0);
    EXPECT_EQ(rec->Memo.rfind("記録部品は部品操作や描画を記録します。", 0), 0u);
    ASSERT_EQ(rec->Connectors.size(), 2u);
    EXPECT_EQ(rec->Connectors[0]->Kind, kConnectorFixedInput);
    EXPECT_DOUBLE_EQ(rec->Connectors[0]->X, -rec->Width / 2);
    EXPECT_EQ(rec->Connectors[1]->Kind, kConnectorJoinFixed);
    EXPECT_DOUBLE_EQ(rec->Connectors[1]->X, rec->Width / 2);
    EXPECT_EQ(rec->Connectors[1]->BoundVariableName(), "Out");
    EXPECT_EQ(dm.Press().PointerMode, TPointerMode::None);
  }
}

TEST_F(RecordDropTest, AClickOnTheRecordButtonMakesNoPart) {
  TObj* board = Board();
  dm.PointerDown(25, 25, 1, nullptr);
  dm.PointerUp(30, 30, 0, nullptr);
  EXPECT_TRUE(RecordParts(board).empty());
}

TEST_F(RecordDropTest, AZoomedViewPlacesThePartUnderThePointer) {
  TObj* board = Board();
  // Two window pixels per board unit, the client's corner at board pixel
  // (-200, -100).
  main.Viewport.BoardScaleX = main.Viewport.BoardScaleY = 2;
  main.Viewport.BoardOriginX = -200;
  main.Viewport.BoardOriginY = -100;
  DragRecordButton(600, 300);
  const std::vector<TObj*> made = RecordParts(board);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_DOUBLE_EQ(made.front()->X, 200);
  EXPECT_DOUBLE_EQ(made.front()->Y, -100);
}

}  // namespace
