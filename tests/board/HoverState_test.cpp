#include <memory>

#include "board/EngineFixture.h"

namespace {

class HoverState : public EngineTest {
 protected:
  TObj* Part() {
    parts.push_back(std::make_unique<TObj>(nullptr, "Part", kKindImage, -1));
    return parts.back().get();
  }
  std::vector<std::unique_ptr<TObj>> parts;
};

TEST_F(HoverState, APenNearInkHoversOnTheDrawingEvenOverAPart) {
  Attached(800, 600);
  dm.CurrentTool = ToolButtonCode::Pen0;
  TObj* part = Part();
  // Slot 1 is 50 wide plus its hit margin: ink 40 pixels away is found.
  Draw(440, 300, 0xC3);
  dm.PointerHover(400, 300, part, THitZone::Body);
  EXPECT_EQ(dm.DrawingHover, 1);
  EXPECT_EQ(dm.PartHover, 0);
  // Ink farther than a button's width is not.
  dm.PointerHover(370, 300, part, THitZone::Body);
  EXPECT_EQ(dm.DrawingHover, 0);
  EXPECT_EQ(dm.PartHover, 0);
  // A part that takes pointer operations keeps the pen's hover.
  part->MouseModes = 1;
  ASSERT_NE(part->GetActiveMouseMode(), 0);
  dm.PointerHover(400, 300, part, THitZone::Body);
  EXPECT_EQ(dm.PartHover, 1);
  EXPECT_EQ(dm.DrawingHover, 0);
}

TEST_F(HoverState, TheEraserOverAnInputCellKeepsThePart) {
  Attached(800, 600);
  dm.CurrentTool = ToolButtonCode::Eraser;
  Draw(400, 300, 0xC3);
  dm.PointerHover(400, 300, Part(), THitZone::TableCell);
  EXPECT_EQ(dm.PartHover, 1);
  EXPECT_EQ(dm.DrawingHover, 0);
}

TEST_F(HoverState, OverTheBarBothFlagsAreClear) {
  Attached(800, 600);
  const TRect slot = dm.ButtonRects[5];
  for (ToolButtonCode tool :
       {ToolButtonCode::Arrow, ToolButtonCode::Eraser, ToolButtonCode::Pen0, ToolButtonCode::Magnifier}) {
    dm.CurrentTool = tool;
    dm.PointerHover(slot.left + 10, slot.top + 10, Part(), THitZone::Body);
    EXPECT_EQ(dm.PartHover, 0) << CodeNumber(tool);
    EXPECT_EQ(dm.DrawingHover, 0) << CodeNumber(tool);
  }
}

TEST_F(HoverState, TheArrowWhileZoomedSeesInk) {
  Attached(800, 600);
  dm.CurrentTool = ToolButtonCode::Arrow;
  TObj* part = Part();
  dm.PointerHover(100, 100, part, THitZone::Body);
  EXPECT_EQ(dm.PartHover, 1);
  dm.ViewRect = {0, 0, 400, 300};
  Draw(50, 50, 0xC3);
  dm.PointerHover(100, 100, part, THitZone::Body);
  EXPECT_EQ(dm.PartHover, 0);
  EXPECT_EQ(dm.DrawingHover, 0);
  // A position far outside the window finds nothing and reads nothing.
  dm.PointerHover(-100000, 2000000, part, THitZone::Body);
  EXPECT_EQ(dm.PartHover, 1);
}

TEST_F(HoverState, APageTurnBeforeTheFirstPageShowsABlankNeighbourAndAFrame) {
  TObj* board = Attached(100, 80, 2);
  dm.GridStyles[14] = {0, 0xFF0000, 0x00FF00, 255};
  dm.FrontImage->Fill(0xFFFFFFFF);
  dm.BeginPageTurnDrag(10, 10, 2);
  EXPECT_EQ(dm.PointerMode, TPointerMode::PageTurn);
  EXPECT_EQ(dm.PageTurnShown().Direction, 2);
  ASSERT_TRUE(dm.PageTurnImage);
  EXPECT_EQ(dm.PageTurnImage->Width, 100);
  const std::uint32_t blank = dm.PageTurnImage->Pixels[0];
  EXPECT_EQ(blank >> 24, 0xFFu);
  for (int i = 0; i < 100 * 80; ++i) ASSERT_EQ(dm.PageTurnImage->Pixels[i], blank);
  // The outer band in colour 1, the inner one in colour 2, blended half
  // and half with the opaque white page; the middle kept.
  EXPECT_EQ(dm.FrontImage->Pixels[0], 0xFFFF7F7Fu);
  EXPECT_EQ(dm.FrontImage->Pixels[5 * 100 + 50], 0xFF7FFF7Fu);
  EXPECT_EQ(dm.FrontImage->Pixels[40 * 100 + 92], 0xFF7FFF7Fu);
  EXPECT_EQ(dm.FrontImage->Pixels[40 * 100 + 91], 0xFFFFFFFFu);
  EXPECT_EQ(dm.FrontImage->Pixels[40 * 100 + 50], 0xFFFFFFFFu);

  // While dragging, the slide shows the front image moved and the
  // neighbour coming in.
  dm.PageTurnShown().PosAtPress = 0;
  dm.PageTurnShown().DragPos = -0.5;
  std::unique_ptr<TImg> t = dm.PaintBoard({0, 0, 100, 80});
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Pixels[40 * 100 + 10], blank);
  EXPECT_EQ(t->Pixels[40 * 100 + 60], dm.FrontImage->Pixels[40 * 100 + 10]);
  (void)board;
}

TEST_F(HoverState, NoFrameOnASmallFrontImage) {
  Attached(24, 80, 2);
  dm.GridStyles[14] = {0, 0xFF0000, 0x00FF00, 255};
  dm.FrontImage->Fill(0xFFFFFFFF);
  dm.BeginPageTurnDrag(10, 10, 1);
  EXPECT_EQ(dm.PageTurnShown().Direction, 1);
  EXPECT_EQ(dm.FrontImage->Pixels[0], 0xFFFFFFFFu);
}

}  // namespace
