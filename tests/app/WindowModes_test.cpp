/*
 * Drives the main window's modes through main.WindowModes() against the fixture's fake desktop:
 * which screen holds the board, the rectangles full screen, stay-on-top and mode 7 give, the start
 * rectangle, and which moves reach the saved configuration. Every test shares the fixture's view,
 * dm (whose WindowRect and WindowMode hold the configuration) and desktop. The numbers imply a
 * first screen whose work area is 1920 x 1040 and a second screen spanning x 1920 to 3200 and y 0
 * to 1024. Mode changes act at once when called directly, but only in the next pass when posted as
 * a command.
 */
#include "core/Messages.h"
#include "AppFixture.h"
#include "app/CommandQueue.h"
#include "app/PageBackdrop.h"
#include "app/SeeThroughWindow.h"
#include "app/WindowModes.h"
#include "app/PointerRouting.h"

namespace {

// Copies the saved window rectangle field by field into a TRect, so it compares directly with view
// rectangles.
TRect Config(const TTmExeDM& dm) { return {dm.WindowRect.Left, dm.WindowRect.Top, dm.WindowRect.Right, dm.WindowRect.Bottom}; }

using WindowModes = AppTest;

// configured 0 means the screen is picked by overlap; a configured number counts screens from 1,
// so 2 gives index 1. A configured screen that does not exist falls back to overlap.
TEST_F(WindowModes, TheBoardMonitorIsTheConfiguredOneOrTheLargestOverlap) {
  struct TCase {
    const char* name;
    TRect window;
    int configured;
    int expected;
  };
  // Overlaps traced: 1800..2100 covers 120 pixels of the first screen and 180 of the second, so 1
  // wins; 1820..2020 covers 100 of each, and the tie keeps 0.
  const TCase cases[] = {
      {"on the first screen", {100, 100, 900, 700}, 0, 0},
      {"on the second screen", {2000, 100, 2800, 700}, 0, 1},
      {"mostly on the second", {1800, 0, 2100, 100}, 0, 1},
      {"equal overlap keeps the first", {1820, 0, 2020, 100}, 0, 0},
      {"off every screen", {-5000, -5000, -4000, -4000}, 0, 0},
      {"configured second screen", {100, 100, 900, 700}, 2, 1},
      {"configured screen missing", {2000, 100, 2800, 700}, 3, 1},
      {"parked window follows the cursor", {-15000, 0, -14000, 100}, 0, 1},
  };
  // Only the window parked at x -15000 follows this cursor onto screen 1; the one at -5000 still
  // gets 0.
  desktop.cursorPos = {2500, 500};
  for (const TCase& c : cases) {
    view.Rect = c.window;
    dm.OutputMonitor = c.configured;
    EXPECT_EQ(main.WindowModes().GetBoardMonitor(), c.expected) << c.name;
  }
  TRect monitor;
  TRect work;
  // Index 5 is past both screens: the call returns 2 and leaves the rectangle empty.
  EXPECT_EQ(main.WindowModes().GetMonitorRect(5, &monitor, &work), 2);
  EXPECT_TRUE(monitor.IsEmpty());
}

TEST_F(WindowModes, FullScreenIsFramelessOnTheWholeScreenOfTheWindow) {
  Board(800, 600);
  view.Rect = {2000, 100, 2800, 700};
  // The window lies on the second screen, so full screen takes that screen's whole rectangle, 1280
  // x 1024.
  main.WindowModes().SetWindowMode(2);
  EXPECT_TRUE(view.Frameless);
  EXPECT_EQ(view.Rect, (TRect{1920, 0, 3200, 1024}));
  EXPECT_EQ(main.WindowModes().WindowMode(), 2);
  EXPECT_EQ(dm.WindowMode, 2);
  EXPECT_FALSE(view.OnTop);
  EXPECT_FALSE(main.SeeThrough().TransparentBoard());
  // The usable area is the work area, relative to the screen's corner, in
  // the board's pixels: the 4:3 board fills the screen's width, 32 pixels
  // below its top, and a board of the screen's shape takes all of it.
  EXPECT_EQ(main.WindowModes().GetUsableClientRect(), (TRect{0, 0, 1280, 960}));
  // 800 x 640 has the screen's 5:4 shape, so scaled by 1.6 it spans the full width and reaches the
  // bottom at 1024.
  main.BoardRoot()->Height = 640;
  EXPECT_EQ(main.WindowModes().GetUsableClientRect(), (TRect{0, 30, 1280, 1024}));
  // Restored so the switch back below works with the 800 x 600 board.
  main.BoardRoot()->Height = 600;

  // Back to a window: framed, at the rectangle the configuration keeps.
  dm.WindowRect = {2000, 100, 2816, 739};
  // 2816 - 2000 = 816 and 739 - 100 = 639 are the 800 x 600 client plus the frame.
  main.WindowModes().SetWindowMode(0);
  EXPECT_FALSE(view.Frameless);
  EXPECT_EQ(view.Rect, (TRect{2000, 100, 2816, 739}));
  EXPECT_EQ(main.WindowModes().GetUsableClientRect(), (TRect{0, 0, 800, 600}));
  EXPECT_EQ(main.WindowModes().WindowMode(), 0);
}

TEST_F(WindowModes, ADesktopPageInFullScreenIsTransparentAndStaysOnTop) {
  TObj* board = Board(800, 600);
  board->SetPageBackground(1, nullptr);
  // Background 1 on the current page is what makes the board transparent once it goes full screen.
  ASSERT_EQ(board->GetPageBackground(board->CurPage), 1);
  main.WindowModes().SetWindowMode(2);
  EXPECT_TRUE(main.SeeThrough().TransparentBoard());
  EXPECT_TRUE(view.OnTop);
  EXPECT_EQ(main.Backdrop().BackdropKind(), 1);
  // Every framed mode switches the transparent board off.
  main.WindowModes().SetWindowMode(0);
  EXPECT_FALSE(main.SeeThrough().TransparentBoard());
  EXPECT_FALSE(view.OnTop);
}

TEST_F(WindowModes, StayOnTopIsAFramedWindowInFront) {
  Board(800, 600);
  main.WindowModes().SetWindowMode(4);
  EXPECT_FALSE(view.Frameless);
  EXPECT_TRUE(view.OnTop);
  EXPECT_EQ(main.WindowModes().WindowMode(), 4);
  // The window is raised exactly once when stay-on-top is dropped.
  const int raises = view.Raises;
  main.WindowModes().SetWindowMode(0);
  EXPECT_FALSE(view.OnTop);
  EXPECT_EQ(view.Raises, raises + 1);
}

// Mode 7 toggles between the fitted rectangle and the previous one; WindowMode still reads 0
// throughout.
TEST_F(WindowModes, ModeSevenTwiceReturnsToTheFirstRectangle) {
  Board(800, 600);
  const TRect first{100, 100, 900, 700};
  view.Rect = first;
  dm.WindowRect = {100, 100, 900, 700};
  main.WindowModes().SetWindowMode(7);
  // 800 x 600 plus the frame, centred in the first screen's work area.
  const TRect fitted{552, 200, 1368, 839};
  EXPECT_EQ(view.Rect, fitted);
  EXPECT_EQ(main.WindowModes().WindowMode(), 0);
  EXPECT_EQ(dm.WindowMode, 0);
  main.WindowModes().SetWindowMode(7);
  EXPECT_EQ(view.Rect, first);
  // The window's new place is what the configuration keeps.
  EXPECT_EQ(Config(dm), first);
}

TEST_F(WindowModes, TheStartRectangleFitsTheBoardToTheWorkArea) {
  struct TCase {
    int w, h;
    bool editable;
    int clientW, clientH;
  };
  // Traced: 320 x 240 doubles to 640 x 480; 1000 x 240 doubles to 2000 x 480, too wide, so 3/4
  // gives 1500 x 360; 1920 x 1080 times 3/4 is 1440 x 810.
  const TCase cases[] = {
      {320, 240, true, 640, 480},    // enlarged to the smallest editing size
      {1000, 240, true, 1500, 360},  // 2000 x 480, then 3/4
      {1920, 1080, true, 1440, 810},
      {8000, 8000, true, 1000, 1000},  // 1/2, 1/4, then 1/8
      {320, 240, false, 320, 240},
  };
  for (const TCase& c : cases) {
    Board(c.w, c.h);
    main.SetEditorMode(c.editable);
    // With no saved rectangle, the start rectangle is computed instead of reused.
    dm.WindowRect = {};
    const TRect r = main.WindowModes().GetStartWindowRect();
    EXPECT_EQ(r.Width(), c.clientW + TFakeWindowView::kFrameW) << c.w << "x" << c.h;
    EXPECT_EQ(r.Height(), c.clientH + TFakeWindowView::kFrameH) << c.w << "x" << c.h;
    EXPECT_EQ(r.left, (1920 - r.Width()) / 2);
    EXPECT_EQ(r.top, (1040 - r.Height()) / 2);
    // The computed start rectangle is also written back to the configuration.
    EXPECT_EQ(Config(dm), r);
  }
}

TEST_F(WindowModes, ASavedRectangleIsKeptWhileItsTitleBandMeetsTheWorkArea) {
  Board(800, 600);
  // Top 1000 still lies inside the 1040-high work area, so the saved rectangle stands; at 1050 it
  // does not, and the centred fit replaces it.
  dm.WindowRect = {100, 1000, 900, 1600};
  EXPECT_EQ(main.WindowModes().GetStartWindowRect(), (TRect{100, 1000, 900, 1600}));
  dm.WindowRect = {100, 1050, 900, 1600};
  EXPECT_EQ(main.WindowModes().GetStartWindowRect(), (TRect{552, 200, 1368, 839}));
  EXPECT_EQ(Config(dm), (TRect{552, 200, 1368, 839}));
}

// Only a framed, unmaximized window of an editable board updates the saved rectangle; the
// play-only and maximized moves leave 10, 20, 410, 320.
TEST_F(WindowModes, MovingAFramedWindowOfARunningEditableBoardIsRemembered) {
  Board(800, 600);
  view.SetBounds({10, 20, 410, 320});
  EXPECT_EQ(Config(dm), (TRect{10, 20, 410, 320}));
  main.SetPlayOnly(true);
  view.SetBounds({50, 50, 450, 350});
  EXPECT_EQ(Config(dm), (TRect{10, 20, 410, 320}));
  main.SetPlayOnly(false);
  view.IsMaximized = true;
  view.SetBounds({0, 0, 1920, 1040});
  EXPECT_EQ(Config(dm), (TRect{10, 20, 410, 320}));
}

TEST_F(WindowModes, FittingTheWindowToTheBoardTakesTheFirstSizeThatFits) {
  Board(2400, 1200);
  main.WindowModes().FitWindowToBoard();
  // 2400 x 1200 does not fit; 3/4 (1800 x 900) does.
  EXPECT_EQ(view.Rect, (TRect{52, 50, 1868, 989}));
  view.Frameless = true;
  main.WindowModes().FitWindowToBoard();
  // A frameless window takes the whole 1920 x 1040 work area.
  EXPECT_EQ(view.Rect, (TRect{0, 0, 1920, 1040}));
}

}  // namespace

