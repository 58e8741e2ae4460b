// The edit panel's choices: actions on the part offered and the part
// commands run at the pointer.

#include <gtest/gtest.h>

#include "app/AppFixture.h"
#include "app/Placement.h"
#include "app/CommandQueue.h"
#include "app/EditPanelActions.h"
#include "board/EngineHost.h"
#include "board/ToolButtonCode.h"
#include "core/Messages.h"
#include "ui/panels/TmExePanel3F.h"

namespace {

class EditPanel : public AppTest {
 protected:
  EditPanel() {
    board = CentredBoard(400, 300);
  }
  TObj* Child(TObj* parent, int kind, const char* name) {
    auto* part = new TObj(parent, name, kind, -1);
    part->Width = part->Height = 20;
    return part;
  }
  // The panel answers with choice when it is shown.
  void Choose(int choice) {
    desktop.AnswerPanel<TTmExePanel3F>([choice](TTmExePanel3F& panel) {
      panel.Choice = choice;
      return 1;
    });
  }
  // Puts the part and the board into the offer before calling ApplyEditPanelAction. In these tests
  // -1 means the choice was handled here and 0 means it passes on.
  int Apply(TObj* part, int choice) {
    main.Offer().Part = part;
    main.Offer().Target = board;
    return main.EditPanel().ApplyEditPanelAction(part, choice, 0);
  }

