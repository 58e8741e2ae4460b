// Undo and redo from the program: strokes drawn with the mouse, taken back by
// the undo button's command and the main loop's tick, and brought back.

#include <gtest/gtest.h>


#include "app/InputFixture.h"
#include "board/JournalBoardHost.h"
#include "journal/JournalHost.h"
#include "journal/UndoHistory.h"
#include "model/Obj.h"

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

namespace {

class UndoOfEdits : public UndoFromTheProgram {
 protected:
  // A part of 100 x 60 in the middle of the board, client (150..250, 120..180).
  TObj* Part() {
    TObj* part = new TObj(main.ShownBoard, "part", kKindExe, 0);
    part->Width = 100;
    part->Height = 60;
    part->SetMouseDragMode(4, nullptr);
    return part;
  }
};

// The undo button takes back a stroke, a move and a corner resize of the
// selected part last first; redo brings back the stroke and the move.
TEST_F(UndoOfEdits, StrokeMoveAndCornerResizeComeBackInReverse) {
  TObj* part = Part();
  MouseDrag(Line(20, 20, 120, 20));
  ASSERT_TRUE(InkedAt(70, 20));
  Choose(ToolButtonCode::Arrow);
  sim.SelectPart(part);
  main.ProcessPending();
  main.FormMouseMove(TPointerSender::Window, 0, 200, 150);
  MouseDrag(Line(200, 150, 240, 170));
  ASSERT_DOUBLE_EQ(part->X, 40);
  ASSERT_DOUBLE_EQ(part->Y, -20);
  ASSERT_EQ(sim.SelectedPart, part);
  // Shown where it went, its frame's bottom-right corner is at (290, 200).
  main.ProcessPending();
  main.FormMouseMove(TPointerSender::Window, 0, 288, 198);
  MouseDrag(Line(288, 198, 338, 228));
  ASSERT_GT(part->ScaleX * part->Width, 100);
  const double wide = part->ScaleX;

  Button(ToolButtonCode::Undo);
  EXPECT_DOUBLE_EQ(part->ScaleX, 1);
  EXPECT_DOUBLE_EQ(part->X, 40);
  Button(ToolButtonCode::Undo);
  EXPECT_DOUBLE_EQ(part->X, 0);
  EXPECT_DOUBLE_EQ(part->Y, 0);
  EXPECT_TRUE(InkedAt(70, 20));
  Button(ToolButtonCode::Undo);
  EXPECT_EQ(Inked(), 0);

  Button(ToolButtonCode::Redo);
  EXPECT_TRUE(InkedAt(70, 20));
  EXPECT_DOUBLE_EQ(part->X, 0);
  Button(ToolButtonCode::Redo);
  EXPECT_DOUBLE_EQ(part->X, 40);
  EXPECT_DOUBLE_EQ(part->ScaleX, 1);
  Button(ToolButtonCode::Redo);
  EXPECT_DOUBLE_EQ(part->ScaleX, wide);
}

}  // namespace
