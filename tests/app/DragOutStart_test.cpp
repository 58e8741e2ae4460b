// A part of a running board dragged to the window's edge leaves it by the
// desktop's drag, queued as command 56.

#include <gtest/gtest.h>

#include "app/InputFixture.h"
#include "app/CommandQueue.h"
#include "app/PartExchange.h"
#include "app/PointerRouting.h"
#include "script/PointerState.h"
#include "script/RunPointer.h"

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

}  // namespace
