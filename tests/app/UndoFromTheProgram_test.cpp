// Undo and redo from the program: strokes drawn with the mouse, taken back by
// the undo button's command and the main loop's tick, and brought back.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>


#include "app/InputFixture.h"
#include "app/CommandQueue.h"
#include "app/PointerRouting.h"
#include "app/WatchedPageList.h"
#include "board/JournalBoardHost.h"
#include "core/Img.h"
#include "journal/JournalHost.h"
#include "journal/UndoHistory.h"
#include "model/Obj.h"
#include "storage/DrawData.h"
#include "storage/VFile.h"

namespace {

class UndoFromTheProgram : public InputTest {
 protected:
  UndoFromTheProgram() { SetJournalHost(&journalHost); }
  ~UndoFromTheProgram() override { SetJournalHost(nullptr); }

  void Button(ToolButtonCode code) {
    main.Commands().PostCommand(nullptr, CodeNumber(code), TCommandCode::RunButtonCommand);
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
  EXPECT_TRUE(dm.ToolBar().UndoAvailable);
  EXPECT_FALSE(dm.ToolBar().RedoAvailable);

  Button(ToolButtonCode::Undo);
  EXPECT_TRUE(InkedAt(150, 100));
  EXPECT_FALSE(InkedAt(150, 200));
  Button(ToolButtonCode::Undo);
  EXPECT_EQ(Inked(), 0);
  EXPECT_FALSE(dm.ToolBar().UndoAvailable);
  EXPECT_TRUE(dm.ToolBar().RedoAvailable);

  Button(ToolButtonCode::Redo);
  EXPECT_TRUE(InkedAt(150, 100));
  EXPECT_FALSE(InkedAt(150, 200));
  // Ctrl+Y asks the same.
  dm.DoMenuCommand(25, 0);
  UndoHistoryOf(&hub)->RunPendingUndo();
  EXPECT_TRUE(InkedAt(150, 200));
  EXPECT_FALSE(dm.ToolBar().RedoAvailable);
}

// The page list's thumbnail follows a stroke taken back and brought back, as
// it follows the stroke itself.
TEST_F(UndoFromTheProgram, ThePagesThumbnailFollowsAnUndoneAndRedoneStroke) {
  TWatchedPageList list;
  // The thumbnail's pixels that are not blank board, once every mark is
  // rendered.
  const auto drawnInThumbnail = [&] {
    list.Render();
    return list.Pixels(0, [](std::uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; });
  };
  ASSERT_EQ(drawnInThumbnail(), 0);
  MouseDrag(Line(50, 100, 300, 100));
  EXPECT_GT(drawnInThumbnail(), 0);
  Button(ToolButtonCode::Undo);
  ASSERT_EQ(Inked(), 0);
  EXPECT_EQ(drawnInThumbnail(), 0) << "the undone stroke stays in the thumbnail";
  Button(ToolButtonCode::Redo);
  EXPECT_GT(drawnInThumbnail(), 0);
}

TEST_F(UndoFromTheProgram, ANewStrokeAfterAnUndoDrawsOnWhatIsShown) {
  MouseDrag(Line(50, 100, 300, 100));
  Button(ToolButtonCode::Undo);
  ASSERT_EQ(Inked(), 0);
  MouseDrag(Line(100, 50, 100, 250));
  EXPECT_FALSE(dm.ToolBar().RedoAvailable);
  Button(ToolButtonCode::Undo);
  // The first stroke stays undone: the new stroke's old pixels were blank.
  EXPECT_EQ(Inked(), 0);
  Button(ToolButtonCode::Redo);
  EXPECT_TRUE(InkedAt(100, 150));
  EXPECT_FALSE(InkedAt(150, 100));
}

// An eraser stroke started on blank board is a step of its own: undo brings
// back what it erased and leaves the stroke drawn before it alone.
TEST_F(UndoFromTheProgram, AnEraserStrokeFromBlankBoardIsTakenBackOnItsOwn) {
  MouseDrag(Line(50, 100, 300, 100));
  MouseDrag(Line(50, 200, 300, 200));
  Choose(ToolButtonCode::Eraser);
  MouseDrag(Line(150, 20, 150, 150));
  ASSERT_FALSE(InkedAt(150, 100));
  ASSERT_TRUE(InkedAt(150, 200));

  Button(ToolButtonCode::Undo);
  EXPECT_TRUE(InkedAt(150, 100));
  EXPECT_TRUE(InkedAt(150, 200));
  Button(ToolButtonCode::Redo);
  EXPECT_FALSE(InkedAt(150, 100));
  EXPECT_TRUE(InkedAt(150, 200));
}

// Page edits of the engine taken back and brought back: each page keeps its
// id, its parts and its drawing (compared by page id).
TEST_F(UndoFromTheProgram, PageMovesDeletesAndAddsAreUndoneWithTheirDrawings) {
  TObj* board = main.ShownBoard();
  for (int i = 0; i < 3; ++i) dm.InsertPage(board, false, false, false);
  new TObj(board, "only on page 2", kKindControl, 2);
  // Each page's drawing: two pixels of a value its page id gives.
  for (int i = 0; i < board->PageCount(); ++i) {
    if (i == 1) continue;  // page 1 without drawing
    TVFile stream(board->GetPFile(), DrawDataStreamName(i));
    const std::uint8_t value = static_cast<std::uint8_t>(64 + board->GetPageId(i));
    const std::uint8_t layer[] = {2, 0, 0, 0, 1, 0, 0, 0, value, value};
    stream.Write(layer, sizeof layer);
  }
  hub.MarkUndoStep();
  // The pages in order: id, the parts shown, the drawing's first byte.
  const auto pages = [this, board] {
    dm.SaveAndFreeDrawDataCaches();
    std::string out;
    for (int i = 0; i < board->PageCount(); ++i) {
      out += std::to_string(board->GetPageId(i)) + "(";
      for (TObj* child : board->Children)
        if (board->ShowsAtPage(child, i)) out += child->Name;
      std::int32_t width = 0, height = 0;
      const std::vector<std::uint8_t> layer = DecodeDrawData(*board->GetPFile(), i, width, height);
      out += ")" + std::to_string(layer.empty() ? 0 : layer[0]) + " ";
    }
    dm.SelectPageDrawData();
    return out + "at " + std::to_string(board->CurPage);
  };
  struct Edit {
    const char* name;
    int shown;  // the page shown first
    std::function<void()> run;
  };
  const Edit edits[] = {
      {"current page moved to the end", 0, [&] { dm.MoveCurrentPage(true, 3); }},
      {"the page with the part deleted", 2, [&] { dm.DeleteCurrentPage(); }},
      {"a page added after page 1", 1, [&] { dm.InsertPage(board, false, true, false); }},
      {"pages 1-2 moved to the front", 3, [&] { dm.ApplyPageEdit(0, 1, 2, 0); }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    board->SetPagePosition(edit.shown);
    hub.MarkUndoStep();
    const std::string before = pages();
    edit.run();
    hub.MarkUndoStep();
    const std::string after = pages();
    ASSERT_NE(before, after);
    Button(ToolButtonCode::Undo);
    EXPECT_EQ(pages(), before);
    Button(ToolButtonCode::Redo);
    EXPECT_EQ(pages(), after);
  }
}

}  // namespace

namespace {

class UndoOfEdits : public UndoFromTheProgram {
 protected:
  // A part of 100 x 60 in the middle of the board, client (150..250, 120..180).
  TObj* Part() {
    TObj* part = new TObj(main.ShownBoard(), "part", kKindExe, 0);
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
  main.Pointer().FormMouseMove(TPointerSender::Window, 0, 200, 150);
  MouseDrag(Line(200, 150, 240, 170));
  ASSERT_DOUBLE_EQ(part->X, 40);
  ASSERT_DOUBLE_EQ(part->Y, -20);
  ASSERT_EQ(sim.SelectedPart, part);
  // Shown where it went, its frame's bottom-right corner is at (290, 200).
  main.ProcessPending();
  main.Pointer().FormMouseMove(TPointerSender::Window, 0, 288, 198);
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
