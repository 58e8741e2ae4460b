/*
 * Covers main's dialog and menu helpers: the file-dialog flag around ExecuteDialog, the version
 * box, the movie and print commands that go through the command queue, the colour samples, and how
 * a failed pixel allocation writes back page drawings and retries. Drawings are checked by whether
 * "DrawData.0" exists in the board's file after a flush. The PrintCommand fixture resizes the
 * board's drawing so page 0 has draw data to mark dirty.
 */
#include <stdexcept>

#include "AppFixture.h"
#include "board/TmDrawDataCache.h"
#include "core/Colors.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "storage/PFile.h"
#include "app/BoardPrinting.h"
#include "app/CommandQueue.h"
#include "app/TempFolder.h"
#include "app/WindowDialogs.h"
#include "app/CommandDispatcher.h"

namespace {

using WindowUtilities = AppTest;

TEST_F(WindowUtilities, ADialogRunsWhileTheWindowKnowsAFileDialogIsOpen) {
  bool openDuring = false;
  // The flag is up only while the callback runs, and ExecuteDialog returns the callback's result.
  EXPECT_TRUE(main.Dialogs().ExecuteDialog([&] {
    openDuring = main.Dialogs().FileDialogOpen();
    return true;
  }));
  EXPECT_TRUE(openDuring);
  EXPECT_FALSE(main.Dialogs().FileDialogOpen());
  EXPECT_FALSE(main.Dialogs().ExecuteDialog([] { return false; }));
  // A dialog that fails does not leave the window thinking it is still up.
  EXPECT_THROW(main.Dialogs().ExecuteDialog([]() -> bool { throw std::runtime_error("gone"); }), std::runtime_error);
  // The flag is cleared even when the callback throws.
  EXPECT_FALSE(main.Dialogs().FileDialogOpen());
}

TEST_F(WindowUtilities, VersionBoxShowsNameAndVersionOnTwoLines) {
  main.Dialogs().VersionMItemClick();
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].kind, TMessageKind::Information);
  // \r separates the name from the version line.
  EXPECT_EQ(desktop.boxes()[0].text, "タルモラ プロ\rバージョン 13.0.7");
}

TEST_F(WindowUtilities, TheMovieMenuItemPostsACommandThatDoesNothing) {
  Board(320, 240);
  main.Dialogs().SaveAVIFileMItemClick();
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  EXPECT_EQ(main.Commands().Queued().front().Code, TCommandCode::SaveMovie);
  // Input stays blocked from the click until the pass that runs the command.
  EXPECT_TRUE(main.Commands().InputBlocked());
  main.ProcessPending();
  EXPECT_TRUE(main.Commands().Queued().empty());
  EXPECT_FALSE(main.Commands().InputBlocked());
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(WindowUtilities, ThePaletteIsFilledWithTheWindow) {
  // Indexes 0 and 255 test both ends of the 256-entry palette.
  for (int i : {0, 7, 16, 128, 255})
    EXPECT_EQ(main.Dialogs().ColourSamples()[static_cast<std::size_t>(i)], PaletteIndexToRgb(i)) << i;
}

// Fails the first request, then allocates as usual.
int gFailuresLeft = 0;
void* FailOnce(std::size_t bytes, TPixelStart) {
  if (gFailuresLeft > 0) {
    --gFailuresLeft;
    return nullptr;
  }
  // calloc returns zeroed pixels, one byte per unit asked for.
  return std::calloc(bytes, 1);
}

TEST_F(WindowUtilities, AFailedImageAllocationWritesBackTheDrawingsAndRetries) {
  TObj* board = Board(8, 4);
  dm.ResizeBoard(nullptr, {0, 0, 8, 4}, 8, 4);
  TTmDrawDataCache* page = dm.GetPageDrawData(0);
  ASSERT_NE(page, nullptr);
  // A dirty page with a changed byte must be written out before the caches are dropped.
  page->ColourPlane()[3] = 0xC1;
  page->Dirty = true;
  ASSERT_FALSE(board->GetPFile()->Exists("DrawData.0"));

  gFailuresLeft = 1;
  const TPixelAllocator previous = SetPixelAllocator(FailOnce);
  TImg image(16, 16);
  // Restored at once so later allocations in the fixture cannot fail.
  SetPixelAllocator(previous);
  EXPECT_TRUE(image.HasPixels());
  EXPECT_TRUE(desktop.boxes().empty());
  // After the first failure the drawing caches and buffer are released and written to the board,
  // and the retry succeeds without a message box.
  EXPECT_TRUE(dm.DrawDataCaches.empty());
  EXPECT_EQ(dm.DrawBuffer, nullptr);
  EXPECT_TRUE(board->GetPFile()->Exists("DrawData.0"));
}

class PrintCommand : public AppTest {
 protected:
  PrintCommand() {
    Board(320, 240);
    dm.ResizeBoard(nullptr, {0, 0, 320, 240}, 320, 240);
  }
};

TEST_F(PrintCommand, TheRequestSelectsTheBoardAndPostsThePrintCommand) {
  // Asked from inside a running command, the print still waits for a pass
  // of its own.
  bool executingAfter = true;
  bool inputHeldAfter = false;
  // Code 200 is registered here only to run the menu click from inside a command.
  const auto unnamed = static_cast<TCommandCode>(200);
  main.Dispatcher().Register(unnamed, [&](TEventData&) {
    main.Printing().PrintMItemClick();
    executingAfter = main.Commands().ExecutingCommands();
    inputHeldAfter = main.Commands().InputBlocked();
  });
  main.Commands().PostCommand(nullptr, nullptr, unnamed);
  main.ProcessPending();
  // The click makes the board root the selected part before queuing PrintBoard.
  EXPECT_EQ(sim.SelectedPart, main.BoardRoot());
  EXPECT_FALSE(executingAfter);
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  EXPECT_EQ(main.Commands().Queued().front().Code, TCommandCode::PrintBoard);
  // The print holds input from the click on (the pass that ran the menu
  // frees it again as it ends).
  EXPECT_TRUE(inputHeldAfter);
  // Nothing is printed inside the menu's handler.
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(PrintCommand, WithoutAPrinterItSaysSoAndLeavesTheBoardAlone) {
  TTmDrawDataCache* page = dm.GetPageDrawData(0);
  ASSERT_NE(page, nullptr);
  page->Dirty = true;
  main.Commands().PostCommand(nullptr, nullptr, TCommandCode::PrintBoard);
  main.ProcessPending();
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].kind, TMessageKind::Error);
  EXPECT_EQ(desktop.boxes()[0].text, "プリンタが見つかりません。");
  // Without a printer an error box appears, no progress window is shown, and the page count stays
  // 1.
  EXPECT_FALSE(IsProgressShown());
  // The drawings were written into the board before anything else.
  EXPECT_TRUE(main.BoardRoot()->GetPFile()->Exists("DrawData.0"));
  EXPECT_EQ(main.BoardRoot()->PageCount(), 1);
}

TEST_F(PrintCommand, APackagedBoardWritesItsDrawingsAndStopsSilently) {
  main.SetRunTimeExe(true);
  TTmDrawDataCache* page = dm.GetPageDrawData(0);
  ASSERT_NE(page, nullptr);
  page->Dirty = true;
  // A packaged board flushes its drawings and returns with no message.
  main.Printing().PrintBoard();
  EXPECT_TRUE(desktop.boxes().empty());
  EXPECT_TRUE(main.BoardRoot()->GetPFile()->Exists("DrawData.0"));
}

}  // namespace
