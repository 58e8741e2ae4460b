// The drop and add panel: the buttons a drop offers and what each leaves in
// the choice, adding again and on the next page; and the new-board panel.

#include "ui/panels/DropObjPanel.h"

#include <algorithm>

#include "core/Img.h"
#include "platform/ModalResult.h"
#include "platform/Shell.h"
#include "support/FakeClock.h"
#include "ui/ShownBoardFixture.h"
#include "ui/editors/ChangeObjF.h"
#include "ui/panels/TmExePanel3F.h"

namespace {

// Records what the shell was asked to open.
class TShellRecorder final : public TShell {
 public:
  // The recorder installs itself as the shell and puts the previous shell back when destroyed.
  // Open only records the call and reports success.
  TShellRecorder() : previous_(InstallShell(this)) {}
  ~TShellRecorder() override { InstallShell(previous_); }
  TShellResult Open(const std::string& file, const std::string& arguments) override {
    opened.push_back({file, arguments});
    return TShellResult::Opened;
  }
  std::vector<std::pair<std::string, std::string>> opened;

 private:
  TShell* previous_;
};

class DropPanel : public ShownBoardTest {
 protected:
  // target is an image part on the board. outside is a parentless image object that the tests drop
  // as if it came from outside the board.
  DropPanel() : ShownBoardTest(640, 480) {
    target = new TObj(board, "Target", kKindImage, 0);
    outside = std::make_unique<TObj>(nullptr, "picture", kKindImage, -1);
  }
  // Offer clears the previous choice and rebuilds the buttons for mode 7. Since a click changes
  // the panel, each Choose needs a fresh Offer.
  TTmExePanel3F& Offer(TObj* to, TObj* what) {
    panel.ClearChoice();
    panel.Mode = 7;
    panel.DropTarget = to;
    panel.DropSource = what;
    SetupDropButtons(panel);
    return panel;
  }
  // The index of the button with the caption; fails when there is none.
  std::size_t Button(const std::string& caption) {
    const auto& b = panel.Drop.Buttons;
    const auto at = std::find_if(b.begin(), b.end(), [&](const TDropButton& x) { return x.Caption == caption; });
    // When the caption is missing, a nonfatal failure is recorded and the returned index equals
    // the button count.
    EXPECT_NE(at, b.end()) << caption;
    return static_cast<std::size_t>(at - b.begin());
  }
  // Choose returns the code the clicked button left in Choice.
  int Choose(const std::string& caption) {
    DropButtonClick(panel, Button(caption));
    return panel.Choice;
  }

