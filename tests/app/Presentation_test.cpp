#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/InputFixture.h"
#include "app/BoardRepaint.h"
#include "app/CommandQueue.h"
#include "app/KeyRouting.h"
#include "app/PointerRouting.h"
#include "app/WindowPicture.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "core/CursorIds.h"

namespace {

// The window shows what the idle pass presents: strokes, erasing and the
// tool buttons reach its picture without a full repaint.
class Presentation : public InputTest {
 protected:
  Presentation() {
    main.ProcessPending();
    view.Updated.clear();
  }

  std::uint32_t Shown(std::int32_t x, std::int32_t y) const {
    return main.Picture().ScreenImage()->Pixels[std::int64_t{y} * main.Picture().ScreenImage()->Width + x] & 0xFFFFFF;
  }
  bool UpdatedAt(std::int32_t x, std::int32_t y) const {
    for (const TRect& r : view.Updated)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  }
};

TEST_F(Presentation, TheFirstPassShowsTheWholeBoard) {
  ASSERT_TRUE(main.Picture().ScreenImage());
  EXPECT_EQ(main.Picture().ScreenImage()->Width, kWidth);
  EXPECT_EQ(main.Picture().ScreenImage()->Height, kHeight);
  EXPECT_EQ(Shown(200, 150), 0xFFFFFFu);
}

TEST_F(Presentation, AStrokeIsShownByTheNextIdlePassAndOnlyAroundIt) {
  MouseDrag(Line(50, 100, 300, 100));
  ASSERT_TRUE(InkedAt(150, 100));
  main.ProcessPending();
  EXPECT_EQ(Shown(150, 100), 0xFF0000u);
  EXPECT_EQ(Shown(150, 200), 0xFFFFFFu);
  EXPECT_TRUE(UpdatedAt(60, 100));
  EXPECT_TRUE(UpdatedAt(290, 100));
  EXPECT_FALSE(UpdatedAt(150, 250)) << "the pass repaints the stroke's area, not the board";
}

// The whole board painted anew goes straight into the window's picture: the
// same picture, every pixel written (the stroke cleared from the page leaves
// it), and the window shows it whole.
TEST_F(Presentation, TheWholeBoardIsPaintedAnewInTheWindowsOwnPicture) {
  MouseDrag(Line(50, 100, 300, 100));
  main.ProcessPending();
  ASSERT_EQ(Shown(150, 100), 0xFF0000u);
  const TImg* picture = main.Picture().ScreenImage();
  std::fill_n(dm.DrawBuffer, std::int64_t{dm.DrawWidth} * dm.DrawHeight, std::uint8_t{0});
  view.Updated.clear();
  main.ShownBoard()->SetChangeFlags(kChangedAll);
  main.ProcessPending();
  ASSERT_EQ(main.Picture().ScreenImage(), picture);
  EXPECT_EQ(Shown(150, 100), 0xFFFFFFu);
  EXPECT_TRUE(UpdatedAt(0, 0));
  EXPECT_TRUE(UpdatedAt(kWidth - 1, kHeight - 1));
}

// Only the whole client area is painted in place, into a picture of the
// client's size (made when there is none).
TEST_F(Presentation, TheWindowOffersItsPictureForTheWholeClientAreaOnly) {
  const TRect client{0, 0, kWidth, kHeight};
  for (const TRect area : {TRect{0, 0, kWidth, kHeight - 1}, TRect{1, 0, kWidth, kHeight},
                           TRect{0, 0, kWidth + 1, kHeight}, TRect{}})
    EXPECT_EQ(main.Picture().BoardPictureFor(area), nullptr) << area.right << "," << area.bottom;
  EXPECT_EQ(main.Picture().BoardPictureFor(client), main.Picture().ScreenImage());
  // A client area of another size gets a picture of its own.
  main.Viewport().ClientW = kWidth - 10;
  const TRect smaller{0, 0, kWidth - 10, kHeight};
  TImg* made = main.Picture().BoardPictureFor(smaller);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, main.Picture().ScreenImage());
  EXPECT_EQ(made->Bounds, smaller);
}

TEST_F(Presentation, ErasedInkLeavesTheWindow) {
  MouseDrag(Line(50, 100, 300, 100));
  main.ProcessPending();
  ASSERT_EQ(Shown(150, 100), 0xFF0000u);
  Choose(ToolButtonCode::Eraser);
  MouseDrag(Line(150, 60, 150, 140));
  main.ProcessPending();
  EXPECT_FALSE(InkedAt(150, 100));
  EXPECT_EQ(Shown(150, 100), 0xFFFFFFu);
  EXPECT_EQ(Shown(250, 100), 0xFF0000u) << "the rest of the line stays";
}

