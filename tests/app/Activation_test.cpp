/*
 * Checks how the main form fits the board to the window's client area: the scale and origin from
 * client size and zoom, what a resize passes to the engine, a board kept undistorted in a window
 * of another shape, a full-screen window restored after its screen went away, and the timer check
 * of the usable area. Each test makes a board through the AppTest fixture and drives the main form
 * through the fake window view.
 */
#include "AppFixture.h"
#include "support/FakeClock.h"
#include "app/PointerRouting.h"
#include "app/WindowModes.h"
#include "app/BoardRepaint.h"

#include <algorithm>

namespace {

using Activation = AppTest;

TEST_F(Activation, TheBoardScaleAndOriginFollowTheClientAreaAndTheZoom) {
  struct TCase {
    const char* name;
    int cw, ch;
    bool zoom;
    double zx, zy;
    TRect view;
    double scaleX, scaleY;
    int originX, originY;
  };
  // Unzoomed, the origin is minus half the client size; "zoomed right" follows the formula above:
  // floor((400 + 800 - 800) * 1.5 * 0.5 - 400 + 0.5) = -100 and floor((300 + 600 - 600) * 1.5 *
  // 0.5 - 300 + 0.5) = -75.
  const TCase cases[] = {
      {"board size", 800, 600, false, 1, 1, {}, 1.0, 1.0, -400, -300},
      {"odd client", 401, 301, false, 1, 1, {}, 401.0 / 800, 301.0 / 600, -200, -150},
      // floor((100 + 500 - 800) * 2 * 0.5 - 400 + 0.5) and
      // floor((50 + 350 - 600) * 3 * 0.5 - 300 + 0.5).
      {"zoomed", 800, 600, true, 2, 3, {100, 50, 500, 350}, 2.0, 3.0, -600, -600},
      {"zoomed right", 800, 600, true, 1.5, 1.5, {400, 300, 800, 600}, 1.5, 1.5, -100, -75},
  };
  // One 800 x 600 board serves every case; each case sets all the viewport inputs before
  // UpdateBoardScale.
  Board(800, 600);
  for (const TCase& c : cases) {
    main.Viewport().ClientW = c.cw;
    main.Viewport().ClientH = c.ch;
    main.Viewport().ZoomActive = c.zoom;
    main.Viewport().ZoomFactorX = c.zx;
    main.Viewport().ZoomFactorY = c.zy;
    dm.ViewRect = c.view;
    main.UpdateBoardScale();
    EXPECT_DOUBLE_EQ(main.Viewport().BoardScaleX, c.scaleX) << c.name;
    EXPECT_DOUBLE_EQ(main.Viewport().BoardScaleY, c.scaleY) << c.name;
    EXPECT_EQ(main.Viewport().BoardOriginX, c.originX) << c.name;
    EXPECT_EQ(main.Viewport().BoardOriginY, c.originY) << c.name;
  }
}

TEST_F(Activation, AResizeAdaptsTheEngineAndTheSizeBoxes) {
  TObj* board = Board(800, 600);
  // The fake window's frame takes 16 across and 39 down, so a 416 x 339 rect leaves a 400 x 300
  // client, half the board each way.
  view.Rect = {0, 0, 416, 339};
  board->ChangeFlags = 0;
  main.FormResize();
  EXPECT_EQ(main.Viewport().ClientW, 400);
  EXPECT_EQ(main.Viewport().ClientH, 300);
  EXPECT_DOUBLE_EQ(main.Viewport().BoardScaleX, 0.5);
  EXPECT_TRUE(main.Repaint().PointerRefreshPending());
  // A resize sets the low two change flags and leaves work pending.
  EXPECT_EQ(board->ChangeFlags & 0x03, 0x03);
  EXPECT_TRUE(main.WorkPending());
  ASSERT_NE(dm.FrontImage, nullptr);
  EXPECT_EQ(dm.BoardWidth, 400);
  EXPECT_EQ(dm.BoardHeight, 300);

  // A client 99 wide has no size boxes; from 100 on it has them.
  view.Rect = {0, 0, 16 + 99, 339};
  main.FormResize();
  EXPECT_FALSE(view.SizeBoxes);
  view.Rect = {0, 0, 16 + 100, 339};
  main.FormResize();
  EXPECT_TRUE(view.SizeBoxes);

  // An empty client area never becomes the stored size.
  view.Rect = {0, 0, 416, 39};
  main.FormResize();
  EXPECT_EQ(main.Viewport().ClientW, 400);
  EXPECT_EQ(main.Viewport().ClientH, 1);
  view.Rect = {0, 0, 16, 339};
  main.FormResize();
  EXPECT_EQ(main.Viewport().ClientW, 400);
}

TEST_F(Activation, AWindowOfAnotherShapeShowsTheBoardUndistortedWithTheBackdropAround) {
  Board(1280, 720);
  TFakeClock clock;
  // A client area of 800 x 900: the board takes 800 x 450 in its middle.
  view.Rect = {0, 0, 800 + TFakeWindowView::kFrameW, 900 + TFakeWindowView::kFrameH};
  main.FormResize();
  EXPECT_EQ(main.Viewport().ClientW, 800);
  EXPECT_EQ(main.Viewport().ClientH, 450);
  EXPECT_EQ(view.BoardArea, (TRect{0, 225, 800, 675}));
  EXPECT_EQ(view.BackdropColour, 0xFFFFFFFFu);
  EXPECT_DOUBLE_EQ(main.Viewport().BoardScaleX, main.Viewport().BoardScaleY);
  EXPECT_EQ(main.WindowModes().GetUsableClientRect(), (TRect{0, 0, 800, 450}));
  EXPECT_EQ(dm.BoardWidth, 800);
  EXPECT_EQ(dm.BoardHeight, 450);

  // Strokes of the same length across and down are as long in the stored
  // drawing.
  const auto line = [&](int x0, int y0, int x1, int y1) {
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, x0, y0);
    for (int step = 1; step <= 25; ++step) {
      clock.Advance(5);
      main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, x0 + (x1 - x0) * step / 25, y0 + (y1 - y0) * step / 25);
    }
    clock.Advance(100);
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, x1, y1);
  };
  dm.SelectTool(ToolButtonCode::Pen0);
  line(100, 50, 200, 50);
  line(400, 100, 400, 200);
  // Pixels of 64 or more count as ink; each line's extent is gathered separately.
  int left = dm.DrawWidth, right = -1, top = dm.DrawHeight, bottom = -1;
  int vLeft = dm.DrawWidth, vTop = dm.DrawHeight, vBottom = -1;
  for (int y = 0; y < dm.DrawHeight; ++y)
    for (int x = 0; x < dm.DrawWidth; ++x) {
      if (dm.DrawBuffer[static_cast<std::int64_t>(y) * dm.DrawWidth + x] < 64) continue;
      // The first line lies left of client x 300, the second right of it.
      if (x < dm.DrawWidth * 300 / 800) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      } else {
        vLeft = std::min(vLeft, x), vTop = std::min(vTop, y), vBottom = std::max(vBottom, y);
      }
    }
  ASSERT_GE(right, 0);
  ASSERT_GE(vBottom, 0);
  // Both strokes are 100 client pixels long, so lengths within 4 pixels show the scale is the same
  // across and down.
  EXPECT_NEAR(right - left, vBottom - vTop, 4);
  // A window of the board's shape (give or take a pixel) has no margin.
  view.Rect = {0, 0, 641 + TFakeWindowView::kFrameW, 360 + TFakeWindowView::kFrameH};
  main.FormResize();
  EXPECT_EQ(view.BoardArea, (TRect{0, 0, 641, 360}));
}

