// Undo and redo from the program: strokes drawn with the mouse, taken back by
// the undo button's command and the main loop's tick, and brought back.

#include <gtest/gtest.h>

#include "app/InputFixture.h"
#include "board/JournalBoardHost.h"
#include "journal/JournalHost.h"
#include "journal/UndoHistory.h"

namespace {

class UndoFromTheProgram : public InputTest {
 protected:
  UndoFromTheProgram() { SetJournalHost(&journalHost); }
  ~UndoFromTheProgram() override { SetJournalHost(nullptr); }

  void Button(ToolButtonCode code) {
    main.PostCommand(nullptr, CodeNumber(code), TCommandCode::RunButtonCommand);
    main.ProcessPending();
    // The request waits for the main loop's tick.
    UndoHistoryOf(&hub)->RunPendingUndo();
  }

  TJournalBoardHost journalHost{dm};
};

TEST_F(UndoFromTheProgram, StrokesAreTakenBackLastFirstAndBroughtBack) {
  MouseDrag(Line(50, 100, 300, 100));
  MouseDrag(Line(50, 200, 300, 200));
  ASSERT_TRUE(InkedAt(150, 100));
  ASSERT_TRUE(InkedAt(150, 200));
  EXPECT_TRUE(dm.UndoAvailable);
  EXPECT_FALSE(dm.RedoAvailable);

  Button(ToolButtonCode::Undo);
  EXPECT_TRUE(InkedAt(150, 100));
  EXPECT_FALSE(InkedAt(150, 200));
  Button(ToolButtonCode::Undo);
  EXPECT_EQ(Inked(), 0);
  EXPECT_FALSE(dm.UndoAvailable);
  EXPECT_TRUE(dm.RedoAvailable);

  Button(ToolButtonCode::Redo);
  EXPECT_TRUE(InkedAt(150, 100));
  EXPECT_FALSE(InkedAt(150, 200));
  // Ctrl+Y asks the same.
  dm.DoMenuCommand(25, 0);
  UndoHistoryOf(&hub)->RunPendingUndo();
  EXPECT_TRUE(InkedAt(150, 200));
  EXPECT_FALSE(dm.RedoAvailable);
}

TEST_F(UndoFromTheProgram, ANewStrokeAfterAnUndoDrawsOnWhatIsShown) {
  MouseDrag(Line(50, 100, 300, 100));
  Button(ToolButtonCode::Undo);
  ASSERT_EQ(Inked(), 0);
  MouseDrag(Line(100, 50, 100, 250));
  EXPECT_FALSE(dm.RedoAvailable);
  Button(ToolButtonCode::Undo);
  // The first stroke stays undone: the new stroke's old pixels were blank.
  EXPECT_EQ(Inked(), 0);
  Button(ToolButtonCode::Redo);
  EXPECT_TRUE(InkedAt(100, 150));
  EXPECT_FALSE(InkedAt(150, 100));
}

}  // namespace