TEST_F(Presentation, APressOnAPenButtonChoosesThatPenAndTheBarIsShown) {
  dm.ButtonCount = 14;
  dm.ShowToolButtons(true, true);
  dm.PlaceToolButtons();
  dm.FacesOutdated = 1;
  Choose(ToolButtonCode::Eraser);
  for (ToolButtonCode code : {ToolButtonCode::Pen0, ToolButtonCode::Pen1, ToolButtonCode::Pen2}) {
    SCOPED_TRACE(CodeNumber(code));
    int slot = -1;
    for (int i = 0; i < dm.ButtonCount; ++i)
      if (dm.SlotCode(i) == code) slot = i;
    ASSERT_GE(slot, 0);
    const TRect r = dm.ButtonRects[static_cast<std::size_t>(slot)];
    ASSERT_FALSE(r.IsEmpty());
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, x, y);
    clock.Advance(80);
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, x, y);
    EXPECT_EQ(dm.CurrentTool, code);
    EXPECT_EQ(Inked(), 0) << "a press on the bar draws nothing";
  }
  main.ProcessPending();
  const TRect r = dm.ButtonRects[0];
  bool faceShown = false;
  for (int y = r.top; y < r.bottom && !faceShown; ++y)
    for (int x = r.left; x < r.right && !faceShown; ++x) faceShown = Shown(x, y) != 0xFFFFFFu;
  EXPECT_TRUE(faceShown) << "the bar's faces are in the window's picture";
}

TEST_F(Presentation, TheWheelZoomsAroundThePointerAtTheNextPass) {
  dm.WheelMode = 0;
  ASSERT_TRUE(main.Keys().FormMouseWheelUp(0, 200, 150));
  main.ProcessPending();
  const int once = dm.ViewRect.Width();
  EXPECT_LT(once, kWidth);
  EXPECT_TRUE(main.Viewport().ZoomActive);
  // A step from a zoomed view waits for the idle pass.
  ASSERT_TRUE(main.Keys().FormMouseWheelUp(0, 200, 150));
  EXPECT_EQ(dm.ViewRect.Width(), once);
  main.ProcessPending();
  EXPECT_LT(dm.ViewRect.Width(), once);
  EXPECT_TRUE(main.Repaint().ViewChanged());
  EXPECT_GT(main.Viewport().BoardScaleX, 1.0) << "parts follow the view";
  // Back out: the whole board again.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(main.Keys().FormMouseWheelDown(0, 200, 150));
    main.ProcessPending();
  }
  EXPECT_EQ(dm.ViewRect, (TRect{0, 0, kWidth, kHeight}));
  EXPECT_FALSE(main.Viewport().ZoomActive);
  EXPECT_DOUBLE_EQ(main.Viewport().BoardScaleX, 1.0);
}

TEST_F(Presentation, TheWindowTakesTheCursorTheEngineChose) {
  Choose(ToolButtonCode::Eraser);
  dm.PointerX = 200;
  dm.PointerY = 150;
  dm.UpdateToolCursor(true, nullptr);
  ASSERT_EQ(dm.WindowCursor, "CURTMERA");
  main.Pointer().FormMouseMove(TPointerSender::Window, 0, 200, 150);
  EXPECT_EQ(view.Cursor, CURTMERA);
}

TEST_F(Presentation, ARepaintAfterASelectionWorksOutTheHoverAgainWhereThePointerWas) {
  main.Pointer().FormMouseMove(TPointerSender::Window, 0, 120, 80);
  ASSERT_EQ(dm.PointerX, 120);
  dm.PointerX = dm.PointerY = -1;
  main.Repaint().RefreshPointerSoon();
  main.Repaint().InvalidateBoardRect({0, 0, 10, 10});
  main.ProcessPending();
  EXPECT_FALSE(main.Repaint().PointerRefreshPending());
  EXPECT_EQ(dm.PointerX, 120);
  EXPECT_EQ(dm.PointerY, 80);
}

// Input presented at once: the window's view calls PresentInput after each
// input event's handler, with the run live as in a started board.
class InputPresentation : public Presentation {
 protected:
  InputPresentation() { sim.RunLive = true; }
  ~InputPresentation() override { sim.RunLive = false; }

  // One move of the window's left-button drag, presented as the view does.
  void Move(int x, int y) {
    clock.Advance(5);
    main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, x, y);
    main.Picture().PresentInput();
  }
  // The ticks of a while of doing nothing.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      clock.Advance(10);
      sim.SimMainLoopTimerTimer();
    }
  }
};

