// A take placed on the board: its page goes back to the drawing the take
// began with, and the take draws the rest when it plays.

#include <gtest/gtest.h>

#include "app/InputFixture.h"
#include "app/RecordTakeHost.h"
#include "board/JournalBoardHost.h"
#include "journal/JournalHost.h"
#include "journal/UndoHistory.h"
#include "model/Obj.h"

namespace {

class TakeDrawing : public InputTest {
 protected:
  TakeDrawing() { SetJournalHost(&journalHost); }
  ~TakeDrawing() override { SetJournalHost(nullptr); }
  TJournalBoardHost journalHost{dm};
};

TEST_F(TakeDrawing, PlacedTakesPageShowsTheDrawingItBeganWith) {
  TRecordTakeHost takes(main);
  TObj record(nullptr, "record", kKindImage, -1);
  MouseDrag(Line(50, 100, 300, 100));
  takes.StoreDrawLayer(record, 0);
  // Drawn while the take recorded.
  MouseDrag(Line(50, 200, 300, 200));
  ASSERT_TRUE(InkedAt(150, 200));
  takes.RestoreTakeDrawing(record, 0, 0);
  EXPECT_TRUE(InkedAt(150, 100));
  EXPECT_FALSE(InkedAt(150, 200));
  // Undo brings the take's stroke back onto the page.
  hub.MarkUndoStep();
  hub.RequestUndo();
  UndoHistoryOf(&hub)->RunPendingUndo();
  EXPECT_TRUE(InkedAt(150, 200));
}

}  // namespace