  TTmExePanel3F panel;
  TObj* target = nullptr;
  std::unique_ptr<TObj> outside;
};

// On a part, the codes are 128 for adding as a child, 106 for replacing, and 125 for a click page.
// Choosing adds the checkboxes and marks the drop as not internal.
TEST_F(DropPanel, AnOutsideFileOnAPartIsAddedAsAChildReplacesItOrBecomesAClickPage) {
  Offer(target, outside.get());
  EXPECT_EQ(Choose("子部品として追加"), 128);
  EXPECT_TRUE(panel.CloseRequested);
  Offer(target, outside.get());
  EXPECT_EQ(Choose("部品を置換え"), 106);
  Offer(target, outside.get());
  EXPECT_EQ(Choose("ページ追加 (ｸﾘｯｸ有)"), 125);
  EXPECT_TRUE(panel.Drop.CheckBoxesShown);
  EXPECT_FALSE(panel.Drop.Internal);

  // Both pictures: the source's and, for a part as target, the target's.
  ASSERT_NE(panel.Drop.SourcePicture, nullptr);
  // The source picture is kDropPictureSide wide. A target picture exists only when the target is a
  // part, so dropping on the board leaves it null.
  EXPECT_EQ(panel.Drop.SourcePicture->Width, kDropPictureSide);
  ASSERT_NE(panel.Drop.TargetPicture, nullptr);
  EXPECT_EQ(panel.Drop.TargetHint.rfind("追加・置換え先 Target\n", 0), 0u);
  Offer(board, outside.get());
  EXPECT_EQ(panel.Drop.TargetPicture, nullptr);

  // A source of several pages goes in as pages.
  outside->Pages.push_back(TPageEntry{});
  // With one extra page entry, the same button gives 126 instead of 125.
  Offer(target, outside.get());
  EXPECT_EQ(Choose("ページ追加 (ｸﾘｯｸ有)"), 126);
}

// On the board, the codes are 0 for adding as a part, 115 for adding as a page, and 122 for
// setting the background.
TEST_F(DropPanel, OnTheBoardTheSameFileIsAddedAsAPart) {
  Offer(board, outside.get());
  EXPECT_EQ(Choose("部品として追加"), 0);
  Offer(board, outside.get());
  EXPECT_EQ(Choose("ページとして追加"), 115);
  Offer(board, outside.get());
  EXPECT_EQ(Choose("背景に設定"), 122);
}

// "連続" never closes the panel or sets a choice. Each click posts an InsertAtDropPoint command with
// the source as data and the target as argument, and it raises the number in the first caption,
// starting at (2).
TEST_F(DropPanel, RepeatAddsAgainOnEveryClickRenumberingTheAddButtonAndStaysOpen) {
  Offer(target, outside.get());
  const std::size_t repeat = Button("連続");
  DropButtonClick(panel, repeat);
  EXPECT_EQ(panel.Drop.Buttons[0].Caption, "子部品を追加 (2)");
  DropButtonClick(panel, repeat);
  EXPECT_EQ(panel.Drop.Buttons[0].Caption, "子部品を追加 (3)");
  EXPECT_FALSE(panel.CloseRequested);
  EXPECT_EQ(panel.Choice, -1);
  ASSERT_EQ(main.CommandQueue.size(), 2u);
  for (const TPostedCommand& c : main.CommandQueue) {
    EXPECT_EQ(c.Code, TCommandCode::InsertAtDropPoint);
    EXPECT_EQ(c.Data.Part.Get(), outside.get());
    EXPECT_EQ(c.Argument.Part.Get(), target);
  }
  // Once something was added, the close button is the internal one.
  EXPECT_TRUE(panel.Drop.Internal);
}

// The pointer is first inside the frame at (150,150), then outside at (400,150). Only a part of
// this board, or an outside file that was added again, closes the panel.
TEST_F(DropPanel, OnlyADropFromThisBoardClosesWhenThePointerLeaves) {
  TObj* other = new TObj(board, "Other", kKindImage, 0);
  const struct {
    const char* what;
    bool internal;
    bool addedAgain;
    bool closes;
  } cases[] = {{"a file from outside", false, false, false},
               {"a file from outside, added again", false, true, true},
               {"a part of the board", true, false, true}};
  const TDesktopRect frame{100, 100, 300, 250};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFakeClock clock;
    main.CommandQueue.clear();
    panel.CloseRequested = false;
    Offer(target, c.internal ? other : outside.get());
    if (c.addedAgain) DropButtonClick(panel, Button("連続"));
    // The two ticks are given times 800 and 900 after the fake clock's now.
    panel.DialogMouseCheckTimerTimer({150, 150}, frame, clock.Now() + 800);
    EXPECT_FALSE(panel.CloseRequested);
    panel.DialogMouseCheckTimerTimer({400, 150}, frame, clock.Now() + 900);
    EXPECT_EQ(panel.CloseRequested, c.closes);
    EXPECT_EQ(panel.Choice, -1);
  }
  // The new-board panel waits for its own buttons.
  TFakeClock clock;
  // In mode 9, with PointerEntered reset, leaving the frame does not close the panel.
  panel.ClearChoice();
  panel.Mode = 9;
  SetupNewBoardPanel(panel);
  panel.CloseRequested = false;
  panel.PointerEntered = false;
  panel.DialogMouseCheckTimerTimer({150, 150}, frame, clock.Now() + 800);
  panel.DialogMouseCheckTimerTimer({400, 150}, frame, clock.Now() + 900);
  EXPECT_FALSE(panel.CloseRequested);
}

// Once the target is deleted, the page is empty and the conversion button is disabled; "new page"
// gives 129. After a drawing, the conversion is enabled, gives 110, and the caption shows page 0
// of 1.
TEST_F(DropPanel, PickingTheBoardOffersItsPageAsAPartOnlyWhenThePageHoldsSomething) {
  target->DeleteFromPage(-1, nullptr);
  Offer(board, board);
  EXPECT_FALSE(panel.Drop.Buttons[Button("ページを部品に変換")].Enabled);
  EXPECT_EQ(Choose("新しいページを追加"), 129);
  Draw(2, 2, 1);
  Offer(board, board);
  EXPECT_TRUE(panel.Drop.Buttons[Button("ページを部品に変換")].Enabled);
  EXPECT_EQ(Choose("ページを部品に変換"), 110);
  EXPECT_EQ(panel.Drop.Caption, "ボード (0/1)");
}

