// The queue's codes whose actions exist, each posted as its posters post it
// and run by the idle pass.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "app/AppFixture.h"
#include "app/BoardSaving.h"
#include "app/CommandQueue.h"
#include "app/PointerRouting.h"
#include "app/SeeThroughWindow.h"
#include "app/WindowModes.h"
#include "core/Messages.h"
#include "support/FakeClock.h"
#include "storage/PFile.h"

namespace {

// Each test gets a board laid out at 784 by 561, and Run sends every command through the same
// queue its real posters use before the idle pass runs it.
class CommandCodes : public AppTest {
 protected:
  CommandCodes() {
    board = LaidOutBoard(784, 561);
  }
  // Posting and then calling ProcessPending in one step leaves nothing queued between tests. Data
  // and argument are moved into the queue item.
  void Run(TCommandValue data, TCommandValue argument, TCommandCode code) {
    main.Commands().PostCommand(std::move(data), std::move(argument), code);
    main.ProcessPending();
  }

  TObj* board = nullptr;
};

TEST_F(CommandCodes, SaveOverwritesTheBoardsFileAndEndsTheBoardWhenAsked) {
  sim.StartRun(board);
  // With data 0 the board is only saved; with data 1 it is saved and also asked to stop. Each pass
  // writes to a new path (saved0.bhn, then saved1.bhn), so the existence check proves that this
  // pass wrote the file.
  for (const int end : {0, 1}) {
    SCOPED_TRACE(end);
    main.SetDocumentPath(folder.File("saved" + std::to_string(end) + ".bhn"));
    Run(end, nullptr, TCommandCode::Save);
    EXPECT_TRUE(std::filesystem::exists(main.DocumentPath()));
    EXPECT_EQ(sim.StopRequested, end == 1);
  }
  sim.StopRun(true, true);
}

TEST_F(CommandCodes, ShowToolButtonsShowsTheHiddenBar) {
  dm.ShowToolButtons(false, false);
  ASSERT_FALSE(dm.ToolBar().ToolButtonsVisible);
  Run(nullptr, nullptr, TCommandCode::ShowToolButtons);
  EXPECT_TRUE(dm.ToolBar().ToolButtonsVisible);
}

TEST_F(CommandCodes, TheEndOfADragOutClosesTheOtherWindowsOfAFullScreenBoard) {
  // In the starting window mode the command closes no other window; the count is checked before
  // and after the switch to mode 2.
  Run(nullptr, nullptr, TCommandCode::EndDragOut);
  EXPECT_EQ(view.OtherWindowsClosed, 0);
  main.WindowModes().SetWindowMode(2);
  Run(nullptr, nullptr, TCommandCode::EndDragOut);
  EXPECT_EQ(view.OtherWindowsClosed, 1);
  EXPECT_TRUE(view.OnTop);
}

TEST_F(CommandCodes, TheDialogQuickButtonIsOfferedWhereToolsHavePopUps) {
  Run(nullptr, nullptr, TCommandCode::ShowDialogQuickButtons);
  EXPECT_EQ(dm.QuickButtons.Kind, TQuickKind::None);
  // Until bit 0x40 of OptionFlags is set, no quick buttons appear. After it is set, the dialog
  // kind is anchored at the bottom centre of the client area: x is ClientW / 2 and y is ClientH.
  dm.OptionFlags |= 0x40;
  Run(nullptr, nullptr, TCommandCode::ShowDialogQuickButtons);
  EXPECT_EQ(dm.QuickButtons.Kind, TQuickKind::Dialog);
  EXPECT_EQ(dm.QuickButtons.Anchor.x, main.Viewport().ClientW / 2.0);
  EXPECT_EQ(dm.QuickButtons.Anchor.y, main.Viewport().ClientH);
}

TEST_F(CommandCodes, ThePageBackdropIsSetOnTheCurrentPageOrOnANewOne) {
  struct TCase {
    int kind;
    bool addsPage;
  };
  // The cases run in order on one board, so each case starts from the page and transparency the
  // one before it left. Example: kind 1 makes the board transparent, 0 clears it, 3 keeps it
  // clear, 1 sets it again and 2 keeps it set.
  for (const TCase& c : {TCase{1, false}, TCase{0, false}, TCase{3, true}, TCase{1, true}, TCase{2, true}}) {
    SCOPED_TRACE(testing::Message() << c.kind << (c.addsPage ? " on a new page" : ""));
    // The cases that add a page differ only by the extra 0x8 bit (0x1408 against 0x1400).
    dm.OptionFlags = c.addsPage ? 0x1408 : 0x1400;
    const int pages = board->PageCount();
    const int page = board->CurPage;
    const int oldKind = board->GetPageBackgroundRaw(page);
    const bool wasTransparent = main.SeeThrough().TransparentBoard();
    Run(nullptr, c.kind, TCommandCode::SetPageBackdrop);
    // A presentation goes on the page itself; the page left keeps its own.
    const bool added = c.addsPage && c.kind != 2;
    EXPECT_EQ(board->PageCount(), pages + (added ? 1 : 0));
    EXPECT_EQ(board->CurPage, page + (added ? 1 : 0));
    EXPECT_EQ(board->GetPageBackgroundRaw(board->CurPage), c.kind);
    if (added) {
      EXPECT_EQ(board->GetPageBackgroundRaw(page), oldKind);
    }
    // The desktop shows through the board on a desktop page only; the
    // presentation and the camera leave the window as it was.
    EXPECT_EQ(main.SeeThrough().TransparentBoard(), c.kind == 1 || (c.kind >= 2 && wasTransparent));
  }
}

TEST_F(CommandCodes, ABoardPostedForReplacementBecomesTheRunningBoard) {
  sim.RunStarted = false;
  sim.StartRun(board);
  // TObjRef turns false once the board it refers to is deleted, which is what the check after the
  // replacement relies on.
  TObjRef old = board;
  TObj* loose = new TObj(nullptr, "other", kKindText, -1);
  loose->Width = 320;
  loose->Height = 240;
  // The change is reported first so that the later check shows replacement resets the
  // changed-since-save state.
  dm.ReportDrawingChange(nullptr, false);
  ASSERT_TRUE(main.Saving().BoardChangedSinceSave());
  Run(nullptr, loose, TCommandCode::ReplaceBoard);
  EXPECT_FALSE(old);
  // What was drawn on the old board is gone with it: the new one is unchanged.
  EXPECT_FALSE(main.Saving().BoardChangedSinceSave());
  ASSERT_EQ(main.BoardRoot(), loose);
  EXPECT_EQ(main.ShownBoard(), loose);
  EXPECT_EQ(loose->Kind, kKindImage);
  EXPECT_EQ(dm.BoardPart, loose);
  EXPECT_EQ(sim.RunRoot, loose);
  EXPECT_TRUE(RunInProgress());
  EXPECT_EQ(MessagePumpGuardCount(), 0);
  EXPECT_EQ(main.DocumentPath(), loose->GetPFile()->FileName);
  // The window shows the new board at its own shape.
  EXPECT_EQ(main.Viewport().ClientW * 240, main.Viewport().ClientH * 320);

  // A part of the board itself is no loose board: nothing happens.
  TObj* child = new TObj(loose, "child", kKindText, 0);
  // The child has a parent, so it does not count as a loose board and the board root stays the
  // same.
  Run(nullptr, child, TCommandCode::ReplaceBoard);
  EXPECT_EQ(main.BoardRoot(), loose);
  EndRun();
}

TEST_F(CommandCodes, AFoldedLineBecomesAFigureByItsCommand) {
  TFakeClock clock;
  dm.SelectTool(ToolButtonCode::Pen0);
  // A stroke presses at its first point, moves through every point 5 ms apart, lets go 100 ms
  // later and then waits a second. The first stroke runs right to 200 and back to 104, folding
  // over itself; the second is a single point.
  const auto stroke = [&](const std::vector<std::pair<int, int>>& points) {
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, points.front().first, points.front().second);
    for (const auto& [x, y] : points) {
      clock.Advance(5);
      main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, x, y);
    }
    clock.Advance(100);
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, points.back().first, points.back().second);
    clock.Advance(1000);
  };
  const std::size_t before = board->Children.size();
  // Argument 2 with no line drawn yet adds nothing.
  Run(nullptr, 2, TCommandCode::CutClosedStroke);
  EXPECT_EQ(board->Children.size(), before);  // no line yet

  stroke({{100, 150}, {150, 150}, {200, 150}, {150, 150}, {104, 150}});
  stroke({{300, 250}});
  Run(nullptr, 2, TCommandCode::CutClosedStroke);
  ASSERT_EQ(board->Children.size(), before + 1);
  EXPECT_EQ(board->Children.back()->Kind, kKindFigure);
}

}  // namespace
