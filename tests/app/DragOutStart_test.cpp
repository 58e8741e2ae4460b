// A part of a running board dragged to the window's edge, or carried up to
// the selected part, leaves it by the desktop's drag, queued as command 56;
// a drag out that comes back over the selected part and moves on inside the
// board turns back into the board's own drag of the selection.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/InputFixture.h"
#include "app/CommandQueue.h"
#include "app/PartExchange.h"
#include "app/PointerRouting.h"
#include "app/PartDragView.h"
#include "script/PointerState.h"
#include "script/RunPointer.h"
#include "script/RunSelection.h"

namespace {

using DragOutStart = InputTest;

TEST_F(DragOutStart, APartCarriedToTheEdgeLeavesUnlessTheBoardForbidsIt) {
  for (const bool forbidden : {false, true}) {
    main.SetEditorMode(false);
    main.Exchange().SetDragOutDisabled(forbidden);
    main.Commands().Clear();
    main.Exchange().SetDragSource(false);
    auto* part = new TObj(main.BoardRoot(), forbidden ? "Dog" : "Cat", kKindImage, -1);
    part->Width = 40;
    part->Height = 30;
    part->MouseFlags = 4;
    main.ProcessPending();
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 200, 150);
    ASSERT_EQ(RunPointer().ActivePointer()->DragTarget.Get(), part) << forbidden;
    main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, 300, 150);
    EXPECT_TRUE(main.Commands().Queued().empty()) << "inside the window nothing leaves";
    main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, kWidth - 1, 150);
    if (forbidden) {
      EXPECT_TRUE(main.Commands().Queued().empty());
      EXPECT_FALSE(main.Exchange().DragSource());
      main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, kWidth - 1, 150);
      continue;
    }
    ASSERT_EQ(main.Commands().Queued().size(), 1u);
    EXPECT_EQ(main.Commands().Queued().front().Code, TCommandCode::DragPartOut);
    EXPECT_EQ(main.Commands().Queued().front().Argument.Part.Get(), part);
    EXPECT_TRUE(main.Exchange().DragSource());
    // The run engine let go of the part, and the drag holds the pointer.
    EXPECT_EQ(RunPointer().ActivePointer()->DragTarget.Get(), nullptr);
    EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
    main.Exchange().SetDragSource(false);
  }
}

// A part of the board, box w x h around board point (x, y) (origin at the
// board's centre, y up), as the pointer takes it: draggable.
TObj* Part(TObj* board, const char* name, int x, int y, int w, int h) {
  auto* part = new TObj(board, name, kKindImage, -1);
  part->Width = w;
  part->Height = h;
  part->SetX(x);
  part->SetY(y);
  part->MouseFlags = 4;
  return part;
}

TEST_F(DragOutStart, APartCarriedWithin24PixelsOfTheSelectedPartLeavesTheBoardsOwnDrag) {
  main.SetEditorMode(false);
  // Client (100, 150) and (300, 150): the selected part's box begins at 270.
  TObj* carried = Part(main.BoardRoot(), "Cat", -100, 0, 40, 30);
  TObj* selected = Part(main.BoardRoot(), "Basket", 100, 0, 60, 40);
  SelectPart(selected);
  main.ProcessPending();
  main.Commands().Clear();
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 100, 150);
  ASSERT_EQ(RunPointer().ActivePointer()->DragTarget.Get(), carried);
  for (const int x : {140, 200, 240}) {
    main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, x, 150);
    EXPECT_TRUE(main.Commands().Queued().empty()) << "still 30 pixels or more away at " << x;
  }
  main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, 250, 150);
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  EXPECT_EQ(main.Commands().Queued().front().Code, TCommandCode::DragPartOut);
  EXPECT_EQ(main.Commands().Queued().front().Argument.Part.Get(), carried);
  EXPECT_TRUE(main.Exchange().DragSource());
  main.Exchange().SetDragSource(false);
}

TEST_F(DragOutStart, APartCarriedOverAnotherWindowOfTheProgramLeavesTheBoardsOwnDrag) {
  main.SetEditorMode(false);
  // The page list lies over the board from client x 200 to 260.
  view.OwnWindows = {{200, 50, 260, 250}};
  TObj* carried = Part(main.BoardRoot(), "Cat", -100, 0, 40, 30);
  main.ProcessPending();
  main.Commands().Clear();
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 100, 150);
  main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, 190, 150);
  EXPECT_TRUE(main.Commands().Queued().empty());
  main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, 210, 150);
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  EXPECT_EQ(main.Commands().Queued().front().Code, TCommandCode::DragPartOut);
  EXPECT_EQ(main.Commands().Queued().front().Argument.Part.Get(), carried);
  main.Exchange().SetDragSource(false);
}