// The table settings open their own dialog straight away and close the drop panel, leaving Choice
// at -1. The graph button carries code 123.
TEST_F(DropPanel, TheTableSettingsOpenAtOnceAndTheChoiceStaysEmpty) {
  TObj* table = new TObj(target, "Table", kKindTable, 0);
  Offer(target, table);
  EXPECT_EQ(Choose("表の設定"), -1);
  EXPECT_TRUE(panel.CloseRequested);
  EXPECT_FALSE(desktop.panels().empty());  // the table's own dialog ran
  EXPECT_EQ(panel.Drop.Buttons[Button("表グラフ編集")].Code, 123);
}

// The text part is created after the target and lies in front of it, which enables "前へ". The quick
// buttons give 16, 121 and 117, and cancel gives -1.
TEST_F(DropPanel, APartOfTheBoardDroppedOnTheBoardGetsTheQuickButtons) {
  TObj* front = new TObj(board, "Front", kKindText, 0);
  (void)front;
  Offer(board, target);
  EXPECT_TRUE(panel.Drop.Buttons[Button("前へ")].Enabled);  // the text part lies in front
  EXPECT_EQ(Choose("情報"), 16);
  Offer(board, target);
  EXPECT_EQ(Choose("編集"), 121);
  Offer(board, target);
  EXPECT_EQ(Choose("同じページ"), 117);
  Offer(board, target);
  EXPECT_EQ(Choose("キャンセル"), -1);
}

class NewBoardPanel : public DropPanel {
 protected:
  // The prefix "Tm" ends the argument line passed to the shell.
  NewBoardPanel() { dm.NamePrefix = "Tm"; }
  // The panel as shown, the entry chosen, the box, then OK.
  void Answer(int entry, bool clearAll) {
    // The queued answer sets up the next new-board panel shown, selects the entry, sets the box,
    // and clicks OK.
    desktop.AnswerPanel<TTmExePanel3F>([entry, clearAll](TTmExePanel3F& p) {
      SetupNewBoardPanel(p);
      TmSizeCBoxSelect(p, entry);
      p.NewBoard.ClearAll = clearAll;
      ChangeNewTmOKBtnClick(p);
      return kModalOk;
    });
  }
  TShellRecorder shell;
};

TEST_F(NewBoardPanel, WithTheBoxClearANewWindowStartsWithTheSizeAndTheBoardStays) {
  Answer(7, false);  // after one monitor: "1280x720 (ワイド)", the seventh preset
  ShowNewBoardPanel({{1024, 600}});
  ASSERT_EQ(shell.opened.size(), 1u);
  // With the box clear, the shell gets width, height and prefix, and no command is posted.
  EXPECT_EQ(shell.opened[0].second, "***** 1280 720 Tm");
  EXPECT_TRUE(main.CommandQueue.empty());
}

// With the box ticked, a ReplaceBoard command carries a new parentless 640x480 part, and the
// stored board width follows it.
TEST_F(NewBoardPanel, WithTheBoxTickedTheBoardIsReplacedByANewOneOfTheSize) {
  Answer(2, true);  // "640x480"
  ShowNewBoardPanel({{1024, 600}});
  EXPECT_TRUE(shell.opened.empty());
  ASSERT_EQ(main.CommandQueue.size(), 1u);
  EXPECT_EQ(main.CommandQueue[0].Code, TCommandCode::ReplaceBoard);
  TObj* made = main.CommandQueue[0].Argument.Part.Get();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Parent, nullptr);
  EXPECT_EQ(made->Width, 640);
  EXPECT_EQ(made->Height, 480);
  EXPECT_EQ(dm.BoardSizeWidth, 640);
  // The command's part is not owned by the board, so the test deletes it.
  delete made;
}

// The last size entry is built from the stored 300x200. Cancelling the size dialog opened by
// selecting that entry keeps its text, and both dialogs are recorded.
TEST_F(NewBoardPanel, CancellingTheCustomSizeKeepsTheEntrysText) {
  dm.BoardSizeWidth = 300;
  dm.BoardSizeHeight = 200;
  std::string kept;
  desktop.AnswerPanel<TTmExePanel3F>([&](TTmExePanel3F& p) {
    SetupNewBoardPanel(p);
    TmSizeCBoxSelect(p, static_cast<int>(p.NewBoard.SizeItems.size()) - 1);  // the size dialog is cancelled
    kept = p.NewBoard.SizeItems.back();
    return kModalCancel;
  });
  ShowNewBoardPanel({});
  EXPECT_EQ(kept, "300x200 (ｶｽﾀﾑ設定)");
  EXPECT_EQ(desktop.panels().size(), 2u);  // the panel and the size dialog
}

}  // namespace
