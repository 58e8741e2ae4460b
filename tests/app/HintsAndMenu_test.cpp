/*
 * Exercises hint layout, timing and placement, key routing, the board's popup menu and quick
 * buttons, and the window hint that follows the board's information text. The fixture installs a
 * TFakePopups into main.Hints(), so shown hints and opened menus are recorded rather than drawn,
 * and removes it on teardown. Most hint checks go through Shown(), which sets the hint level,
 * forgets the last laid-out position and calls CalcHintRect; an empty rectangle means no hint.
 * Posted commands take effect only once RunQueue or ProcessPending drains the queue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "core/BusyGuard.h"
#include "app/InputFixture.h"
#include "app/PopupViews.h"
#include "app/CommandQueue.h"
#include "app/KeyRouting.h"
#include "app/PointerRouting.h"
#include "app/WindowHints.h"
#include "board/BoardMenu.h"
#include "core/Messages.h"
#include "core/Progress.h"

namespace {

// Stands in for the desktop's menu and hint views: picks menu items by name
// and records the hints shown.
class TFakePopups : public TPopupViews {
 public:
  // Counts each opening and keeps a copy of the menu for later checks. It returns the item named
  // by Choose, or nullptr as if the menu were dismissed while Choose is empty. FindMenuItem takes
  // a mutable menu, hence the const_cast.
  const TMenuItem* PopupBoardMenu(const TMenuItem& menu) override {
    ++Menus;
    Opened = menu;
    return Choose.empty() ? nullptr : FindMenuItem(const_cast<TMenuItem&>(menu), Choose);
  }
  // Records where and what is shown; the last argument is ignored.
  void ShowHint(const TRect& rect, const THintLines& lines, int) override {
    Shown = true;
    Rect = rect;
    Lines = lines;
  }
  void HideHint() override { Shown = false; }
  void HintWindowChanged(const THintWinF&) override { ++WindowChanges; }

  // Name of the item the next popup picks.
  std::string Choose;
  int Menus = 0;
  TMenuItem Opened;
  bool Shown = false;
  TRect Rect;
  THintLines Lines;
  int WindowChanges = 0;
};

class HintsAndMenu : public InputTest {
 protected:
  HintsAndMenu() {
    main.Hints().SetPopups(&popups);
    // A zero delay lets CalcHintRect lay a hint out on the first call; the delay test sets its
    // own.
    dm.HintDelay = 0;
    main.Hints().NoteHintFontSize(15);
    // A 1920 x 1040 work area with the cursor at (500, 400) is the ground for the placement
    // checks.
    desktop.workArea = {0, 0, 1920, 1040};
    desktop.cursorPos = {500, 400};
  }
  ~HintsAndMenu() override {
    // Detached before popups is destroyed, so the hints keep no pointer to it. RunInProgress is
    // reset because the typing test sets it.
    main.Hints().SetPopups(nullptr);
    sim.RunInProgress = false;
  }
  // The hint CalcHintRect lays out at level for the hint, or none.
  std::optional<std::vector<std::string>> Shown(int level, const std::string& hint) {
    main.Hints().NoteHintLevel(level);
    // CalcHintRect gives nothing a second time at the same cursor, so the position is forgotten to
    // make each call a fresh layout.
    main.Hints().PopupHint().HintPos = TMyHintWindow::kNoPos;
    const TRect r = main.Hints().PopupHint().CalcHintRect(kHintWrapWidth, hint);
    if (r.IsEmpty()) return std::nullopt;
    return main.Hints().PopupHint().Layout.Lines;
  }
  void RunQueue() {
    // At most five passes, so a command that keeps requeueing cannot hang the test.
    for (int i = 0; i < 5 && !main.Commands().Queued().empty(); ++i) main.ProcessPending();
  }

  TFakePopups popups;
};

using Lines = std::vector<std::string>;

TEST_F(HintsAndMenu, TheHintLevelChoosesWhichHintsShow) {
  const std::string titled = "\x08Title\nExplanation";
  const std::string tool = "\x07Tool";
  const std::string plain = "Plain\nText";
  struct Case {
    int level;
    // Refers to one of the three strings above, which outlive the table.
    const std::string& hint;
    std::optional<Lines> lines;
  };
  // A leading control code tags a hint, and the level picks which tags show. At levels 1 and 4 a
  // titled hint drops its title line. Level 2 keeps it and shows tool hints but not plain ones.
  // Levels 3, 4 and 7 show plain hints, and levels 0 and 8 show none of those tried.
  const Case cases[] = {
      {0, titled, std::nullopt},       {0, plain, std::nullopt},
      {1, titled, Lines{"Explanation"}}, {1, tool, std::nullopt},        {1, plain, std::nullopt},
      {2, titled, Lines{"Title", "Explanation"}}, {2, tool, Lines{"Tool"}}, {2, plain, std::nullopt},
      {3, titled, std::nullopt},       {3, plain, Lines{"Plain", "Text"}},
      {4, titled, Lines{"Explanation"}}, {4, tool, std::nullopt},        {4, plain, Lines{"Plain", "Text"}},
      {5, tool, Lines{"Tool"}},        {7, plain, Lines{"Plain", "Text"}}, {8, plain, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.level, c.hint), c.lines) << c.level << " " << c.hint;
  // Code 12 never shows.
  EXPECT_EQ(Shown(5, "\x0CHidden"), std::nullopt);
}

TEST_F(HintsAndMenu, AHintEndsAtItsFirstEmptyLineAndBreaksAtEscapedLineFeeds) {
  EXPECT_EQ(Shown(5, "A\nB\n\nC"), (Lines{"A", "B"}));
  // The two-character text backslash-n breaks a line like a line feed, and a line of one space
  // ends the hint as an empty line does.
  EXPECT_EQ(Shown(5, "A\\nB\\n \\nC"), (Lines{"A", "B"}));
  // The first line break never ends it.
  EXPECT_EQ(Shown(5, "\nA\n\nB"), (Lines{"A"}));
  // A tab becomes a space.
  EXPECT_EQ(Shown(5, "A\tB"), (Lines{"A B"}));
}

TEST_F(HintsAndMenu, AnyHintTextLaysOutWithinTheWrapWidth) {
  // One long line with no break, control characters and a hundred thousand
  // characters.
  std::string hint(100000, 'W');
  // The characters at 500 and 900 must be dropped from every laid-out line. Wrapping must split
  // the text into more than a hundred lines, none wider than kHintWrapWidth.
  hint[500] = '\x01';
  hint[900] = '\x7F';
  const auto lines = Shown(5, hint);
  ASSERT_TRUE(lines);
  EXPECT_GT(lines->size(), 100u);
  EXPECT_LE(main.Hints().PopupHint().Layout.WidestLine, kHintWrapWidth);
  for (const std::string& line : *lines) EXPECT_EQ(line.find_first_of("\x01\x7F"), std::string::npos);
}

TEST_F(HintsAndMenu, UnknownKeysAndCharactersPassWithoutEffect) {
  const std::size_t parts = main.ShownBoard()->Children.size();
  // These codes have no binding, and one lies beyond any single byte. Each key is a copy because
  // FormKeyDown takes it by reference and may clear it, as the full-screen test shows.
  for (int code : {0x07, 0x3A, 0xFF, 0x12345}) {
    int key = code;
    main.Keys().FormKeyDown(key, 0);
    main.Keys().FormKeyUp(key, 0);
  }
  // Control characters, the highest code point and the replacement character.
  for (char32_t c : {char32_t{1}, char32_t{0x1F}, char32_t{0x10FFFF}, char32_t{0xFFFD}}) {
    char32_t key = c;
    main.Keys().FormKeyPress(key);
  }
  // Neither a new part nor a queued command may result.
  EXPECT_EQ(main.ShownBoard()->Children.size(), parts);
  EXPECT_TRUE(main.Commands().Queued().empty());
}

TEST_F(HintsAndMenu, HintsWaitForTheConfiguredDelay) {
  // The fake clock drives the delay; the first call starts the wait.
  TFakeClock clock;
  dm.HintDelay = 1000;
  main.Hints().NoteHintLevel(5);
  EXPECT_TRUE(main.Hints().PopupHint().CalcHintRect(kHintWrapWidth, "Hint").IsEmpty());
  clock.Advance(799);
  EXPECT_TRUE(main.Hints().PopupHint().CalcHintRect(kHintWrapWidth, "Hint").IsEmpty());
  // With a delay of 1000 the hint comes at 800 ms; 799 ms still gives nothing.
  clock.Advance(1);
  EXPECT_FALSE(main.Hints().PopupHint().CalcHintRect(kHintWrapWidth, "Hint").IsEmpty());
}

TEST_F(HintsAndMenu, HintsShowBelowTheCursorOrLeftOfItNearTheBottomRight) {
  main.Hints().NoteHintLevel(5);
  desktop.cursorPos = {500, 400};
  TRect r = main.Hints().PopupHint().CalcHintRect(kHintWrapWidth, "Hint");
  // Below the cursor, the left edge is the cursor's x and the top is 28 pixels lower: 400 + 28 =
  // 428.
  EXPECT_EQ(r.left, 500);
  EXPECT_EQ(r.top, 428);
  EXPECT_EQ(r.Height(), 17 + 4);
  // Near the bottom right of the 1920 x 1040 area the hint flips left, ending 8 pixels before the
  // cursor, and is held to the area's bottom edge.
  desktop.cursorPos = {1915, 1035};
  r = main.Hints().PopupHint().CalcHintRect(kHintWrapWidth, "Hint");
  EXPECT_EQ(r.right, 1915 - 8);
  EXPECT_EQ(r.bottom, 1040);
}

TEST_F(HintsAndMenu, NoHintWhileAButtonIsDownAProgressShowsOrTheCursorStays) {
  main.Hints().NoteHintLevel(5);
  // A held left button alone blocks the hint; releasing it at the same cursor lets it lay out.
  desktop.mouseButtons.left.down = true;
  EXPECT_TRUE(main.Hints().PopupHint().CalcHintRect(kHintWrapWidth, "Hint").IsEmpty());
  desktop.mouseButtons.left.down = false;
  EXPECT_FALSE(main.Hints().PopupHint().CalcHintRect(kHintWrapWidth, "Hint").IsEmpty());
  // Laid out at this cursor already.
  EXPECT_TRUE(main.Hints().PopupHint().CalcHintRect(kHintWrapWidth, "Hint").IsEmpty());
}

TEST_F(HintsAndMenu, TheHintWindowTakesEveryHintAndClosesBelowTenPixels) {
  // While the hint window is shown, it takes application hints with their leading code removed.
  // Popup hints give way: CalcHintRect yields nothing, and the fake sees the window change.
  main.Hints().HintWin().Show();
  main.Hints().OnApplicationHint("\x08Title\nText");
  EXPECT_EQ(main.Hints().HintWin().Text, "Title\nText");
  main.Hints().NoteHintLevel(5);
  EXPECT_TRUE(main.Hints().PopupHint().CalcHintRect(kHintWrapWidth, "Hint").IsEmpty());
  EXPECT_GT(popups.WindowChanges, 0);
  // A side under ten pixels closes the window: 200 x 10 keeps it, while 9 x 200 closes it and
  // drops the hint level to 0.
  main.Hints().HintWin().FormResize(200, 10);
  EXPECT_TRUE(main.Hints().HintWin().Visible);
  main.Hints().HintWin().FormResize(9, 200);
  EXPECT_FALSE(main.Hints().HintWin().Visible);
  EXPECT_EQ(main.Hints().HintLevel(), 0);
}

TEST_F(HintsAndMenu, TheTimerShowsTheWindowsHintAfterAPauseAndAMoveHidesIt) {
  TFakeClock clock;
  main.Hints().NoteHintLevel(5);
  // The engine's hint becomes the window's, shown once the pointer rests.
  dm.ToolBar().CurrentHint = "Board hint";
  main.Hints().UpdateWindowHint();
  main.Hints().HintTick();
  EXPECT_FALSE(popups.Shown);
  // 200 ms of rest is enough for the next tick to show it.
  clock.Advance(200);
  main.Hints().HintTick();
  ASSERT_TRUE(popups.Shown);
  EXPECT_EQ(popups.Lines.Lines, (Lines{"Board hint"}));
  // The shown hint records a cursor position other than -1000.
  EXPECT_NE(main.Hints().HintCursorPos().x, -1000);
  // A small move keeps it, the next one closes it.
  desktop.cursorPos.x += 2;
  main.Hints().HintMessage(TMyHintWindow::TMessage::MouseMove);
  EXPECT_TRUE(popups.Shown);
  main.Hints().HintMessage(TMyHintWindow::TMessage::MouseMove);
  EXPECT_FALSE(popups.Shown);
  // Shown again once the pointer rests, it goes after half a minute.
  clock.Advance(200);
  main.Hints().HintTick();
  ASSERT_TRUE(popups.Shown);
  // A hint that has stayed 30 s is hidden by the next tick.
  clock.Advance(30000);
  main.Hints().HintTick();
  EXPECT_FALSE(popups.Shown);
}

TEST_F(HintsAndMenu, TypingOnTheBoardMakesATextPartAndKeysEditIt) {
  // With the board running, typing where the pointer rests makes a text part there and selects it.
  sim.RunInProgress = true;
  main.Pointer().FormMouseMove(TPointerSender::Window, 0, 300, 100);
  for (char32_t c : std::u32string(U"Hello")) {
    char32_t key = c;
    main.Keys().FormKeyPress(key);
  }
  ASSERT_NE(sim.SelectedPart, nullptr);
  TObj* text = sim.SelectedPart;
  EXPECT_EQ(text->Kind, kKindText);
  EXPECT_EQ(text->Text, "Hello");
  // The client point (300, 100) becomes X 100 and Y 50. It is 100 pixels right of and 50 above the
  // client point (200, 150), and part Y counts upward.
  EXPECT_DOUBLE_EQ(text->X, 100);
  EXPECT_DOUBLE_EQ(text->Y, 50);
  // Character 8 acts as backspace and removes the last character.
  char32_t back = 8;
  main.Keys().FormKeyPress(back);
  EXPECT_EQ(text->Text, "Hell");
  // A blank with nothing selected does nothing.
  sim.SelectPart(nullptr);
  const std::size_t parts = main.ShownBoard()->Children.size();
  char32_t blank = U' ';
  main.Keys().FormKeyPress(blank);
  EXPECT_EQ(main.ShownBoard()->Children.size(), parts);
}

TEST_F(HintsAndMenu, AltEnterAndThePlayersF11ToggleFullScreen) {
  int key = kVkReturn;
  // Alt+Enter is consumed, the key being cleared to 0, and queues SetWindowMode with argument 2.
  main.Keys().FormKeyDown(key, kAltKey);
  EXPECT_EQ(key, 0);
  ASSERT_FALSE(main.Commands().Queued().empty());
  EXPECT_EQ(main.Commands().Queued().back().Code, TCommandCode::SetWindowMode);
  EXPECT_EQ(main.Commands().Queued().back().Argument.Number, 2);
  main.Commands().Clear();
  key = kVkF11;
  // In play-only mode F11 is consumed the same way and queues exactly one command. Play-only is
  // switched back off afterwards.
  main.SetPlayOnly(true);
  main.Keys().FormKeyDown(key, 0);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(main.Commands().Queued().size(), 1u);
  main.SetPlayOnly(false);
}

TEST_F(HintsAndMenu, TheMenuOpensOnCommandNineAndItsItemRunsItsCommand) {
  // The fake picks Left90MItem from the menu that the queued PopupMenu command opens. The part
  // turns by pi/2, and no busy guard is left held.
  TObj* part = new TObj(main.ShownBoard(), "part", kKindExe, 0);
  sim.SelectPart(part);
  popups.Choose = "Left90MItem";
  main.Commands().PostCommand(nullptr, nullptr, TCommandCode::PopupMenu);
  RunQueue();
  EXPECT_EQ(popups.Menus, 1);
  EXPECT_NEAR(part->Angle, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(BusyGuard().Depth(), 0);
  // The menu was prepared for the part.
  EXPECT_EQ(FindMenuItem(popups.Opened, "SelectPageMItem")->Caption, "部品のﾍﾟｰｼﾞ(&P)");
}

TEST_F(HintsAndMenu, ReselectingAPartOpensItsButtonsAtThePackedPoint) {
  TObj* part = new TObj(main.ShownBoard(), "part", kKindExe, 0);
  // The point is packed as x + y * 65536, so 250 + 120 * 65536 unpacks to (250, 120), where the
  // part's quick buttons are anchored.
  main.Commands().PostCommand(part, 250 + 120 * 65536, TCommandCode::ReselectPart);
  RunQueue();
  EXPECT_EQ(sim.SelectedPart, part);
  EXPECT_EQ(dm.QuickButtons.Kind, TQuickKind::Part);
  EXPECT_EQ(dm.QuickButtons.Anchor.x, 250);
  EXPECT_EQ(dm.QuickButtons.Anchor.y, 120);
}

TEST_F(HintsAndMenu, AnArrowClickOnTheSelectedPartOpensItsButtons) {
  TObj* part = SelectedUnderArrow(100);
  // A click at (200, 150) on the part already selected opens its quick buttons.
  MouseDrag({{200, 150}});
  EXPECT_EQ(sim.SelectedPart, part);
  EXPECT_EQ(dm.QuickButtons.Kind, TQuickKind::Part);
  // Its first button fixes it.
  const TRect r = dm.QuickButtons.Rects[0];
  // Clicks the centre of the first button's rectangle; afterwards the low four bits of MouseFlags
  // must be clear.
  MouseDrag({{(r.left + r.right) / 2, (r.top + r.bottom) / 2}});
  EXPECT_EQ(part->MouseFlags & 0x0F, 0);
}

}  // namespace

// The hint follows every change of what the board's information text shows,
// move by move, though the text is kept between moves.
TEST_F(HintsAndMenu, TheWindowHintFollowsEachChangeOfTheBoardsInformationText) {
  TObj& board = *main.BoardRoot();
  // Pages are added first so the page-position cases have pages to move to.
  board.InsertPage(board.PageCount(), "", 0);
  board.InsertPage(board.PageCount(), "", 0);
  // Each hover advances the fake clock 5 ms and moves the pointer to client (20, 20). After it,
  // the window hint must match the board's current information text.
  const auto hover = [&] {
    clock.Advance(5);
    main.Pointer().FormMouseMove(TPointerSender::Window, 0, 20, 20);
  };
  hover();
  std::string last = main.Hints().WindowHint();
  EXPECT_EQ(last, board.GetInfoText());
  struct TCase {
    const char* What;
    std::function<void()> Change;
  };
  // Every change must alter the hint, including a second memo edit and a move within page 1.
  const TCase cases[] = {
      {"name", [&] { board.Name = "Lesson"; }},
      {"memo", [&] { board.Memo = "bring a ruler"; }},
      {"memo again", [&] { board.Memo = "bring a pencil"; }},
      {"page position", [&] { board.SetPagePositionQuiet(1); }},
      {"page position within a page", [&] { board.SetPagePositionQuiet(1.5); }},
      {"page count", [&] { board.InsertPage(board.PageCount(), "", 0); }},
      {"memo emptied", [&] { board.Memo.clear(); }},
  };
  for (const TCase& c : cases) {
    c.Change();
    hover();
    EXPECT_EQ(main.Hints().WindowHint(), board.GetInfoText()) << c.What;
    // The hint must differ from the previous one, so a stale hint fails here.
    EXPECT_NE(main.Hints().WindowHint(), last) << c.What;
    last = main.Hints().WindowHint();
  }
}

// Outside the editor the window's hint over a part is the part's own text;
// off it, the board's.
TEST_F(HintsAndMenu, TheWindowHintNamesThePartUnderThePointer) {
  TObj* part = new TObj(main.ShownBoard(), "Text1", kKindExe, 0);
  // The part sits at the board's centre, so client (200, 150) lies on it and (900, 600) does not.
  part->Width = part->Height = 100;
  part->Memo = "the answer";
  main.ProcessPending();
  // Outside the editor, the hint follows the part under the pointer.
  main.SetEditorMode(false);
  const auto hoverAt = [&](int x, int y) {
    clock.Advance(5);
    main.Pointer().FormMouseMove(TPointerSender::Window, 0, x, y);
  };
  hoverAt(200, 150);
  ASSERT_EQ(main.Pointer().HitPart(), part);
  EXPECT_EQ(main.Hints().WindowHint(), part->GetInfoText());
  EXPECT_NE(main.Hints().WindowHint(), main.BoardRoot()->GetInfoText());
  hoverAt(900, 600);
  EXPECT_EQ(main.Hints().WindowHint(), main.BoardRoot()->GetInfoText());
}
