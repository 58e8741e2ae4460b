#include <cmath>

#include "board/EngineFixture.h"

namespace {

class Zoom : public EngineTest {
 protected:
  void SetUp() override {
    board = Attached(1000, 600, 4);
    dm.WheelMode = 0;
  }
  double Factor() const { return 1000.0 / dm.ViewRect.Width(); }
  // One menu step, with the pending view applied as the next idle pass does.
  void StepIn() {
    dm.ZoomStep(true, 500, 300, true);
    dm.ApplyPendingView();
  }
  TObj* board = nullptr;
};

TEST_F(Zoom, FirstStepInIsAppliedAtOnce) {
  dm.ZoomStep(true, 500, 300, true);
  EXPECT_FALSE(dm.ViewMovePending);
  EXPECT_EQ(dm.ViewRect.Width(), 666);
  EXPECT_EQ(dm.ViewRect.Height(), 400);
  // The board point under the pointer stays there.
  EXPECT_EQ(dm.ViewRect.left, 167);
  EXPECT_EQ(dm.ViewRect.top, 100);
  ASSERT_FALSE(hub.Views.empty());
  EXPECT_EQ(hub.Views.back().Rect.left, 167);
  EXPECT_EQ(dm.ZoomCaptured, 1);
  // The magnifier shows the zoom.
  EXPECT_EQ(dm.ToolBar().ZoomFaceState, 1);
}

TEST_F(Zoom, FurtherStepsWaitForTheIdlePassAndAStepMeanwhileIsIgnored) {
  dm.ZoomStep(true, 500, 300, true);
  const TRect first = dm.ViewRect;
  dm.ZoomStep(true, 500, 300, false);
  EXPECT_TRUE(dm.ViewMovePending);
  EXPECT_EQ(dm.ViewRect, first);
  const TRect pending = dm.PendingViewRect;
  dm.ZoomStep(true, 500, 300, false);
  EXPECT_EQ(dm.PendingViewRect, pending);
  dm.ApplyPendingView();
  EXPECT_FALSE(dm.ViewMovePending);
  EXPECT_EQ(dm.ViewRect, pending);
  EXPECT_NEAR(Factor(), 2.25, 0.02);
}

TEST_F(Zoom, EightStepsReachTheLargestFactorAndANinthDoesNothing) {
  for (int i = 0; i < 8; ++i) StepIn();
  EXPECT_NEAR(Factor(), 25.63, 0.8);
  const TRect view = dm.ViewRect;
  dm.ZoomStep(true, 500, 300, true);
  EXPECT_FALSE(dm.ViewMovePending);
  EXPECT_EQ(dm.ViewRect, view);
}

TEST_F(Zoom, OutFromOneAndAHalfShowsTheWholeBoard) {
  dm.ZoomStep(true, 900, 100, true);
  ASSERT_NE(dm.ViewRect, dm.FrontImage->Bounds);
  dm.ZoomStep(false, 10, 10, true);
  EXPECT_FALSE(dm.ViewMovePending);
  EXPECT_EQ(dm.ViewRect, dm.FrontImage->Bounds);
  // Out from the whole board does nothing.
  hub.Views.clear();
  dm.ZoomStep(false, 10, 10, true);
  EXPECT_TRUE(hub.Views.empty());
  EXPECT_EQ(dm.ViewRect, dm.FrontImage->Bounds);
}

TEST_F(Zoom, AStepNearTheEdgeIsClampedToTheBoard) {
  dm.ZoomStep(true, 999, 599, true);
  EXPECT_EQ(dm.ViewRect.right, 1000);
  EXPECT_EQ(dm.ViewRect.bottom, 600);
}

TEST_F(Zoom, WheelAndSettings) {
  // The wheel does nothing with wheel mode 1; the menu still zooms.
  dm.WheelMode = 1;
  dm.ZoomStep(true, 500, 300, false);
  EXPECT_EQ(dm.ViewRect, dm.FrontImage->Bounds);
  dm.ZoomStep(true, 500, 300, true);
  EXPECT_NE(dm.ViewRect, dm.FrontImage->Bounds);
  dm.ZoomToWholeBoard();
  EXPECT_EQ(dm.ViewRect, dm.FrontImage->Bounds);

  // Wheel mode 2 turns pages: down forward, up back.
  dm.WheelMode = 2;
  dm.ZoomStep(false, 500, 300, false);
  EXPECT_EQ(board->CurPage, 1);
  dm.ZoomStep(true, 500, 300, false);
  EXPECT_EQ(board->CurPage, 0);
  dm.ZoomStep(true, 500, 300, false);
  EXPECT_EQ(board->CurPage, 0);
  EXPECT_EQ(dm.ViewRect, dm.FrontImage->Bounds);

  // With the paging keys off neither the wheel nor the menu acts.
  dm.NoSpaceKeyPaging = 1;
  dm.ZoomStep(false, 500, 300, false);
  dm.ZoomStep(true, 500, 300, true);
  EXPECT_EQ(board->CurPage, 0);
  EXPECT_EQ(dm.ViewRect, dm.FrontImage->Bounds);
}

TEST_F(Zoom, ZoomToFactorKeepsTheBoardPointUnderTheFingers) {
  EXPECT_EQ(dm.ZoomToFactor(-1, 0, 0, 0, 0), 1);
  // The board's centre (0, 0 in board units) under the client centre.
  EXPECT_EQ(dm.ZoomToFactor(2, 500, 300, 0, 0), 1);
  EXPECT_EQ(dm.ViewRect, (TRect{250, 150, 750, 450}));
  EXPECT_DOUBLE_EQ(dm.ZoomToFactor(-1, 0, 0, 0, 0), 2);
  // Back to 1: the whole board at once.
  dm.ZoomToFactor(1, 500, 300, 0, 0);
  EXPECT_EQ(dm.ViewRect, dm.FrontImage->Bounds);
  // A factor that is no number changes nothing.
  EXPECT_EQ(dm.ZoomToFactor(NAN, 500, 300, 0, 0), 1);
  EXPECT_EQ(dm.ZoomToFactor(0, 500, 300, 0, 0), 1);
  EXPECT_EQ(dm.ViewRect, dm.FrontImage->Bounds);
}

TEST_F(Zoom, ViewFractions) {
  TRect left{0, 0, 500, 600};
  dm.StoreViewFraction(&left);
  EXPECT_EQ(dm.ViewFraction, (std::array<std::int32_t, 4>{0, 0, 0x8000, 0x10000}));
  dm.StoreViewFraction(nullptr);
  EXPECT_EQ(dm.ViewFraction, (std::array<std::int32_t, 4>{0, 0, 0x10000, 0x10000}));
}

TEST_F(Zoom, TheZoomStateAsksForOneCaptureAZoom) {
  StepIn();
  StepIn();
  EXPECT_EQ(dm.ZoomCaptured, 1);
  dm.ZoomToWholeBoard();
  dm.UpdateZoomState();
  EXPECT_EQ(dm.ZoomCaptured, 0);
}

}  // namespace