namespace {

TEST_F(WindowModes, AnUnknownModeChangesNothing) {
  Board(800, 600);
  // Only modes 0, 2, 4 and 7 are used elsewhere here; each of these leaves the mode at -1 and the
  // rectangle in place.
  for (int mode : {-1, 1, 3, 5, 8}) {
    main.WindowModes().SetWindowMode(mode);
    EXPECT_EQ(main.WindowModes().WindowMode(), -1) << mode;
    EXPECT_EQ(view.Rect, (TRect{100, 100, 900, 700})) << mode;
  }
}

}  // namespace

namespace {

TEST_F(WindowModes, TheWindowModeCommandChangesTheModeInTheNextPass) {
  Board(800, 600);
  view.Rect = {100, 100, 900, 700};
  main.Commands().PostCommand(nullptr, 2, TCommandCode::SetWindowMode);
  // Posting alone changes nothing until the pending pass runs the command.
  EXPECT_FALSE(view.Frameless);
  main.ProcessPending();
  EXPECT_TRUE(view.Frameless);
  // At 100, 100 the window lies on the first screen, so full screen covers it at 1920 x 1080.
  EXPECT_EQ(view.Rect, (TRect{0, 0, 1920, 1080}));
  main.Commands().PostCommand(nullptr, 0, TCommandCode::SetWindowMode);
  main.ProcessPending();
  EXPECT_FALSE(view.Frameless);
  EXPECT_EQ(main.WindowModes().WindowMode(), 0);
}

}  // namespace