// Plays the desktop's drag: the pointer's path, fed to the window where it
// lies over the window as the window's drag events feed it; the drag ends as
// soon as the board takes it back.
class TReturningDrag final : public TPartDragView {
 public:
  explicit TReturningDrag(TMainForRunF& main) : Main(main) {}
  TPartDragEnd RunPartDrag(std::shared_ptr<TPartDragOffer>) override {
    for (const auto& [x, y] : Path) {
      if (x >= 0 && y >= 0 && x < Main.Viewport().ClientW && y < Main.Viewport().ClientH)
        Main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, x, y);
      Seen.push_back({Main.Exchange().DragSource(), Main.Exchange().DragReentered()});
      if (!Main.Exchange().DragSource()) return TPartDragEnd::Cancelled;
    }
    return TPartDragEnd::Elsewhere;
  }
  void KeepPointer() override { ++Kept; }
  TMainForRunF& Main;
  std::vector<std::pair<int, int>> Path;
  // After each point: the drag out still runs, the pointer came back.
  std::vector<std::pair<bool, bool>> Seen;
  int Kept = 0;
};

TEST_F(DragOutStart, ADragOutBackOverTheSelectedPartAndOnInsideTheBoardDragsTheSelectionAgain) {
  Choose(ToolButtonCode::Arrow);
  TObj* carried = Part(main.BoardRoot(), "Cat", -100, 0, 40, 30);
  TObj* selected = Part(main.BoardRoot(), "Basket", 100, 0, 60, 40);
  SelectPart(selected);
  main.ProcessPending();
  TReturningDrag drag(main);
  main.Exchange().SetPartDrag(&drag);
  main.Exchange().SetDragSource(true);
  // Out of the window, back over the selected part, on to an empty place of
  // the board (the selection reaches 24 pixels beyond its box, to 246).
  drag.Path = {{420, 150}, {300, 150}, {250, 150}, {220, 150}, {200, 150}};
  ASSERT_TRUE(main.Exchange().DragPartOut(carried));
  const std::vector<std::pair<bool, bool>> expected = {{true, false}, {true, true}, {true, true}, {false, true}};
  EXPECT_EQ(drag.Seen, expected);
  EXPECT_FALSE(main.Exchange().DragSource());
  EXPECT_EQ(main.Exchange().DragOutPart(), nullptr);
  EXPECT_TRUE(main.Commands().Queued().empty());
  // The board holds the pointer and goes on as an arrow drag of the
  // selection: away from it, a copy of the selection is carried where the
  // pointer goes, and the selection stays.
  EXPECT_EQ(drag.Kept, 1);
  EXPECT_EQ(main.Pointer().ButtonsDown(), 1);
  EXPECT_EQ(dm.PointerMode, TPointerMode::CarriedCopy);
  main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, 240, 170);
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, 240, 170);
  main.ProcessPending();
  EXPECT_EQ(selected->X, 100);
  EXPECT_EQ(selected->Y, 0);
  ASSERT_EQ(main.BoardRoot()->Children.size(), 3u);
  const TObj* copy = nullptr;
  for (const TObj* child : main.BoardRoot()->Children)
    if (child != carried && child != selected) copy = child;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Width, selected->Width);
  EXPECT_EQ(copy->X, 40);
  EXPECT_EQ(copy->Y, -20);
  EXPECT_FALSE(main.Exchange().DragReentered());
  main.Exchange().SetPartDrag(nullptr);
}

TEST_F(DragOutStart, ADragOutThatNeverCameBackOverTheSelectionStaysTheDesktops) {
  Choose(ToolButtonCode::Arrow);
  TObj* carried = Part(main.BoardRoot(), "Cat", -100, 0, 40, 30);
  SelectPart(Part(main.BoardRoot(), "Basket", 100, 0, 60, 40));
  main.ProcessPending();
  TReturningDrag drag(main);
  main.Exchange().SetPartDrag(&drag);
  main.Exchange().SetDragSource(true);
  drag.Path = {{420, 150}, {200, 150}, {100, 100}};
  ASSERT_TRUE(main.Exchange().DragPartOut(carried));
  EXPECT_EQ(drag.Seen.size(), 3u);
  EXPECT_EQ(drag.Kept, 0);
  EXPECT_FALSE(main.Exchange().DragReentered());
  main.Exchange().SetPartDrag(nullptr);
}

}  // namespace