TEST_F(InputPresentation, EachMoveOfAStrokeIsPresentedOnceBeforeAnyTickAndNotAgain) {
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 50, 100);
  main.Picture().PresentInput();
  Ticks(1);
  for (int x = 54; x <= 150; x += 8) {
    SCOPED_TRACE(x);
    view.Updated.clear();
    Move(x, 100);
    ASSERT_EQ(view.Updated.size(), 1u) << "one presentation for the event";
    EXPECT_TRUE(UpdatedAt(x, 100)) << "the ink reaches the pointer";
    EXPECT_EQ(Shown(x, 100), 0xFF0000u);
    EXPECT_FALSE(UpdatedAt(x, 200)) << "only the segment's area";
    Ticks(3);
    EXPECT_EQ(view.Updated.size(), 1u) << "the ticks present nothing twice";
  }
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, 150, 100);
  main.Picture().PresentInput();
}

TEST_F(InputPresentation, APenStrokeThroughTheTabletIsPresentedPerPacket) {
  main.Pointer().EnsureStylusModule();
  ASSERT_NE(StylusDM, nullptr);
  StylusDM->StylusDown(Contact(60, 200, 1, 0.5, 1.0));
  main.Picture().PresentInput();
  for (int x = 68; x <= 140; x += 8) {
    SCOPED_TRACE(x);
    view.Updated.clear();
    clock.Advance(5);
    StylusDM->Packets(Contact(x, 200, 1, 0.5, 1.0));
    main.Picture().PresentInput();
    ASSERT_EQ(view.Updated.size(), 1u);
    EXPECT_TRUE(UpdatedAt(x, 200));
    Ticks(2);
    EXPECT_EQ(view.Updated.size(), 1u);
  }
  StylusDM->StylusUp(Contact(140, 200, 1, 0.5, 1.0));
}

TEST_F(InputPresentation, QueuedCommandsAndAHeldPassKeepTheirTurnAtTheTick) {
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 50, 100);
  main.Picture().PresentInput();
  view.Updated.clear();
  // A queued command runs first, at the tick; the ink follows at the next.
  main.Commands().PostCommand({}, {}, TCommandCode::EndDragOut);
  Move(80, 100);
  EXPECT_TRUE(view.Updated.empty());
  main.ProcessPending();
  EXPECT_TRUE(main.Commands().Queued().empty());
  EXPECT_TRUE(view.Updated.empty()) << "commands and the repaint never share a pass";
  main.ProcessPending();
  EXPECT_TRUE(UpdatedAt(80, 100));
  // While something holds the passes (a modal edit, a save), input shows
  // nothing either; the pass after it does.
  view.Updated.clear();
  ++BusyDepth;
  Move(110, 100);
  EXPECT_TRUE(view.Updated.empty());
  --BusyDepth;
  main.ProcessPending();
  EXPECT_TRUE(UpdatedAt(110, 100));
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, 110, 100);
}

// Whatever holds the tick back holds the input's pass back too; the first
// pass after the hold is released shows the ink.
TEST_F(InputPresentation, WhileTheTickIsHeldBackInputPresentsNothing) {
  struct THold {
    const char* Name;
    std::function<void()> Take, Release;
  };
  const THold holds[] = {
      {"a busy operation", [] { ++BusyDepth; }, [] { --BusyDepth; }},
      {"an export stepping the board", [this] { sim.OfflineStepping = true; },
       [this] { sim.OfflineStepping = false; }},
  };
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 50, 100);
  main.Picture().PresentInput();
  int x = 50;
  for (const THold& hold : holds) {
    SCOPED_TRACE(hold.Name);
    hold.Take();
    view.Updated.clear();
    x += 30;
    Move(x, 100);
    EXPECT_TRUE(view.Updated.empty()) << "nothing shown while held";
    hold.Release();
    main.ProcessPending();
    EXPECT_TRUE(UpdatedAt(x, 100)) << "the pass after the hold shows the ink";
  }
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, x, 100);
}

TEST_F(InputPresentation, ThePeriodicCheckOfAnIdleBoardPresentsNothing) {
  // The first check takes the usable area the window starts with.
  main.MouseCheckTimerTimer();
  Ticks(5);
  view.Updated.clear();
  for (int i = 0; i < 10; ++i) {
    Ticks(20);
    main.MouseCheckTimerTimer();
  }
  Ticks(1);
  EXPECT_TRUE(view.Updated.empty());
}

}  // namespace