namespace {

TEST_F(WindowModes, AMoveNeedsNothingMoreUnlessAProgressWindowIsUp) {
  EXPECT_TRUE(main.WindowModes().OnWindowMove());
  SetProgressTitle("保存中", false);
  // While a progress title is shown, OnWindowMove returns false; an empty title clears the
  // progress state again.
  EXPECT_FALSE(main.WindowModes().OnWindowMove());
  SetProgressTitle("", false);
  EXPECT_TRUE(main.WindowModes().OnWindowMove());
}

TEST_F(WindowModes, ClicksActivateTheWindowExceptThroughTheTransparentBoard) {
  Board(800, 600);
  EXPECT_TRUE(main.SeeThrough().OnMouseActivate());
  // Command argument 1 gives the page a see-through backdrop, and clicks through it then leave the
  // window inactive.
  main.Commands().PostCommand(nullptr, 1, TCommandCode::SetPageBackdrop);
  main.ProcessPending();
  EXPECT_FALSE(main.SeeThrough().OnMouseActivate());
  main.Commands().PostCommand(nullptr, 0, TCommandCode::SetPageBackdrop);
  main.ProcessPending();
  EXPECT_TRUE(main.SeeThrough().OnMouseActivate());
}

TEST_F(WindowModes, ChoosingAToolClearsTheStylusMark) {
  Board(800, 600);
  main.Pointer().SetStylusMark(1);
  // Picking any tool resets the stylus mark from 1 to 0.
  dm.SelectTool(ToolButtonCode::Pen1);
  EXPECT_EQ(main.Pointer().StylusMark(), 0);
}

}  // namespace
