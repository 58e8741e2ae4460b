/*
 * Tests the board engine's popup menu and shortcut keys. The fixture shows an 800 x 600 board with
 * its tool buttons placed and one 100 x 100 part, and swaps in a TChangeRecorder as change hub.
 * Each test opens the menu with TmPopupMenuPopup, looks items up by name, clicks them and drains
 * the main command queue, or sends keys and characters to the engine. Item states are read after a
 * fresh popup, so tests reopen the menu after every change of selection, desktop area or
 * clipboard. Checks cover captions, shortcuts, enabled states, part attributes after menu changes,
 * chosen tools and the commands that are posted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "board/EngineFixture.h"
#include "platform/VirtualKeys.h"
#include "script/CommandHandlers.h"
#include "script/run/SimMain.h"
#include "support/FakeClock.h"

namespace {

using Tool = ToolButtonCode;
using M = TMenuItemId;

// Records the attribute changes the part tree reports.
class TChangeRecorder : public TDrawingHub {
 public:
  // Only the code is kept; the part, old value and other arguments are dropped, so tests can check
  // only that a change of some code was reported.
  void NotifyChange(TObj* part, TChangeCode code, TObj*, const TOldValue&, int) override {
    Codes.push_back(code);
  }
  void NotifyTextChange(TObj*, TChangeCode code, const std::string& newText, TObj*, int,
                        const std::string& oldText) override {
    // Both texts are kept with the code; the magnification test reads the new text of the first
    // entry.
    Texts.push_back({code, newText, oldText});
  }
  struct TText {
    TChangeCode Code;
    std::string New, Old;
  };
  std::vector<TChangeCode> Codes;
  std::vector<TText> Texts;
};

// The constructor installs the recorder as change hub and the destructor puts back the fixture's
// own `hub`, so later tests report to it again.
class BoardMenuTest : public EngineTest {
 protected:
  // ButtonCount is reset before the default layout is built; the buttons are then made visible and
  // placed, so tool items have buttons to press. The part is an exe-kind part on page 0 of the
  // board and serves as the selection in most tests.
  BoardMenuTest() {
    SetChangeHub(&changes);
    board = Shown(800, 600);
    dm.ButtonCount = 0;
    dm.SetDefaultButtonLayout();
    dm.ToolBar().ToolButtonsVisible = true;
    dm.PlaceToolButtons();
    part = new TObj(board, "part", kKindExe, 0);
    part->Width = part->Height = 100;
  }
  ~BoardMenuTest() override { SetChangeHub(&hub); }

  // A missing item throws with its name, so the failing test names the item instead of
  // dereferencing null.
  TMenuItem& Item(const char* name) {
    TMenuItem* item = FindMenuItem(dm.TmPopupMenu, name);
    if (!item) throw std::runtime_error(name);
    return *item;
  }
  // Chooses an item of the opened menu and runs the commands it posts.
  void Choose(const char* name) {
    // The popup builds the item states that MenuItemClick then reads, so it runs before every
    // click.
    dm.TmPopupMenuPopup();
    dm.MenuItemClick(Item(name));
    RunPosted();
  }
  // Commands are taken front to back. ApplyMenuChange is run at once on the part it carries, and
  // anything it posts is drained by the same loop. Every other code is only appended to `posted`,
  // in order.
  void RunPosted() {
    while (!main.CommandQueue.empty()) {
      const TPostedCommand c = main.CommandQueue.front();
      main.CommandQueue.pop_front();
      if (c.Code == TCommandCode::ApplyMenuChange)
        dm.ApplyMenuChange(MenuItemFromNumber(c.Argument.Number), c.Data.Part.Get());
      else
        posted.push_back(c.Code);
    }
  }
  // Only children with the Page id are counted; the first four children of the page item are other
  // items, which is why tests index the first page at 4.
  std::vector<std::string> PageCaptions() {
    std::vector<std::string> captions;
    for (const TMenuItem& item : Item("SelectPageMItem").Children)
      if (item.Id == M::Page) captions.push_back(item.Caption);
    return captions;
  }

  TChangeRecorder changes;
  TObj* board = nullptr;
  TObj* part = nullptr;
  // Codes that RunPosted did not run itself.
  std::vector<TCommandCode> posted;
  TFakeClock clock;
};

TEST_F(BoardMenuTest, PageItemsAreLimitedToFourColumnsOfTheScreenHeight) {
  while (board->PageCount() < 1000) board->Pages.push_back(TPageEntry{});
  struct Case {
    int screenHeight;
    std::size_t items;
  };
  // c = height / 20 items a column, at least one; four columns.
  const Case cases[] = {{1040, 208}, {200, 40}, {19, 4}, {0, 4}};
  // Worked numbers: 1040 / 20 = 52 items a column, times four columns is 208. 200 / 20 = 10,
  // giving 40. Both 19 / 20 and 0 / 20 round down to zero, are raised to one, and give four.
  for (const Case& c : cases) {
    desktop.workArea = {0, 0, 1280, c.screenHeight};
    dm.TmPopupMenuPopup();
    EXPECT_EQ(PageCaptions().size(), c.items) << c.screenHeight;
  }
  // A height of 200 gives ten items a column, the layout the column-break checks below rely on.
  desktop.workArea = {0, 0, 1280, 200};
  dm.TmPopupMenuPopup();
  const auto& pages = Item("SelectPageMItem").Children;
  // Items 9, 19, 29 start new columns.
  EXPECT_TRUE(pages[4 + 9].BarBreak);
  EXPECT_FALSE(pages[4 + 10].BarBreak);
  // The caption takes the form index/page count: page name.
  EXPECT_EQ(pages[4].Caption, "0/1000: " + board->GetPageName(0));
  EXPECT_EQ(pages[4].Shortcut, "Ctrl+0");
  // Only pages 0 to 9 get a Ctrl digit shortcut; page 10 has none.
  EXPECT_EQ(pages[4 + 10].Shortcut, "");
  // The current page, 0, is both checked and the default item.
  EXPECT_TRUE(pages[4].Checked && pages[4].Default);
}

// With nothing selected the page items act on the board and use the plain keys. Once the part is
// selected, the captions take the part's form and the page keys gain Ctrl.
TEST_F(BoardMenuTest, TheBoardGetsPlainPageKeysAndAPartTheCtrlForms) {
  dm.TmPopupMenuPopup();
  EXPECT_EQ(Item("SelectPageMItem").Caption, "ﾍﾟｰｼﾞ(&P)");
  EXPECT_EQ(Item("ZeroPageMItem").Shortcut, "Home");
  EXPECT_EQ(Item("NextPageMItem").Shortcut, "PageDown");
  // The layer and cut items need a selected part.
  EXPECT_FALSE(Item("LayerMItem").Enabled);
  EXPECT_FALSE(Item("CutMItem").Enabled);
  sim.SelectPart(part);
  dm.TmPopupMenuPopup();
  EXPECT_EQ(Item("SelectPageMItem").Caption, "部品のﾍﾟｰｼﾞ(&P)");
  EXPECT_EQ(Item("ZeroPageMItem").Shortcut, "Ctrl+Home");
  EXPECT_EQ(Item("PrvPageMItem").Shortcut, "Ctrl+PageUp");
  EXPECT_TRUE(Item("LayerMItem").Enabled);
  EXPECT_EQ(Item("Page0MItem").Hint, "部品 part のページ番号を設定します。");
}

// Illustration, image and text parts enable the colour item; a tool part does not.
TEST_F(BoardMenuTest, TheColourItemServesIllustrationsButNotTools) {
  const struct {
    int kind;
    bool enabled;
  } cases[] = {{kKindIllustration, true}, {kKindImage, true}, {kKindText, true}, {kKindTool, false}};
  for (const auto& c : cases) {
    TObj* other = new TObj(board, "other", c.kind, 0);
    sim.SelectPart(other);
    dm.TmPopupMenuPopup();
    EXPECT_EQ(Item("ColorEditMItem").Enabled, c.enabled) << c.kind;
    // The selection is cleared before the part is deleted, so no deleted part stays selected for
    // the next case.
    sim.SelectPart(nullptr);
    other->DeleteFromPage(-1, nullptr);
  }
}

// Parts are not removed between cases; only the newly selected part decides the caption. An image
// part gets its own create-or-edit caption.
TEST_F(BoardMenuTest, TheEditItemIsCaptionedByThePartsKind) {
  struct Case {
    int kind;
    const char* caption;
  };
  const Case cases[] = {{kKindText, "ﾃｷｽﾄ編集(&E)"},   {kKindTable, "表ｸﾞﾗﾌ編集(&E)"},
                        {kKindSound, "ｻｳﾝﾄﾞ編集(&E)"}, {kKindRecord, "記録編集(&E)"},
                        {kKindImage, "ﾃｷｽﾄ作成・編集(&E)"}};
  for (const Case& c : cases) {
    TObj* p = new TObj(board, "k", c.kind, 0);
    sim.SelectPart(p);
    dm.TmPopupMenuPopup();
    EXPECT_EQ(Item("TextEditMItem").Caption, c.caption) << c.kind;
  }
}

// Plain text with or without a charset parameter counts as text. HTML, unknown types and an empty
// clipboard do not.
TEST_F(BoardMenuTest, PasteIsOfferedForTextPicturesAndFileLists) {
  struct Case {
    const char* type;
    bool enabled;
  };
  const Case cases[] = {{"text/plain", true},         {"text/plain;charset=utf-8", true}, {"text/uri-list", true},
                        {"image/png", true},          {"image/x-emf", true},              {"text/html", false},
                        {"application/x-foo", false}, {"", false}};
  for (const Case& c : cases) {
    desktop.clipboard.clear();
    // An empty type string leaves the clipboard empty.
    if (*c.type) desktop.clipboard[c.type] = "x";
    dm.TmPopupMenuPopup();
    // Offered once the window can paste at all.
    EXPECT_EQ(Item("PasteMItem").Enabled, c.enabled && CommandHasHandler(TCommandCode::PasteFromClipboard)) << c.type;
  }
}

// The part gets a second page with a child on it and is turned to that last page. Next page then
// appends page 2, turns to it and copies page 1's states, so page 2's first state holds the same
// child.
TEST_F(BoardMenuTest, NextPageOnAPartsLastPageAddsACopiedPageOnTheBoardsItPostsNextPage) {
  part->Pages.push_back(TPageEntry{});
  TObj* child = new TObj(part, "child", kKindExe, 1);
  part->SetPagePosition(1);
  sim.SelectPart(part);
  Choose("NextPageMItem");
  ASSERT_EQ(part->PageCount(), 3);
  EXPECT_EQ(part->CurPage, 2);
  ASSERT_NE(part->StatesOf(2), nullptr);
  EXPECT_EQ(part->StatesOf(2)->front()->Child, child);

  sim.SelectPart(nullptr);
  // With no selection the item only posts NextPage. RunPosted records that without running it, so
  // the board keeps its single page.
  Choose("NextPageMItem");
  EXPECT_EQ(posted, std::vector<TCommandCode>{TCommandCode::NextPage});
  EXPECT_EQ(board->PageCount(), 1);
}

TEST_F(BoardMenuTest, LayerOpacityRotationAndScaleItemsChangeThePartAndReportIt) {
  constexpr double kPi = std::numbers::pi;
  struct Case {
    const char* item;
    int alpha;
    double angle, scaleX, scaleY;
  };
  // Cases act on the same part in order, so each row is cumulative. Left90 sets the angle to pi/2
  // and Right15 takes pi/12 off it. Mag2 sets both scales to 2, MagH negates x to -2, and Angle0
  // clears the angle but keeps the scale. Mag05 halves to -1, 1, MagV negates y, and the last item
  // resets everything.
  const Case cases[] = {
      {"Tr50MItem", 128, 0, 1, 1},        {"Tr0MItem", 0, 0, 1, 1},          {"Tr100MItem", 255, 0, 1, 1},
      {"Left90MItem", 255, kPi / 2, 1, 1}, {"Right15MItem", 255, kPi / 2 - kPi / 12, 1, 1},
      {"Mag2MItem", 255, kPi / 2 - kPi / 12, 2, 2}, {"MagHMItem", 255, kPi / 2 - kPi / 12, -2, 2},
      {"Angle0MItem", 255, 0, -2, 2},     {"Mag05MItem", 255, 0, -1, 1},     {"MagVMItem", 255, 0, -1, -1},
      {"Mag1AndAngle0MItem", 255, 0, 1, 1},
  };
  sim.SelectPart(part);
  for (const Case& c : cases) {
    // The codes are cleared per item, so each item must report at least one change of its own.
    changes.Codes.clear();
    Choose(c.item);
    EXPECT_EQ(part->Alpha, c.alpha) << c.item;
    // Sums of pi fractions are not exact in doubles, so the angle is compared within a tolerance.
    EXPECT_NEAR(part->Angle, c.angle, 1e-12) << c.item;
    EXPECT_DOUBLE_EQ(part->ScaleX, c.scaleX) << c.item;
    EXPECT_DOUBLE_EQ(part->ScaleY, c.scaleY) << c.item;
    EXPECT_FALSE(changes.Codes.empty()) << c.item;
  }
  // The layer items move the part within its page.
  TObj* other = new TObj(board, "other", kKindExe, 0);
  // The other part was made after the part, so it starts above it. Bringing the part to the front
  // and then sending it back leaves the other part on top again.
  EXPECT_FALSE(part->IsTopmost());
  Choose("ZMFMItem");
  EXPECT_TRUE(part->IsTopmost());
  Choose("ZBMItem");
  EXPECT_TRUE(other->IsTopmost());
}

// A scale of 2 by 3 on the 100 x 100 part is baked into a size of 200 x 300, the scales return to
// 1, and the journal gets a SendApplyMag text change whose new text is "1".
TEST_F(BoardMenuTest, ApplyMagBakesTheScaleIntoTheSizeAndTellsTheJournal) {
  part->SetScaleX(2);
  part->SetScaleY(3);
  sim.SelectPart(part);
  changes.Texts.clear();
  dm.ApplyMagnification(M::ApplyMag);
  EXPECT_DOUBLE_EQ(part->ScaleX, 1);
  EXPECT_DOUBLE_EQ(part->ScaleY, 1);
  EXPECT_EQ(part->Width, 200);
  EXPECT_EQ(part->Height, 300);
  ASSERT_FALSE(changes.Texts.empty());
  EXPECT_EQ(changes.Texts.front().Code, TChangeCode::SendApplyMag);
  EXPECT_EQ(changes.Texts.front().New, "1");
  // Any other item asks for the size dialog.
  dm.ApplyMagnification(M::ResizeUsedRect);
  // RunPosted is not called here, so the dialog request is still the one entry in the queue and
  // carries the selected part.
  ASSERT_EQ(main.CommandQueue.size(), 1u);
  EXPECT_EQ(main.CommandQueue.front().Code, TCommandCode::ShowSizeDialog);
  EXPECT_EQ(main.CommandQueue.front().Data.Part.Get(), part);
}

// Choosing a tool through the menu presses its button but does not set the function-key flag,
// which only keys set.
TEST_F(BoardMenuTest, ToolItemsPressAndReleaseTheirButtons) {
  struct Case {
    const char* item;
    Tool tool;
  };
  const Case cases[] = {{"ArrowClickMItem", Tool::Arrow}, {"Pen1ClickMItem", Tool::Pen1},
                        {"EraseClickMItem", Tool::Eraser}, {"CutterClickMItem", Tool::Scissors},
                        {"Pen2ClickMItem", Tool::Pen2}};
  for (const Case& c : cases) {
    Choose(c.item);
    EXPECT_EQ(dm.CurrentTool, c.tool) << c.item;
    EXPECT_FALSE(dm.Press().FunctionKeyPress);
    EXPECT_TRUE(dm.IsButtonDown(c.tool));
  }
}

// For each key: the press is handled and marks a function-key press, a repeat is refused, and the
// release is handled and sets the tool.
TEST_F(BoardMenuTest, FunctionKeysPressAndReleaseTheirTools) {
  struct Case {
    int key;
    Tool tool;
  };
  const Case cases[] = {{kVkF7, Tool::Arrow}, {kVkF8, Tool::Eraser}, {kVkF9, Tool::Pen0},
                        {kVkF10, Tool::Pen1}, {kVkF11, Tool::Pen2}, {kVkF6, Tool::Scissors}};
  for (const Case& c : cases) {
    EXPECT_TRUE(dm.HandleShortcutKey(c.key, 0, 0, nullptr));
    EXPECT_TRUE(dm.Press().FunctionKeyPress);
    // A repeat while the key is held does nothing.
    EXPECT_FALSE(dm.HandleShortcutKey(c.key, 0, 0, nullptr));
    EXPECT_TRUE(dm.HandleFunctionKey(c.key, 0, 0, nullptr));
    EXPECT_EQ(dm.CurrentTool, c.tool);
  }
  // Each of the six cases refreshed the pointer once, and the last tool, scissors, catches empty
  // areas.
  EXPECT_EQ(main.PointerRefreshes, 6);
  EXPECT_TRUE(main.CatchEmptyArea);
  // Dialogs that forward their keys press no tool; with Ctrl no key does.
  EXPECT_FALSE(dm.HandleShortcutKey(kVkF7, 0, 3, nullptr));
  EXPECT_FALSE(dm.HandleShortcutKey(kVkF8, kCtrlKey, 0, nullptr));
  // Both refused keys leave the tool from the last case.
  EXPECT_EQ(dm.CurrentTool, Tool::Scissors);
  // The arrow lets empty board pixels pass the pointer.
  dm.HandleShortcutKey(kVkF7, 0, 0, nullptr);
  dm.HandleFunctionKey(kVkF7, 0, 0, nullptr);
  EXPECT_FALSE(main.CatchEmptyArea);
}

// The part has three pages, 0 to 2. Ctrl+7 goes past the last page, so the part turns to page 2,
// yet the key is reported as not handled. Ctrl with numpad 1 turns to page 1, as a digit does.
TEST_F(BoardMenuTest, CtrlDigitsTurnTheMenusPartToThatPageOrItsLast) {
  part->Pages.push_back(TPageEntry{});
  part->Pages.push_back(TPageEntry{});
  sim.SelectPart(part);
  EXPECT_FALSE(dm.HandleShortcutKey('7', kCtrlKey, 0, nullptr));
  EXPECT_EQ(part->CurPage, 2);
  dm.HandleShortcutKey(kVkNumpad0 + 1, kCtrlKey, 0, nullptr);
  EXPECT_EQ(part->CurPage, 1);
  // Without Ctrl, or from a dialog, nothing turns.
  dm.HandleShortcutKey('0', 0, 0, nullptr);
  dm.HandleShortcutKey('0', kCtrlKey, 3, nullptr);
  EXPECT_EQ(part->CurPage, 1);
}

// Ctrl+Shift+R clears only the angle, so the scale stays 3. Ctrl+R clears the angle and returns
// the scale to 1.
TEST_F(BoardMenuTest, CtrlRResetsAngleAndScaleCtrlShiftROnlyTheAngle) {
  sim.SelectPart(part);
  part->SetAngle(1);
  part->SetScaleX(3);
  EXPECT_TRUE(dm.HandleShortcutKey('R', kCtrlKey | kShiftKey, 0, nullptr));
  EXPECT_EQ(part->Angle, 0);
  EXPECT_EQ(part->ScaleX, 3);
  part->SetAngle(1);
  dm.HandleShortcutKey('R', kCtrlKey, 0, nullptr);
  EXPECT_EQ(part->Angle, 0);
  EXPECT_EQ(part->ScaleX, 1);
}

// Starting from 0, Ctrl+F1 sets the hint level to 5 and a second Ctrl+F1 sets it back to 0.
// Shift+F1 sets the grid to 1. Plain F1 posts ShowHelp at the back of the queue.
TEST_F(BoardMenuTest, F1TogglesHintsWithCtrlTheGridWithShiftElseAsksForHelp) {
  EXPECT_TRUE(dm.HandleShortcutKey(kVkF1, kCtrlKey, 0, nullptr));
  EXPECT_EQ(main.HintLevel, 5);
  dm.HandleShortcutKey(kVkF1, kCtrlKey, 0, nullptr);
  EXPECT_EQ(main.HintLevel, 0);
  dm.HandleShortcutKey(kVkF1, kShiftKey, 0, nullptr);
  EXPECT_EQ(dm.GridOn, 1);
  dm.HandleShortcutKey(kVkF1, 0, 0, nullptr);
  ASSERT_FALSE(main.CommandQueue.empty());
  EXPECT_EQ(main.CommandQueue.back().Code, TCommandCode::ShowHelp);
}

// F3 toggles the tool buttons; ToolDisplay records 1 while the user keeps them hidden and 0 once
// they are shown again.
TEST_F(BoardMenuTest, F3HidesTheBarAndRemembersTheUserHidIt) {
  dm.ToolDisplay = 0;
  dm.HandleShortcutKey(kVkF3, 0, 0, nullptr);
  EXPECT_FALSE(dm.ToolBar().ToolButtonsVisible);
  EXPECT_EQ(dm.ToolDisplay, 1);
  dm.HandleShortcutKey(kVkF3, 0, 0, nullptr);
  EXPECT_TRUE(dm.ToolBar().ToolButtonsVisible);
  EXPECT_EQ(dm.ToolDisplay, 0);
}

// The queue is emptied per case. A handled character posts exactly one command, and its code is
// checked only then. A refused one posts nothing. The same character can be accepted from one
// source and refused from another: 27 and 3 show both.
TEST_F(BoardMenuTest, CharactersRunTheirCommandsFromTheSourcesThatMayAsk) {
  struct Case {
    char32_t character;
    int source;
    bool handled;
    TCommandCode code;
  };
  const Case cases[] = {
      {19, 4, true, TCommandCode::Save},               {27, 3, true, TCommandCode::ShowCommandDialog},
      {27, 4, false, TCommandCode::Save},              {3, 1, true, TCommandCode::CopyToClipboard},
      {3, 3, false, TCommandCode::Save},               {22, 0, true, TCommandCode::PasteFromClipboard},
      {9, 2, true, TCommandCode::ShowColorDialog},     {21, 0, true, TCommandCode::ShowAnimEditor},
      {'a', 0, false, TCommandCode::Save},
  };
  for (const Case& c : cases) {
    main.CommandQueue.clear();
    EXPECT_EQ(dm.DoMenuCommand(c.character, c.source), c.handled) << static_cast<int>(c.character);
    if (c.handled) {
      ASSERT_EQ(main.CommandQueue.size(), 1u) << static_cast<int>(c.character);
      EXPECT_EQ(main.CommandQueue.front().Code, c.code);
    } else {
      EXPECT_TRUE(main.CommandQueue.empty());
    }
  }
  // Undo and redo ask the change hub.
  dm.DoMenuCommand(26, 0);
  dm.DoMenuCommand(26, 0);
  dm.DoMenuCommand(25, 0);
  // Two undos followed by one redo leave one pending undo step.
  EXPECT_EQ(changes.PendingUndoSteps, 1);
}

// The number of an item maps back to that item; 0, negative and too-large numbers map to None.
TEST_F(BoardMenuTest, MenuItemNumbersOutsideTheMenuAreNoItem) {
  EXPECT_EQ(MenuItemFromNumber(MenuItemNumber(M::Left90)), M::Left90);
  EXPECT_EQ(MenuItemFromNumber(0), M::None);
  EXPECT_EQ(MenuItemFromNumber(-5), M::None);
  EXPECT_EQ(MenuItemFromNumber(100000), M::None);
}

}  // namespace
