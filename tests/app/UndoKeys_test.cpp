// What Ctrl+Z and Ctrl+Y take back and bring again: the view the user
// zoomed to, and the only page of a part deleted from the queue.

#include <gtest/gtest.h>

#include "app/AppFixture.h"
#include "app/CommandQueue.h"
#include "app/KeyRouting.h"
#include "app/MainFormRunLoopHost.h"
#include "app/ProgramHosts.h"
#include "board/JournalBoardHost.h"
#include "journal/JournalHost.h"
#include "journal/RecObjData.h"
#include "journal/UndoHistory.h"
#include "platform/VirtualKeys.h"
#include "script/CommandCode.h"
#include "script/RunSelection.h"

namespace {

class UndoKeys : public AppTest {
 protected:
  UndoKeys() {
    SetJournalHost(&journal);
    Board(800, 600);
    main.FormResize();
    main.ProcessPending();
    hub.ClearUndoHistory();
  }
  ~UndoKeys() override { SetJournalHost(nullptr); }

  // Ctrl and the letter, as the window hands them on (the key down, the
  // control character, the key up), then the tick and the repaint.
  void Press(char letter) {
    int code = letter;
    main.Keys().FormKeyDown(code, kCtrlKey);
    char32_t character = static_cast<char32_t>(letter - 'A' + 1);
    main.Keys().FormKeyPress(character);
    code = letter;
    main.Keys().FormKeyUp(code, kCtrlKey);
    loop.RunPendingWork();
    dm.ApplyPendingView();
  }

  TProgramHosts hosts;
  TJournalBoardHost journal{dm};
  TMainFormRunLoopHost loop;
};

TEST_F(UndoKeys, CtrlZTakesTheViewBackAndCtrlYZoomsAgain) {
  ASSERT_NE(dm.FrontImage, nullptr);
  const TRect whole = dm.ViewRect;
  dm.ZoomStep(true, 200, 150, true);
  dm.ApplyPendingView();
  const TRect zoomed = dm.ViewRect;
  ASSERT_NE(zoomed, whole);
  hub.MarkUndoStep();
  ASSERT_FALSE(UndoHistoryOf(&hub)->Journal->Journal.empty());
  Press('Z');
  EXPECT_EQ(dm.ViewRect, whole);
  Press('Y');
  EXPECT_EQ(dm.ViewRect, zoomed);
  Press('Z');
  EXPECT_EQ(dm.ViewRect, whole);
  // One step in the history: a second undo has nothing to take back.
  Press('Z');
  EXPECT_EQ(dm.ViewRect, whole);
}

// Deleting a part's only page empties it; the history has the page as it
// was, with its name and its parts.
TEST_F(UndoKeys, TheOnlyPageOfAPartDeletedAndUndone) {
  TObj* card = new TObj(main.BoardRoot(), "card", kKindControl, 0);
  card->Width = 100, card->Height = 60;
  card->SetPageName(0, "first");
  TObj* child = new TObj(card, "child", kKindText, 0);
  child->SetX(7);
  hub.ClearUndoHistory();
  hub.MarkUndoStep();
  SelectPart(card);
  main.Commands().PostCommand(nullptr, nullptr, TCommandCode::DeleteShownPage);
  main.ProcessPending();
  hub.MarkUndoStep();
  ASSERT_EQ(card->PageCount(), 1);
  ASSERT_TRUE(card->Children.empty());
  ASSERT_EQ(card->GetPageName(0), "");
  Press('Z');
  EXPECT_EQ(card->PageCount(), 1);
  EXPECT_EQ(card->GetPageName(0), "first");
  ASSERT_EQ(card->Children.size(), 1u);
  EXPECT_EQ(card->Children[0]->Name, "child");
  EXPECT_EQ(card->Children[0]->X, 7);
  Press('Y');
  EXPECT_EQ(card->PageCount(), 1);
  EXPECT_TRUE(card->Children.empty());
  EXPECT_EQ(card->GetPageName(0), "");
}

}  // namespace
