#include <algorithm>
#include <cstdint>
#include <vector>

#include "board/EngineFixture.h"
#include "support/FakeClock.h"

namespace {

using Tool = ToolButtonCode;

class ToolButtons : public EngineTest {
 protected:
  void Layout(const std::vector<ToolButtonCode>& codes) {
    dm.ButtonCodes.fill(0);
    std::transform(codes.begin(), codes.end(), dm.ButtonCodes.begin(),
                   [](Tool c) { return CodeNumber(c); });
    dm.ButtonCount = static_cast<int>(codes.size());
    dm.RenderToolButtons();
    dm.PlaceToolButtons();
  }
};

TEST_F(ToolButtons, AttachShowsTheDefaultBarWithTheCurrentToolPressed) {
  Attached(800, 600);
  EXPECT_TRUE(dm.ToolBar().ToolButtonsVisible);
  EXPECT_EQ(dm.ButtonCount, 14);
  const int slot = dm.FindButtonSlot(dm.CurrentTool);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(dm.ToolBar().ButtonDown[slot], 1);
  EXPECT_EQ(dm.ToolButtonAt((dm.ToolBar().ButtonRects[slot].left + dm.ToolBar().ButtonRects[slot].right) / 2,
                            (dm.ToolBar().ButtonRects[slot].top + dm.ToolBar().ButtonRects[slot].bottom) / 2),
            dm.CurrentTool);
  EXPECT_EQ(dm.ToolButtonAt(400, 100), Tool::None);
}

TEST_F(ToolButtons, ADuplicatedCodeLivesOnlyInItsFirstSlot) {
  Attached(800, 600);
  dm.CurrentTool = Tool::Eraser;
  Layout({Tool::Pen1, Tool::Eraser, Tool::Pen1, Tool::PageDown});
  EXPECT_EQ(dm.FindButtonSlot(Tool::Pen1), 0);
  EXPECT_EQ(dm.SlotFaceIndex(Tool::Pen1, true), 1);
  EXPECT_EQ(dm.SlotFaceIndex(Tool::Help, false), -1);

  dm.SetButtonDown(Tool::Pen1, 1);
  EXPECT_EQ(dm.ToolBar().ButtonDown[0], 1);
  EXPECT_EQ(dm.ToolBar().ButtonDown[2], 0);
  EXPECT_EQ(dm.IsButtonDown(Tool::Pen1), 1);
  dm.SetButtonDown(Tool::Pen1, -1);
  EXPECT_EQ(dm.IsButtonDown(Tool::Pen1), 0);

  // Repainting the code repaints the first slot only.
  dm.DirtyRectValid = 0;
  dm.InvalidateToolButton(Tool::Pen1);
  EXPECT_EQ(dm.DirtyPieces.Bounds(), IntersectRects(dm.ToolBar().ButtonRects[0], dm.FrontImage->Bounds));

  // The second slot's face stays empty: the pen shows once.
  const TImg& second = *dm.ToolBar().ButtonFaces[4];
  EXPECT_TRUE(std::all_of(second.Pixels, second.Pixels + 2500, [](std::uint32_t p) { return p == 0x02000000; }));
  const TImg& first = *dm.ToolBar().ButtonFaces[0];
  EXPECT_FALSE(std::all_of(first.Pixels, first.Pixels + 2500, [](std::uint32_t p) { return p == 0x02000000; }));

  // The hint of the code is the first slot's.
  dm.ToolBar().ButtonCaptions[0] = "first";
  dm.ToolBar().ButtonCaptions[2] = "second";
  dm.ButtonCodes[0] = dm.ButtonCodes[2] = 40;
  dm.GetButtonHint(Tool::CutDrawData, nullptr, 0, 0);
  EXPECT_EQ(dm.ToolBar().CurrentHint, "first");
}

TEST_F(ToolButtons, OperationsOnAMissingCodeDoNothing) {
  Attached(800, 600);
  Layout({Tool::Eraser, Tool::Pen0});
  dm.DirtyRectValid = 0;
  dm.SetButtonDown(Tool::PageDown, 1);
  dm.InvalidateToolButton(Tool::PageDown);
  EXPECT_EQ(dm.IsButtonDown(Tool::PageDown), 0);
  EXPECT_EQ(dm.DirtyRectValid, 0);
}

// The bar hides once the pointer has stayed away from it longer than the
// delay of the setting, and comes back when the pointer returns.
TEST_F(ToolButtons, AutomaticHidingAfterTheSettingsDelay) {
  struct TCase {
    std::int32_t Setting;
    int Delay;
  };
  for (const TCase& c : {TCase{2, 1000}, TCase{3, 3000}, TCase{4, 5000}, TCase{5, 7000}, TCase{3 | 0x100, 1000}}) {
    SCOPED_TRACE(c.Setting);
    TFakeClock clock;
    Attached(800, 600);
    dm.ToolDisplay = c.Setting;
    ASSERT_TRUE(dm.ToolBar().ToolButtonsVisible);
    // Bottom bar (position 11): near means at or below its top.
    dm.Pointer().PointerX = 400;
    dm.Pointer().PointerY = 590;
    dm.CheckToolButtonsIdle();
    dm.Pointer().PointerY = 100;
    clock.Advance(c.Delay);
    dm.CheckToolButtonsIdle();
    EXPECT_TRUE(dm.ToolBar().ToolButtonsVisible);
    clock.Advance(1);
    dm.CheckToolButtonsIdle();
    EXPECT_FALSE(dm.ToolBar().ToolButtonsVisible);
    // Hidden by the delay, the bar keeps its place so that the pointer can
    // bring it back.
    dm.Pointer().PointerY = 590;
    dm.CheckToolButtonsIdle();
    EXPECT_TRUE(dm.ToolBar().ToolButtonsVisible);
  }
}

TEST_F(ToolButtons, NoAutomaticHidingWhenOffOrWhilePressed) {
  TFakeClock clock;
  Attached(800, 600);
  dm.Pointer().PointerX = 400;
  dm.Pointer().PointerY = 100;
  for (std::int32_t setting : {0, 1}) {
    dm.ToolDisplay = setting;
    clock.Advance(60000);
    dm.CheckToolButtonsIdle();
    EXPECT_TRUE(dm.ToolBar().ToolButtonsVisible);
  }
  dm.ToolDisplay = 2;
  main.ButtonsDown = 1;
  clock.Advance(60000);
  dm.CheckToolButtonsIdle();
  EXPECT_TRUE(dm.ToolBar().ToolButtonsVisible);
  main.ButtonsDown = 0;
  // The press renewed the active time.
  clock.Advance(999);
  dm.CheckToolButtonsIdle();
  EXPECT_TRUE(dm.ToolBar().ToolButtonsVisible);
  // The clock passing midnight does not count as a long absence.
  clock.Set(86399900);
  dm.Pointer().PointerY = 590;
  dm.CheckToolButtonsIdle();
  dm.Pointer().PointerY = 100;
  clock.Advance(200);
  dm.CheckToolButtonsIdle();
  EXPECT_TRUE(dm.ToolBar().ToolButtonsVisible);
}

TEST_F(ToolButtons, HidingWithForgetMovesEveryButtonOffTheBoard) {
  Attached(800, 600);
  const TRect slot = dm.ToolBar().ButtonRects[3];
  dm.ToolDisplay = 0x102;
  dm.ShowToolButtons(false, true);
  EXPECT_EQ(dm.ToolDisplay, 2);
  EXPECT_EQ(dm.ToolButtonAt(slot.left + 5, slot.top + 5), Tool::None);
  EXPECT_EQ(dm.ToolBar().ButtonRects[3].Width(), slot.Width());
  EXPECT_LE(dm.ToolBar().ButtonRects[3].right, -99000);
  dm.ShowToolButtons(true, true);
  EXPECT_EQ(dm.ToolBar().ButtonRects[3], slot);
}

TEST_F(ToolButtons, LayoutSizesAndPlacesTheBar) {
  // Position 0 (right column), 14 buttons on a 600-pixel-high board: 50 x 15
  // exceeds 600, so 600 div 15 = 40.
  Attached(800, 600);
  dm.ToolBarPosition = 0;
  dm.PlaceToolButtons();
  EXPECT_EQ(dm.ToolBar().ButtonRects[0].right - dm.ToolBar().ButtonRects[0].left, 40 + 2 * 4);
  EXPECT_EQ(dm.ToolBar().SlotTransforms[0].Scale, 40 * 0.02);
  EXPECT_EQ(dm.ToolBar().SlotTransforms[0].X, 760);

  // Bottom centre: 50-pixel buttons from x = 50 to x = 750 on the bottom
  // edge, hit rectangles grown by 5.
  dm.ToolBarPosition = 11;
  dm.PlaceToolButtons();
  EXPECT_EQ(dm.ToolBar().ButtonRects[0], (TRect{45, 545, 100, 605}));
  EXPECT_EQ(dm.ToolBar().ButtonRects[1], (TRect{100, 545, 150, 605}));
  EXPECT_EQ(dm.ToolBar().ButtonRects[13], (TRect{700, 545, 755, 605}));
  EXPECT_EQ(dm.ToolBar().SlotTransforms[13].X, 700);
  EXPECT_EQ(dm.ToolBar().SlotTransforms[13].Y, 550);
  EXPECT_EQ(dm.ToolBar().ButtonRectsAlt[0].left, -100000);

  // Both sides: the second rectangles sit on the right edge.
  dm.ToolBarPosition = 4;
  dm.PlaceToolButtons();
  EXPECT_EQ(dm.ToolBar().ButtonRects[2].left, -4);
  EXPECT_EQ(dm.ToolBar().ButtonRectsAlt[2].right, 804);
  EXPECT_EQ(dm.ToolBar().ButtonRects[2].top, dm.ToolBar().ButtonRectsAlt[2].top);

  // A hidden bar resets the transforms: the quick buttons show at 50 pixels.
  dm.ToolBarPosition = 11;
  dm.ShowToolButtons(false, false);
  EXPECT_EQ(dm.ToolBar().SlotTransforms[0].Scale, 1);
}

TEST_F(ToolButtons, DockingMovesOrDoublesTheBar) {
  Attached(800, 600);
  dm.ToolBarPosition = 0;
  dm.PlaceToolButtons();
  // Dropped on the bar's own side, the bar doubles onto both sides; dropped
  // on the other side of a doubled bar, only that side stays.
  EXPECT_EQ(dm.DockToolButtons(790, 300), 4);
  EXPECT_EQ(dm.ToolBarPosition, 4);
  EXPECT_EQ(dm.DockToolButtons(10, 300), 0);
  EXPECT_EQ(dm.DockToolButtons(160, 10), 12);
  EXPECT_EQ(dm.DockToolButtons(160, 590), 9);
  EXPECT_EQ(dm.DockToolButtons(160, 590), 4);
  dm.ButtonCount = 0;
  EXPECT_EQ(dm.DockToolButtons(10, 10), 4);
}

TEST_F(ToolButtons, ButtonSizeInBoardUnits) {
  TObj* board = Attached(800, 600);
  board->Height = 1200;
  // Slot 1 is 50 high on a 600-pixel board twice as tall in units.
  EXPECT_EQ(dm.ButtonSizeInBoardUnits(), (50 + 10) * 2);
}

TEST_F(ToolButtons, HintsFollowTheButtonAndTheTool) {
  Attached(800, 600);
  dm.GetButtonHint(Tool::Pen2, nullptr, 0, 0);
  EXPECT_EQ(dm.ToolBar().CurrentHint.rfind("ﾍﾟﾝ・ﾊﾞｹﾂﾎﾞﾀﾝ (F11ｷｰ)\n", 0), 0u);
  dm.ArrowDragPaging = 0;
  dm.EraserClearMode = 2;
  dm.GetButtonHint(Tool::Eraser, nullptr, 0, 0);
  EXPECT_EQ(dm.ToolBar().CurrentHint,
            "消しゴムﾎﾞﾀﾝ (F8ｷｰ)\nジグザクや上下ﾄﾞﾗｯｸﾞで書いたものを消します。部品の移動や操作が出来ます。"
            "ﾎﾞﾀﾝのｸﾘｯｸで全てｸﾘｱです。\n\n消しゴムの動作はﾀﾞｲｱﾛｸﾞの設定で変更出来ます。");
  dm.CurrentTool = Tool::Magnifier;
  dm.GetButtonHint(Tool::NotOnBar, nullptr, 0, 0);
  EXPECT_EQ(dm.ToolBar().CurrentHint, "虫眼鏡のﾄﾞﾗｯｸﾞは拡大する範囲を選択します。拡大から戻るにはもう一度虫眼鏡ﾎﾞﾀﾝをｸﾘｯｸします。");
}

}  // namespace

