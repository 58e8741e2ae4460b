/*
 * Tests how the engine picks the window cursor from the current tool, the pointer's place, the pen
 * kind, the zoom and what lies under the pointer, and how that place shows or hides the tool bar
 * and the cursor itself. Each case sets fields on the fixture's dm and main objects and then calls
 * UpdateToolCursor or CheckToolButtonsIdle. It then reads WindowCursor, CurrentHint or
 * ToolButtonsVisible. A fake clock drives the timed cases, so advancing it stands for the user
 * waiting.
 */
#include <string>

#include "board/EngineFixture.h"
#include "support/FakeClock.h"

namespace {

using Tool = ToolButtonCode;

class ToolCursor : public EngineTest {
 protected:
  // Passing true forces a choice; the last pen test shows that without it, a tool choosing no
  // cursor leaves WindowCursor as it was.
  std::string CursorFor(Tool tool, std::int32_t x, std::int32_t y) {
    dm.CurrentTool = tool;
    dm.PointerX = x;
    dm.PointerY = y;
    dm.UpdateToolCursor(true, nullptr);
    return dm.WindowCursor;
  }
};

TEST_F(ToolCursor, ByToolAndPlace) {
  TFakeClock clock;
  Attached(800, 600);
  EXPECT_EQ(CursorFor(Tool::Magnifier, 400, 300), "CURZOOM");
  EXPECT_EQ(CursorFor(Tool::Scissors, 400, 300), "CURCUT");
  EXPECT_EQ(CursorFor(Tool::Eraser, 400, 300), "CURTMERA");
  EXPECT_EQ(CursorFor(Tool::Arrow, 400, 300), "");
  // The tests set index 1 of the pen arrays before choosing Pen0; kinds 6 and 7 give different
  // cursors.
  dm.PenKind[1] = 6;
  EXPECT_EQ(CursorFor(Tool::Pen0, 400, 300), "CURPN");
  dm.PenKind[1] = 7;
  EXPECT_EQ(CursorFor(Tool::Pen0, 400, 300), "CURPT");
  // Over a button: the button cursor and its hint, whatever the tool.
  const TRect slot = dm.ButtonRects[1];
  // The point (left + 5, top + 8) lies inside slot 1's rectangle, so the button cursor wins over
  // the scissors.
  EXPECT_EQ(CursorFor(Tool::Scissors, slot.left + 5, slot.top + 8), "CURPTON");
  // rfind with position 0 only matches at the start, so this checks that the hint begins with the
  // caption line.
  EXPECT_EQ(dm.CurrentHint.rfind("虫眼鏡ﾎﾞﾀﾝ (F4ｷｰ)\n", 0), 0u);

  // Zoomed, the eraser off drawing and parts moves the view.
  dm.ViewRect = {0, 0, 400, 300};
  // A view of 400 x 300 on an 800 x 600 board means zoomed in; with neither a drawing nor a part
  // under the pointer, the eraser moves the view.
  dm.DrawingHover = 0;
  EXPECT_EQ(CursorFor(Tool::Eraser, 400, 300), "crSizeAll");
  dm.DrawingHover = 1;
  EXPECT_EQ(CursorFor(Tool::Eraser, 400, 300), "CURTMERA");
  // Even off the board at x = -50, hovering a drawing keeps the eraser cursor.
  EXPECT_EQ(CursorFor(Tool::Eraser, -50, 300), "CURTMERA");
  dm.PartHover = 1;
  EXPECT_EQ(CursorFor(Tool::Eraser, 400, 300), "");
}

TEST_F(ToolCursor, APenShowsItsPointOnlyWhileWriting) {
  TFakeClock clock;
  Attached(800, 600);
  dm.PenKind[1] = 1;
  dm.HideCursorWhileOperating = 1;
  // Releasing the pointer at the current fake time makes the timed cases below count from zero.
  dm.PointerReleaseTime = clock.Now();
  dm.LastStrokeX = 400;
  dm.LastStrokeY = 300;
  main.ButtonsDown = 1;
  EXPECT_EQ(CursorFor(Tool::Pen0, 400, 300), "CURPOINT");
  main.ButtonsDown = 0;
  // Just after a stroke near its end the point stays; far away the marker.
  EXPECT_EQ(CursorFor(Tool::Pen0, 410, 300), "CURPOINT");
  // The last stroke ended at (400, 300): 10 pixels away keeps the point, 49 pixels away gives the
  // marker.
  EXPECT_EQ(CursorFor(Tool::Pen0, 449, 300), "CURMARKER");
  // Long after it the marker: the plain one while it shows already, else
  // the other marker.
  clock.Advance(2001);
  EXPECT_EQ(CursorFor(Tool::Pen0, 410, 300), "CURMARKER");
  dm.WindowCursor = "CURPOINT";
  EXPECT_EQ(CursorFor(Tool::Pen0, 410, 300), "CURMARKER1");

  dm.HideCursorWhileOperating = 0;
  dm.WindowCursor = "CURMARKER";
  dm.PointerReleaseTime = clock.Now();
  // With hiding off, a release just now gives the other marker, and after 1001 ms the plain one.
  EXPECT_EQ(CursorFor(Tool::Pen0, 410, 300), "CURMARKER1");
  clock.Advance(1001);
  EXPECT_EQ(CursorFor(Tool::Pen0, 410, 300), "CURMARKER");
  // Without force, a tool that chooses no cursor leaves it.
  dm.CurrentTool = Tool::Arrow;
  dm.PointerX = 400;
  EXPECT_FALSE(dm.UpdateToolCursor(false, nullptr));
  EXPECT_EQ(dm.WindowCursor, "CURMARKER");
}

TEST_F(ToolCursor, ThePointerNearAHiddenBarShowsIt) {
  TFakeClock clock;
  Attached(800, 600);
  // With display setting 3 the bar is hidden; only a pointer near the bottom edge (y = 595, not y
  // = 100) brings it back.
  dm.ToolDisplay = 3;
  dm.ShowToolButtons(false, false);
  dm.PointerX = 400;
  dm.PointerY = 100;
  dm.UpdateToolCursor(false, nullptr);
  EXPECT_FALSE(dm.ToolButtonsVisible);
  dm.PointerY = 595;
  dm.UpdateToolCursor(false, nullptr);
  EXPECT_TRUE(dm.ToolButtonsVisible);
  // Setting 1 keeps the bar hidden after the explicit hide, even with the pointer still near the
  // edge.
  dm.ToolDisplay = 1;
  dm.ShowToolButtons(false, false);
  dm.UpdateToolCursor(false, nullptr);
  EXPECT_FALSE(dm.ToolButtonsVisible);
}

}  // namespace

