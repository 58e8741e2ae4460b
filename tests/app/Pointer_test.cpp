/*
 * Each test drives the main form's pointer router through FormMouseDown, FormMouseMove and
 * FormMouseUp in that order, because the router records a press on down and resolves it on later
 * moves or the release. The tests then check what it recorded: buttons held, press, last and
 * release points, axis lock and window dragging. The InputTest helpers MouseDrag, Line, InkedAt
 * and Inked show whether the routed input reached the board as ink.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/InputFixture.h"
#include "app/PointerRouting.h"

namespace {

using Pointer = InputTest;

// A drag along y 100 from x 50 to 300 inks x 100 and 250 on that row but not y 150 below it;
// afterwards no button stays recorded, and the release point is the drag's last x, 300.
TEST_F(Pointer, AMouseDragOnTheEditedBoardDrawsAlongItsPath) {
  MouseDrag(Line(50, 100, 300, 100));
  EXPECT_TRUE(InkedAt(100, 100));
  EXPECT_TRUE(InkedAt(250, 100));
  EXPECT_FALSE(InkedAt(100, 150));
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
  EXPECT_FALSE(main.Pointer().LeftDown());
  EXPECT_TRUE(main.Pointer().Dragged() == false);
  EXPECT_EQ(main.Pointer().ReleasePoint().x, 300);
}

// The added page entry gives the board a page to turn to; the arrow swipe runs right to left, from
// 300 to 80, and CurPage goes from 0 to 1 only inside ProcessPending.
TEST_F(Pointer, AnArrowSwipeTurnsThePageInTheNextIdlePass) {
  TObj* board = main.BoardRoot();
  board->Pages.push_back(TPageEntry{});
  Choose(ToolButtonCode::Arrow);
  MouseDrag(Line(300, 150, 80, 150));
  // The release only queued the turn.
  EXPECT_EQ(board->CurPage, 0);
  main.ProcessPending();
  EXPECT_EQ(board->CurPage, 1);
}

// With the run made inactive first, the same drag that inks in the first test leaves no ink and no
// recorded button.
TEST_F(Pointer, NothingIsRoutedWhileTheRunTakesNoInput) {
  main.SetRunActive(false);
  MouseDrag(Line(50, 100, 300, 100));
  EXPECT_EQ(Inked(), 0);
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
}

// A double-click press records nothing yet; the following move at x 70 takes its place, so the
// press point is 70 rather than the 60 of the press.
TEST_F(Pointer, ADoubleClickPressWaitsForTheNextMove) {
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, kDoubleClick, 60, 60);
  EXPECT_TRUE(main.Pointer().PendingDoubleClick());
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
  main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, 70, 60);
  EXPECT_FALSE(main.Pointer().PendingDoubleClick());
  EXPECT_EQ(main.Pointer().ButtonsDown(), 1);
  EXPECT_EQ(main.Pointer().PressPoint().x, 70);
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, 70, 60);
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
}

// A shift press sets lock state 1 and holds back the press; the first move picks the axis. 40,10
// gives horizontal (2), 10,40 vertical (3), and the tie 30,30 vertical. The later move to 170,150
// is pinned to that axis: horizontal keeps y 100, vertical keeps x 100. The release resets the
// lock to 0.
TEST_F(Pointer, AShiftDragKeepsTheAxisOfItsFirst32Pixels) {
  struct Case {
    int dx, dy;
    bool horizontal;
  };
  // Equal travel both ways counts as vertical.
  for (const Case c : {Case{40, 10, true}, Case{10, 40, false}, Case{30, 30, false}}) {
    // SCOPED_TRACE tags any failure with the case's offsets.
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, kShiftKey, 100, 100);
    EXPECT_EQ(main.Pointer().AxisLockState(), 1);
    EXPECT_EQ(main.Pointer().ButtonsDown(), 0) << "the press waits for 32 pixels of travel";
    main.Pointer().FormMouseMove(TPointerSender::Window, kShiftKey | kLeftButtonHeld, 100 + c.dx, 100 + c.dy);
    EXPECT_EQ(main.Pointer().AxisLockState(), c.horizontal ? 2 : 3);
    EXPECT_EQ(main.Pointer().PressPoint().x, 100);
    EXPECT_EQ(main.Pointer().PressPoint().y, 100);
    main.Pointer().FormMouseMove(TPointerSender::Window, kShiftKey | kLeftButtonHeld, 170, 150);
    EXPECT_EQ(main.Pointer().LastPoint().x, c.horizontal ? 170 : 100);
    EXPECT_EQ(main.Pointer().LastPoint().y, c.horizontal ? 100 : 150);
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, kShiftKey, 170, 150);
    EXPECT_EQ(main.Pointer().AxisLockState(), 0);
    EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
  }
}

// Travel of 10,5 never settles an axis, so the press that is finally routed keeps its start x of
// 100 rather than the release's 110.
TEST_F(Pointer, AShiftPressThatNeverTravelsIsDeliveredAtItsStartOnRelease) {
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, kShiftKey, 100, 100);
  main.Pointer().FormMouseMove(TPointerSender::Window, kShiftKey | kLeftButtonHeld, 110, 105);
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, kShiftKey, 110, 105);
  EXPECT_EQ(main.Pointer().PressPoint().x, 100);
  EXPECT_EQ(main.Pointer().AxisLockState(), 0);
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
}

// The right press clears the recorded left press, so both releases that follow find nothing to end
// and the count stays 0.
TEST_F(Pointer, ARightPressWhileTheLeftIsHeldCancelsThePressState) {
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 100, 100);
  ASSERT_EQ(main.Pointer().ButtonsDown(), 1);
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Right, kLeftButtonHeld, 100, 100);
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
  // The releases of buttons no longer recorded are ignored.
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Right, 0, 100, 100);
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, 100, 100);
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
}

// The second left press arrives with the first still recorded; the first stroke's ink at 120,50 is
// gone and the new press at y 200 is the only one recorded.
TEST_F(Pointer, ALeftPressWithAnEarlierOneStillHeldReleasesTheEarlierFirst) {
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 50, 50);
  for (const auto& [x, y] : Line(50, 50, 200, 50)) main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, x, y);
  const int firstStroke = Inked();
  ASSERT_GT(firstStroke, 0);
  // The release of the first press was lost; the earlier stroke is taken back.
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 60, 200);
  EXPECT_EQ(main.Pointer().ButtonsDown(), 1);
  EXPECT_EQ(main.Pointer().PressPoint().y, 200);
  EXPECT_FALSE(InkedAt(120, 50));
}

// The part is selected again on each pass. Held 750 ms the release is a tap and clears the
// selection; held 751 ms the selection stays.
TEST_F(Pointer, ATapCountsUpTo750MsAfterThePress) {
  TObj* part = SelectedUnderArrow(60);
  for (const auto& [held, tap] : {std::pair{750, true}, std::pair{751, false}}) {
    sim.SelectPart(part);
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 350, 250);
    clock.Advance(held);
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, 350, 250);
    // A tap on empty board drops the selection.
    EXPECT_EQ(sim.SelectedPart == nullptr, tap) << held;
  }
}

// Outside the editor, a frameless view's empty board starts a window drag. 4 pixels of travel
// leave left at 100; at 5 pixels the window moves by the full 5, to 105, with its width kept.
TEST_F(Pointer, ABorderlessRunWindowIsDraggedByEmptyBoardFromFivePixels) {
  main.SetEditorMode(false);
  view.Frameless = true;
  view.Rect = {100, 100, 100 + kWidth, 100 + kHeight};
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 200, 150);
  ASSERT_TRUE(main.Pointer().WindowDragging());
  main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, 204, 150);
  EXPECT_EQ(view.Rect.left, 100) << "4 pixels do not move the window";
  main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, 205, 150);
  EXPECT_EQ(view.Rect.left, 105);
  EXPECT_EQ(view.Rect.Width(), kWidth);
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, 200, 150);
  EXPECT_FALSE(main.Pointer().WindowDragging());
}

// Every int32 extreme goes through press, moves and release without ink or a stuck button; the
// ordinary drag afterwards shows the router still draws.
TEST_F(Pointer, FarOffPositionsAreRoutedWithoutEffect) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, kMax, kMin);
  main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, kMin, kMax);
  main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, kMax, kMax);
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, kMin, kMin);
  main.Pointer().FormMouseMove(TPointerSender::Window, 0, kMax, kMin);
  EXPECT_EQ(Inked(), 0);
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
  MouseDrag(Line(50, 100, 300, 100));
  EXPECT_TRUE(InkedAt(100, 100)) << "input still works afterwards";
}

}  // namespace