TEST_F(Activation, RestoringAFullScreenWindowCoversItsMonitorAgain) {
  Board(800, 600);
  view.Rect = {2000, 100, 2800, 700};
  // Full-screen mode is entered with the window on the second screen, which starts at x 2000.
  main.WindowModes().SetWindowMode(2);
  // The second screen went away while the window was minimized.
  view.Screens.pop_back();
  // With that screen gone, restoring puts the window over the remaining monitor 0.
  main.WindowModes().AppRestore();
  EXPECT_EQ(view.Rect, (TRect{0, 0, 1920, 1080}));
  EXPECT_EQ(main.WindowModes().BoardMonitor(), 0);
}

TEST_F(Activation, ThePeriodicCheckFollowsTheUsableArea) {
  Board(800, 600);
  view.Rect = {0, 0, 416, 339};
  main.MouseCheckTimerTimer();
  EXPECT_EQ(main.WindowModes().UsableRect(), (TRect{0, 0, 400, 300}));
  EXPECT_EQ(main.Viewport().ClientW, 400);
  // While the run is inactive the timer check ignores the larger window; on reactivation it picks
  // it up.
  main.SetRunActive(false);
  view.Rect = {0, 0, 816, 639};
  main.MouseCheckTimerTimer();
  EXPECT_EQ(main.Viewport().ClientW, 400);
  main.SetRunActive(true);
  main.MouseCheckTimerTimer();
  EXPECT_EQ(main.Viewport().ClientW, 800);
  // Each check lets go of its hold: the next one follows the window again.
  view.Rect = {0, 0, 416, 339};
  main.MouseCheckTimerTimer();
  EXPECT_EQ(main.Viewport().ClientW, 400);
}

}  // namespace