namespace {

TEST_F(ToolCursor, APointerRestingOnTheBoardHidesTheCursor) {
  TFakeClock clock;
  Attached(800, 600);
  dm.AutoHideCursor = 1;
  // The hover starts the rest time; 1000 ms later the cursor still shows, and at 1001 ms it hides
  // only with no button down and AutoHideCursor on.
  dm.PointerHover(400, 300, nullptr, THitZone::None);
  dm.WindowCursor = "CURTMERA";
  clock.Advance(1000);
  dm.CheckToolButtonsIdle();
  EXPECT_EQ(dm.WindowCursor, "CURTMERA");
  clock.Advance(1);
  main.ButtonsDown = 1;
  dm.CheckToolButtonsIdle();
  EXPECT_EQ(dm.WindowCursor, "CURTMERA");
  main.ButtonsDown = 0;
  dm.AutoHideCursor = 0;
  dm.CheckToolButtonsIdle();
  EXPECT_EQ(dm.WindowCursor, "CURTMERA");
  dm.AutoHideCursor = 1;
  dm.CheckToolButtonsIdle();
  EXPECT_EQ(dm.WindowCursor, "CURHIDE");
}

TEST_F(ToolCursor, APlayOnlyBoardHasNoFaces) {
  // Play-only mode builds no button faces, yet painting the whole board still succeeds.
  main.EditorMode = false;
  Attached(800, 600);
  EXPECT_FALSE(dm.ButtonFaces[0]);
  // Painting skips slots without faces.
  EXPECT_TRUE(dm.PaintBoard({0, 0, 800, 600}));
}

}  // namespace