namespace {

// Pointer positions far outside the window change nothing and overflow
// nothing.
TEST_F(ToolButtons, PositionsFarOffTheWindow) {
  Attached(800, 600);
  const std::int32_t far[] = {INT32_MIN, -1000000, 1000000, INT32_MAX};
  const int position = dm.ToolBarPosition;
  for (std::int32_t x : far)
    for (std::int32_t y : far) {
      EXPECT_EQ(dm.ToolButtonAt(x, y), Tool::None);
      dm.DockToolButtons(x, y);
      dm.ToolBarPosition = position;
      dm.PointerHover(x, y, nullptr, THitZone::None);
      dm.Pointer().PointerX = x;
      dm.Pointer().PointerY = y;
      dm.UpdateToolCursor(true, nullptr);
      dm.CheckToolButtonsIdle();
      dm.ZoomStep(true, x, y, true);
      dm.ApplyPendingView();
      EXPECT_TRUE(dm.ViewRect.left >= 0 && dm.ViewRect.right <= 800) << x << "," << y;
      dm.ZoomToWholeBoard();
      TRect stroke{x, y, x, y};
      dm.InvalidateStrokeRect(stroke);
      dm.ViewRect = {100, 100, 300, 250};
      dm.InvalidateViewRect({x, y, INT32_MAX, INT32_MAX}, true);
      dm.ViewRect = dm.FrontImage->Bounds;
    }
}

}  // namespace