  TObj* board = nullptr;
};

TEST_F(EditPanel, RemoveFromPageTakesAPartOffItsPageOrDeletesTheBoardsPage) {
  board->InsertPage(1, "", -1);
  TObj* part = Child(board, kKindImage, "p");
  TObjRef ref = part;
  // Choice 119 on a part deletes it, so the reference goes null, and leaves the board's two pages.
  // On the board it deletes the current page instead.
  EXPECT_EQ(Apply(part, 119), -1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(board->PageCount(), 2);

  EXPECT_EQ(Apply(board, 119), -1);
  EXPECT_EQ(board->PageCount(), 1);
}

TEST_F(EditPanel, DeleteOnAThreePagePartDeletesItsCurrentPage) {
  TObj* part = Child(board, kKindImage, "p");
  part->InsertPage(1, "", -1);
  part->InsertPage(2, "", -1);
  part->SetPagePosition(1);
  // Choice 101 on a part with three pages deletes only its current page, leaving two; the part
  // stays on the board's current page.
  EXPECT_EQ(Apply(part, 101), -1);
  EXPECT_EQ(part->PageCount(), 2);
  EXPECT_TRUE(board->ContainsOnCurrentPage(part));
}

TEST_F(EditPanel, InputOnSetsTheMouseModeByKind) {
  struct Case {
    int kind;
    int mode;
  };
  for (const Case& c : {Case{kKindSound, 3}, Case{kKindExe, 3}, Case{kKindImage, 1}}) {
    TObj* part = Child(board, c.kind, "p");
    // Every kind starts from the same MouseModes value. Choice 24 then sets mode 3 for sound and
    // launcher parts and 1 for image parts, with parent mode 0; choice 25 sets mode 0.
    part->MouseModes = 0x50;
    EXPECT_EQ(Apply(part, 24), -1);
    EXPECT_EQ(part->GetMouseMode(), c.mode) << c.kind;
    EXPECT_EQ(part->GetParentMouseMode(), 0);
    EXPECT_EQ(Apply(part, 25), -1);
    EXPECT_EQ(part->GetMouseMode(), 0);
  }
}

TEST_F(EditPanel, AutoZeroPageTwiceIsAsBefore) {
  TObj* part = Child(board, kKindImage, "p");
  part->LoopAnim = 1;
  // Choice 30 toggles AutoZeroPage from 0 to 1 and back, and leaves LoopAnim alone.
  Apply(part, 30);
  EXPECT_EQ(part->AutoZeroPage, 1);
  EXPECT_EQ(part->LoopAnim, 1);
  Apply(part, 30);
  EXPECT_EQ(part->AutoZeroPage, 0);
  EXPECT_EQ(part->LoopAnim, 1);
}

TEST_F(EditPanel, PageAddingChoicesStopAtAThousandPages) {
  while (board->PageCount() < 999) board->InsertPage(board->PageCount(), "", -1);
  // At 999 pages choice 116 passes on without a message. Once the board has 1000 pages, it stops
  // with -1 and the message below.
  EXPECT_EQ(Apply(board, 116), 0);
  EXPECT_TRUE(desktop.boxes().empty());
  board->InsertPage(board->PageCount(), "", -1);
  EXPECT_EQ(Apply(board, 116), -1);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "すでにページ数が1000以上のため追加出来ません。");
  // Other choices pass on.
  EXPECT_EQ(Apply(board, 128), 0);
}

TEST_F(EditPanel, DuplicateLandsRightAndDownWithoutLinks) {
  TObj* part = Child(board, kKindImage, "p");
  part->X = 10, part->Y = 20;
  part->MouseFlags = 0;
  Choose(10);
  RunEditPanel(dm, part, -1);
  ASSERT_EQ(board->Children.size(), 2u);
  TObj* copy = board->Children[0] == part ? board->Children[1] : board->Children[0];
  // The copy of a part at (10, 20) lands at (18, 12): X grows by 8 and Y falls by 8. Its mouse low
  // nibble is 4 even though the original's was 0, and the copy becomes the selection.
  EXPECT_DOUBLE_EQ(copy->X, 18);
  EXPECT_DOUBLE_EQ(copy->Y, 12);
  EXPECT_EQ(copy->MouseFlags & 0x0F, 4);
  EXPECT_EQ(sim.SelectedPart, copy);
}

TEST_F(EditPanel, NextPageOnTheLastPageAddsAPageShowingThePart) {
  TObj* part = Child(board, kKindImage, "p");
  part->X = 33;
  Choose(12);
  RunEditPanel(dm, part, -1);
  // Choice 12 on the last page adds a page, moves to it and shows the part there at the same X.
  ASSERT_EQ(board->PageCount(), 2);
  EXPECT_EQ(board->CurPage, 1);
  EXPECT_TRUE(board->ContainsOnCurrentPage(part));
  EXPECT_DOUBLE_EQ(part->X, 33);

  // At the limit no page is added and nothing else happens.
  while (board->PageCount() < 1000) board->InsertPage(board->PageCount(), "", -1);
  // With 1000 pages, on the last page, choice 12 adds nothing and the part does not appear on the
  // current page.
  board->SetPagePosition(999);
  Choose(12);
  RunEditPanel(dm, part, -1);
  EXPECT_EQ(board->PageCount(), 1000);
  EXPECT_FALSE(board->ContainsOnCurrentPage(part));
}

TEST_F(EditPanel, FixedAndMovableOnTheBoardSetEveryPart) {
  TObj* a = Child(board, kKindImage, "a");
  TObj* b = Child(board, kKindText, "b");
  Choose(19);
  // With no target, 19 sets the low nibble of every part's MouseFlags to 0, and 18 sets it to 4.
  RunEditPanel(dm, nullptr, -1);
  EXPECT_EQ(a->MouseFlags & 0x0F, 0);
  EXPECT_EQ(b->MouseFlags & 0x0F, 0);
  Choose(18);
  RunEditPanel(dm, nullptr, -1);
  EXPECT_EQ(a->MouseFlags & 0x0F, 4);
  EXPECT_EQ(b->MouseFlags & 0x0F, 4);
}

TEST_F(EditPanel, BusyCounterComesBackAfterTheQueueRan) {
  main.Busy().SetDepth(1);
  main.Commands().PostCommand(nullptr, nullptr, TCommandCode::NextPage);
  Choose(-1);
  RunEditPanel(dm, nullptr, -1);
  EXPECT_TRUE(main.Commands().Queued().empty());
  // The queued NextPage has run by the time RunEditPanel returns, and the busy depth is back at 1.
  // It is reset to 0 so the fixture ends with no depth.
  EXPECT_EQ(main.Busy().Depth(), 1);
  main.Busy().SetDepth(0);
}

TEST_F(EditPanel, PasteWithTheOptionOffInsertsAtTheCursorWithoutThePanel) {
  view.Rect = {0, 0, 400, 300};
  main.Viewport().ClientW = 400, main.Viewport().ClientH = 300;
  desktop.cursorPos = {250, 100};
  // With option bit 0x40 cleared, AskInsertObject inserts at once without a panel. The 10×10 part
  // dropped with the cursor at (250, 100) lands at (50, 50).
  dm.OptionFlags &= ~0x40;
  auto free = std::make_unique<TObj>(nullptr, "pasted", kKindImage, 0);
  free->Width = free->Height = 10;

  main.EditPanel().AskInsertObject(free.get(), 1, true);

  EXPECT_TRUE(desktop.panels().empty());
  ASSERT_EQ(board->Children.size(), 1u);
  EXPECT_DOUBLE_EQ(board->Children[0]->X, 50);
  EXPECT_DOUBLE_EQ(board->Children[0]->Y, 50);
}

TEST_F(EditPanel, ObjectOfferedOverALeftToolButtonEndsAButtonWidthInside) {
  view.Rect = {0, 0, 400, 300};
  main.Viewport().ClientW = 400, main.Viewport().ClientH = 300;
  dm.ButtonCount = 2;
  dm.ToolBar().ButtonRects[0] = {0, 100, 40, 140};
  dm.ToolBar().ButtonRects[1] = {0, 140, 40, 180};
  // The cursor at x -30 is offered at x 40, the right edge of the first left tool button (0..40);
  // y 120 is kept.
  desktop.cursorPos = {-30, 120};
  Choose(-1);
  main.EditPanel().AskInsertObject(nullptr, 1);
  EXPECT_EQ(main.Offer().Point.x, 40);
  EXPECT_EQ(main.Offer().Point.y, 120);
}

TEST_F(EditPanel, DeleteButtonTakesTheSelectedPartOffOrDeletesThePage) {
  board->InsertPage(1, "", -1);
  TObj* part = Child(board, kKindImage, "p");
  TObjRef ref = part;
  const auto press = [this] {
    // Posts the Delete tool button and runs the queue. With a selected part it deletes that part;
    // with none it deletes the current page. No panel is shown either way.
    main.Commands().PostCommand(nullptr, CodeNumber(ToolButtonCode::Delete), TCommandCode::RunButtonCommand);
    main.ProcessPending();
  };
  sim.SelectPart(part);
  press();
  EXPECT_FALSE(ref);
  EXPECT_EQ(board->PageCount(), 2);
  EXPECT_TRUE(desktop.panels().empty());

  ASSERT_EQ(sim.SelectedPart, nullptr);
  press();
  EXPECT_EQ(board->PageCount(), 1);
  EXPECT_TRUE(desktop.panels().empty());
}

TEST_F(EditPanel, CopyButtonDuplicatesTheSelectedPartWithoutThePanel) {
  TObj* part = Child(board, kKindImage, "p");
  part->X = 10, part->Y = 20;
  sim.SelectPart(part);
  main.Commands().PostCommand(nullptr, CodeNumber(ToolButtonCode::Copy), TCommandCode::RunButtonCommand);
  main.ProcessPending();
  ASSERT_EQ(board->Children.size(), 2u);
  EXPECT_TRUE(desktop.panels().empty());
  // The copy button selects the new copy, which is offset to X 18 as in the duplicate test.
  EXPECT_NE(sim.SelectedPart, part);
  ASSERT_NE(sim.SelectedPart, nullptr);
  EXPECT_DOUBLE_EQ(sim.SelectedPart->X, 18);
}

TEST_F(EditPanel, SaveButtonSavesTheSelectedPartOrTheBoardAsABoardFile) {
  TObj* part = Child(board, kKindImage, "図形");
  part->Width = 40, part->Height = 30;
  struct TCase {
    TObj* selected;
    const char* file;
    const char* title;
    int width;
  };
  // With the part selected, the file dialog's title starts with "部品保存" and the saved board has the
  // part's width of 40. With nothing selected the title starts with "別名保存" and the whole board is
  // saved.
  const TCase cases[] = {{part, "part.jpeg", "部品保存", 40}, {nullptr, "board.jpeg", "別名保存", board->Width}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    sim.SelectPart(c.selected);
    const std::string target = folder.File(c.file);
    desktop.AnswerFiles({target});
    main.Commands().PostCommand(nullptr, CodeNumber(ToolButtonCode::SaveObj), TCommandCode::RunButtonCommand);
    main.ProcessPending();
    main.ProcessPending();
    ASSERT_FALSE(desktop.fileDialogs().empty());
    // rfind from position 0 is a prefix test on the dialog's title.
    EXPECT_EQ(desktop.fileDialogs().back().title.rfind(c.title, 0), 0u) << desktop.fileDialogs().back().title;
    std::unique_ptr<TObj> reopened = TObj::OpenBoard(target);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Width, c.width);
    EXPECT_TRUE(desktop.panels().empty());
  }
}

}  // namespace
