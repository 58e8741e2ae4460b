/*
 * Tests the rows of quick buttons that the engine shows beside the pointer. It checks where each
 * kind of row lands and how it is kept on the board, which options and taps bring a row up, what
 * each button does to parts, pages, pens and the drawing, and when a row times out or hides. The
 * fixture gives a shown board and a fixed bar, and the scale of slot 0 sets the button size. Tests
 * call ShowQuickButtons or PopUpQuickButtons, read dm.QuickButtons, and check deferred effects in
 * main.CommandQueue and main.EditPanelActions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "board/EngineFixture.h"
#include "script/run/SimMain.h"
#include "support/FakeClock.h"

namespace {

using Tool = ToolButtonCode;
using Kind = TQuickKind;

// An engine on a 1000 x 600 board whose bar holds the default layout along
// the top edge, slot i at x = 50 i, with quick buttons of every kind on.
class QuickButtonsTest : public EngineTest {
 protected:
  QuickButtonsTest() {
    board = Shown(1000, 600);
    // The next-pen test depends on this order, with Pen0 to Pen2 in slots 8 to 10.
    const std::vector<Tool> codes{Tool::Dialog, Tool::Magnifier, Tool::Record,     Tool::Undo,    Tool::Redo,
                                  Tool::Scissors, Tool::Arrow,   Tool::Eraser,     Tool::Pen0,    Tool::Pen1,
                                  Tool::Pen2,     Tool::PageUp,  Tool::PageNumber, Tool::PageDown};
    Layout(codes);
    // Every quick kind starts switched on. OptionsSwitchTheKindsOff replaces this value to refuse
    // some kinds.
    dm.OptionFlags = 0x1440;
    // With the arrow tool a short tap gives a ToolTap row, as the tap test expects.
    dm.CurrentTool = Tool::Arrow;
  }
  // ButtonCount is set from the vector, and slot i gets a 50-pixel square along the top edge. For
  // example, slot 2 becomes {100, 0, 150, 50}. Slots past the new count are not cleared.
  void Layout(const std::vector<Tool>& codes) {
    dm.ButtonCount = static_cast<std::int32_t>(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
      dm.ButtonCodes[i] = CodeNumber(codes[i]);
      dm.ToolBar().ButtonRects[i] = {static_cast<std::int32_t>(50 * i), 0, static_cast<std::int32_t>(50 * i + 50), 50};
    }
    dm.ToolBar().ToolButtonsVisible = true;
  }
  // Drag mode 4 in the low bits of MouseFlags means movable and 0 means fixed, as the move and
  // layer tests read them.
  TObj* Part(const char* name, int mouseFlags = 4) {
    TObj* part = new TObj(board, name, kKindExe, 0);
    part->Width = part->Height = 100;
    part->MouseFlags = static_cast<std::uint8_t>(mouseFlags);
    return part;
  }
  // A press and release on quick button i.
  void ClickQuickButton(int i) {
    // Clicks at the centre of button i. For a rect {425, 200, 475, 250} that is (450, 225).
    const TRect& r = dm.QuickButtons.Rects[static_cast<std::size_t>(i)];
    const double x = (r.left + r.right) / 2.0, y = (r.top + r.bottom) / 2.0;
    dm.PointerDown(x, y, 1, nullptr);
    // The fake clock moves 50 ms between press and release, which is far under the 750 ms tap
    // limit.
    clock.Advance(50);
    dm.PointerUp(x, y, 0, nullptr);
  }
  // The part's row shown at (500, 300), then its button i clicked.
  void ClickPartButton(int i) {
    // The fixed point (500, 300) is also what the move button posts back: 500 + 300 * 65536 =
    // 19661300.
    dm.ShowQuickButtons(Kind::Part, 500, 300);
    ClickQuickButton(i);
  }
  // True if any queued command has the code, whatever its place in the queue.
  bool Posted(TCommandCode code) const {
    for (const TPostedCommand& c : main.CommandQueue)
      if (c.Code == code) return true;
    return false;
  }

  TFakeClock clock;
  TObj* board = nullptr;
};

// A row's top sits two button heights above the pointer: 300 - 2 * 50 = 200 at scale 1, and 300 -
// 2 * 40 = 220 at scale 0.8. Three 50-pixel buttons centred on x = 500 span 425 to 575. Six
// buttons at scale 0.8 are 240 wide, from 400 to 640. At x = 10 the row is pushed in to start at
// 0, and at x = 990 it is pushed back to end at 1000.
TEST_F(QuickButtonsTest, RowsArePlacedBesideThePointerAndKeptOnTheBoard) {
  struct Case {
    const char* what;
    Kind kind;
    double scale, x, y;
    int count;
    std::int32_t left, top, right;
  };
  const Case cases[] = {
      {"one button above the point", Kind::Cut, 1, 500, 300, 1, 475, 200, 525},
      {"three page buttons", Kind::Page, 1, 500, 300, 3, 425, 200, 575},
      // Six part buttons are not centred: x - 125 to x + 175.
      {"six part buttons", Kind::Part, 1, 500, 300, 6, 375, 200, 675},
      {"six part buttons at scale 0.8", Kind::Part, 0.8, 500, 300, 6, 400, 220, 640},
      // Near the top the row moves down to y = 100 and away from the centre.
      {"near the top, left half", Kind::Page, 1, 200, 50, 3, 300, 0, 450},
      {"near the top, right half", Kind::Page, 1, 800, 50, 3, 550, 0, 700},
      {"near the top at scale 0.5", Kind::Page, 0.5, 200, 20, 3, 250, 0, 324},
      // Kept inside the board's width.
      {"at the left edge", Kind::Page, 1, 10, 300, 3, 0, 200, 150},
      {"at the right edge", Kind::Page, 1, 990, 300, 3, 850, 200, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case hides the previous row first, so ShowQuickButtons starts from nothing.
    dm.HideQuickButtons();
    // The scale of slot 0 alone sets the quick button size. The checked height is the truncated 50
    // * scale, so 0.8 gives 40.
    dm.ToolBar().SlotTransforms[0].Set(c.scale, 0, 0);
    // A nested part has six buttons.
    if (c.kind == Kind::Part) sim.SelectPart(new TObj(Part("p"), "child", kKindExe, 0));
    dm.ShowQuickButtons(c.kind, c.x, c.y);
    ASSERT_EQ(dm.QuickButtons.Kind, c.kind);
    ASSERT_EQ(dm.QuickButtons.Count, c.count);
    EXPECT_EQ(dm.QuickButtons.Union.left, c.left);
    EXPECT_EQ(dm.QuickButtons.Union.top, c.top);
    EXPECT_EQ(dm.QuickButtons.Union.right, c.right);
    EXPECT_EQ(dm.QuickButtons.Rects[0].Height(), static_cast<std::int32_t>(50 * c.scale));
  }
}

// At scale 0.8 the dialog button is 40 pixels square at (20, 20). The pointer at the board's
// bottom edge does not move it.
TEST_F(QuickButtonsTest, TheDialogButtonSitsInTheUpperLeftCorner) {
  dm.ToolBar().SlotTransforms[0].Set(0.8, 0, 0);
  dm.ShowQuickButtons(Kind::Dialog, 500, 600);
  EXPECT_EQ(dm.QuickButtons.Rects[0], (TRect{20, 20, 60, 60}));
}

// A lone part and a part holding only a pen stroke get five buttons. Holding a part, or being
// inside one, adds a sixth.
TEST_F(QuickButtonsTest, PartButtonsCountSixForANestedPartOrOneHoldingMoreThanDrawing) {
  struct Case {
    const char* what;
    int childKind;  // -1 none
    bool selectChild;
    int count;
  };
  const Case cases[] = {{"alone", -1, false, 5},
                        {"holding a pen stroke", kKindPen, false, 5},
                        {"holding a part", kKindExe, false, 6},
                        {"inside another part", kKindExe, true, 6}};
  for (const Case& c : cases) {
    dm.HideQuickButtons();
    TObj* outer = Part("outer");
    // childKind -1 leaves the outer part childless, and selectChild then selects nothing.
    TObj* child = c.childKind >= 0 ? new TObj(outer, "child", c.childKind, 0) : nullptr;
    sim.SelectPart(c.selectChild ? child : outer);
    dm.ShowQuickButtons(Kind::Part, 500, 300);
    EXPECT_EQ(dm.QuickButtons.Count, c.count) << c.what;
  }
}

// A refused kind leaves Kind at None rather than showing an empty row.
TEST_F(QuickButtonsTest, OptionsSwitchTheKindsOff) {
  dm.OptionFlags = 0x1400;  // tool buttons off
  dm.ShowQuickButtons(Kind::PenTap, 500, 300);
  EXPECT_EQ(dm.QuickButtons.Kind, Kind::None);
  dm.ShowQuickButtons(Kind::Page, 500, 300);
  EXPECT_EQ(dm.QuickButtons.Kind, Kind::Page);
  dm.HideQuickButtons();
  dm.OptionFlags = 0x1444;  // part buttons off
  dm.ShowQuickButtons(Kind::Page, 500, 300);
  EXPECT_EQ(dm.QuickButtons.Kind, Kind::None);
}

// The hold time is ReleaseTime minus PressTime. 750 ms still offers buttons and 751 ms does not. A
// tap on an unselected part offers nothing. The pen tool gets PenTap, while the eraser and arrow
// get ToolTap.
TEST_F(QuickButtonsTest, ATapOffersButtonsOnlyWithinHalfASecondAndAHalf) {
  struct Case {
    Tool tool;
    int held;
    bool tappedPart;
    Kind kind;
  };
  const Case cases[] = {
      {Tool::Arrow, 750, false, Kind::ToolTap}, {Tool::Arrow, 751, false, Kind::None},
      {Tool::Arrow, 100, true, Kind::None},     {Tool::Pen1, 100, false, Kind::PenTap},
      {Tool::Eraser, 100, false, Kind::ToolTap},
  };
  TObj* part = Part("p");
  for (const Case& c : cases) {
    dm.HideQuickButtons();
    dm.CurrentTool = c.tool;
    main.PressTime = 1000;
    main.ReleaseTime = 1000 + c.held;
    dm.PopUpQuickButtons(c.tappedPart ? part : nullptr, 500, 300);
    EXPECT_EQ(dm.QuickButtons.Kind, c.kind) << CodeNumber(c.tool) << " held " << c.held;
  }
  // A tap on the selected part (or inside it) offers its buttons, however
  // long it was held.
  dm.HideQuickButtons();
  TObj* child = new TObj(part, "child", kKindExe, 0);
  sim.SelectPart(part);
  // The hold is 5000 ms, far past the tap limit, yet a tap inside the selected part still gives
  // its row.
  main.ReleaseTime = main.PressTime + 5000;
  dm.PopUpQuickButtons(child, 500, 300);
  EXPECT_EQ(dm.QuickButtons.Kind, Kind::Part);
}

TEST_F(QuickButtonsTest, TheNextPenButtonCyclesThroughThePensOnTheBarAndTheEraser) {
  // The first click on the ToolTap row turns it into a NextPen row. Each further click selects the
  // shown NextPenCode and shows the following one, so six clicks record six steps of the cycle.
  const auto cycle = [this](Tool start) {
    std::vector<int> seen;
    dm.CurrentTool = Tool::Pen0;
    dm.LastPenSlot = start;
    dm.ShowQuickButtons(Kind::ToolTap, 500, 300);
    ClickQuickButton(0);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(dm.QuickButtons.Kind, Kind::NextPen);
      seen.push_back(CodeNumber(dm.NextPenCode));
      ClickQuickButton(0);
      EXPECT_EQ(CodeNumber(dm.CurrentTool), seen.back());
    }
    dm.HideQuickButtons();
    return seen;
  };
  // The default bar holds pens 6, 7 and 8.
  EXPECT_EQ(cycle(Tool::Pen0), (std::vector<int>{7, 8, 5, 6, 7, 8}));
  // With five pens on the bar and Pen2 as the last pen, the cycle moves on past the default pens
  // before wrapping.
  Layout({Tool::Arrow, Tool::Eraser, Tool::Pen0, Tool::Pen1, Tool::Pen2, Tool::Pen3, Tool::Pen4});
  EXPECT_EQ(cycle(Tool::Pen2), (std::vector<int>{9, 10, 5, 6, 7, 8}));
}

TEST_F(QuickButtonsTest, RemovingTheStrokeKeepsItForTheOneStepRestore) {
  // The region is measured against the snapshot. A row drawn from x = 100 to 199 at y = 300 gives
  // {100, 300, 200, 301}, with exclusive right and bottom edges.
  dm.SaveFullDrawSnapshot();
  for (int x = 100; x < 200; ++x) Draw(x, 300, 0xC3);
  dm.KeepStrokeRegion(false);
  EXPECT_EQ(dm.KeptStroke.Region, (TRect{100, 300, 200, 301}));
  const TBytes drawn = Drawing();
  dm.RemoveLastStroke();
  EXPECT_EQ(Drawing()[300 * 1000 + 150], 0);
  // The snapshot taken before the stroke brings the stroke back exactly.
  dm.RestoreDrawSnapshot();
  EXPECT_EQ(Drawing(), drawn);

  // A region taken before the planes changed size is left alone.
  for (int x = 100; x < 200; ++x) Draw(x, 400, 0xC3);
  dm.SaveDrawSnapshot();
  dm.KeepStrokeRegion(false);
  // Shrinking the planes to 800 pixels wide makes the kept region stale, so RemoveLastStroke must
  // leave the resized drawing untouched.
  dm.ResizeBoard(nullptr, {0, 0, 800, 600}, 800, 600);
  const TBytes resized = Drawing();
  dm.RemoveLastStroke();
  EXPECT_EQ(Drawing(), resized);
}

TEST_F(QuickButtonsTest, AStrokeThatChangedNothingKeepsAnEmptyRegion) {
  dm.SaveFullDrawSnapshot();
  dm.KeepStrokeRegion(false);
  EXPECT_TRUE(dm.KeptStroke.Region.IsEmpty());
  // An unchanged drawing yields an empty region whose left edge is the board width of 1000.
  EXPECT_EQ(dm.KeptStroke.Region.left, 1000);
  const TBytes before = Drawing();
  dm.RemoveLastStroke();
  EXPECT_EQ(Drawing(), before);
}

// Button 0 adds a page with no parts and moves to it. Button 1, used from page 0, inserts a copy
// holding the page's one part at index 1. Button 2 deletes the current page.
TEST_F(QuickButtonsTest, PageButtonsAddANewPageASamePageOrDeleteTheCurrentOne) {
  new TObj(board, "on0", kKindExe, 0);
  dm.ShowQuickButtons(Kind::Page, 500, 300);
  ClickQuickButton(0);
  ASSERT_EQ(board->PageCount(), 2);
  EXPECT_EQ(board->CurPage, 1);
  EXPECT_EQ(board->StatesOf(1), nullptr);

  board->SetPagePosition(0);
  dm.ShowQuickButtons(Kind::Page, 500, 300);
  ClickQuickButton(1);
  ASSERT_EQ(board->PageCount(), 3);
  EXPECT_EQ(board->CurPage, 1);
  ASSERT_NE(board->StatesOf(1), nullptr);
  EXPECT_EQ(board->StatesOf(1)->size(), 1u);

  dm.ShowQuickButtons(Kind::Page, 500, 300);
  ClickQuickButton(2);
  EXPECT_EQ(board->PageCount(), 2);
}

// Three clicks cycle the part from movable to fixed, to fixed and hidden, and back to movable and
// shown. Each click posts ReselectPart with the packed point so the row reopens.
TEST_F(QuickButtonsTest, TheMoveButtonFixesHidesAndFreesThePart) {
  TObj* part = Part("p", 4);
  sim.SelectPart(part);
  struct Step {
    int dragMode;
    bool hidden;
  };
  // Movable -> fixed -> fixed and hidden -> movable and shown.
  const Step steps[] = {{0, false}, {0, true}, {4, false}};
  for (const Step& s : steps) {
    ClickPartButton(0);
    EXPECT_EQ(part->MouseFlags & 0x0F, s.dragMode);
    EXPECT_EQ(part->Local != 0, s.hidden);
    // The buttons open again where they were.
    ASSERT_FALSE(main.CommandQueue.empty());
    EXPECT_EQ(main.CommandQueue.back().Code, TCommandCode::ReselectPart);
    EXPECT_EQ(main.CommandQueue.back().Argument.Number, 500 + 300 * 65536);
    EXPECT_EQ(dm.QuickButtons.Kind, Kind::Part);
    dm.HideQuickButtons();
  }
}

// The edit panel action is 24 while MouseModes is 0, and 25 once it is 1.
TEST_F(QuickButtonsTest, TheOperationButtonSwitchesInputByTheEditPanel) {
  TObj* part = Part("p");
  sim.SelectPart(part);
  ClickPartButton(1);
  ASSERT_EQ(main.EditPanelActions.size(), 1u);
  EXPECT_EQ(main.EditPanelActions[0].second, 24);
  part->MouseModes = 1;
  dm.HideQuickButtons();
  ClickPartButton(1);
  ASSERT_EQ(main.EditPanelActions.size(), 2u);
  EXPECT_EQ(main.EditPanelActions[1].second, 25);
}

// With two pages and a state on its parent's page, the first two clicks step the parent mouse mode
// to 7 and then 9. The third click falls back to edit panel action 24.
TEST_F(QuickButtonsTest, OnSeveralPagesTheOperationButtonStepsTheParentMode) {
  board->Pages.push_back(TPageEntry{});
  TObj* part = Part("p");
  StateOnParentPage(part, 1);
  sim.SelectPart(part);
  for (int expected : {7, 9}) {
    ClickPartButton(1);
    EXPECT_EQ(part->GetParentMouseMode(), expected);
    dm.HideQuickButtons();
  }
  ClickPartButton(1);
  ASSERT_EQ(main.EditPanelActions.size(), 1u);
  EXPECT_EQ(main.EditPanelActions[0].second, 24);
}

// "top" is created after "low", so "low" starts below it. A fixed part posts DrawToBack and a
// topmost movable part posts DrawToFront, and both deselect. A movable part that is not topmost is
// raised at once, stays selected and posts nothing.
TEST_F(QuickButtonsTest, TheLayerButtonDrawsFixedPartsBehindTopmostOnesInFrontAndRaisesOthers) {
  TObj* low = Part("low", 4);
  TObj* top = Part("top", 4);
  struct Case {
    TObj* part;
    int dragMode;
    TCommandCode posted;
  };
  const Case cases[] = {{low, 0, TCommandCode::DrawToBack}, {top, 4, TCommandCode::DrawToFront}};
  for (const Case& c : cases) {
    main.CommandQueue.clear();
    c.part->MouseFlags = static_cast<std::uint8_t>(c.dragMode);
    sim.SelectPart(c.part);
    ClickPartButton(3);
    EXPECT_TRUE(Posted(c.posted));
    EXPECT_EQ(sim.SelectedPart, nullptr);
  }
  // A movable part below another comes to the top of its page, selected.
  low->MouseFlags = 4;
  main.CommandQueue.clear();
  sim.SelectPart(low);
  ClickPartButton(3);
  EXPECT_TRUE(low->IsTopmost());
  EXPECT_EQ(sim.SelectedPart, low);
  EXPECT_TRUE(main.CommandQueue.empty());
}

// Button 2 posts InsertOrEditPart with argument 3. Button 4 deletes the part and hides the row.
TEST_F(QuickButtonsTest, TheLastButtonDeletesThePartAndTheDialogButtonAsksForThePartDialog) {
  TObj* part = Part("p");
  sim.SelectPart(part);
  ClickPartButton(2);
  ASSERT_TRUE(Posted(TCommandCode::InsertOrEditPart));
  EXPECT_EQ(main.CommandQueue.back().Argument.Number, 3);
  dm.HideQuickButtons();
  ClickPartButton(4);
  EXPECT_TRUE(board->Children.empty());
  EXPECT_EQ(dm.QuickButtons.Kind, Kind::None);
}

// Idle time is only checked when CheckToolButtonsIdle runs. The limits fall between 2999 and 3001
// ms for PenTap, and between 9990 and 10001 ms for Part.
TEST_F(QuickButtonsTest, ButtonsTimeOutAfterThreeSecondsAndPartButtonsAfterTen) {
  struct Case {
    Kind kind;
    int waited;
    bool shown;
  };
  const Case cases[] = {{Kind::PenTap, 2999, true}, {Kind::PenTap, 3001, false},
                        {Kind::Part, 9990, true},   {Kind::Part, 10001, false}};
  sim.SelectPart(Part("p"));
  for (const Case& c : cases) {
    dm.HideQuickButtons();
    dm.ShowQuickButtons(c.kind, 500, 300);
    clock.Advance(c.waited);
    dm.CheckToolButtonsIdle();
    EXPECT_EQ(dm.QuickButtons.Kind != Kind::None, c.shown) << QuickKindNumber(c.kind) << " " << c.waited;
  }
}

// Moving inside the hover area, or moving anywhere while pressed, keeps the row. An unpressed move
// 5 pixels past its right edge hides it.
TEST_F(QuickButtonsTest, LeavingTheHoverAreaWithoutAPressHidesThem) {
  dm.ShowQuickButtons(Kind::Page, 500, 300);
  const TRect h = dm.QuickButtons.HoverArea;
  dm.PointerMove(h.left + 1, h.top + 1, 0, nullptr);
  EXPECT_EQ(dm.QuickButtons.Kind, Kind::Page);
  dm.PointerMove(h.left + 1, h.top + 1, 1, nullptr);  // pressed: kept
  EXPECT_EQ(dm.QuickButtons.Kind, Kind::Page);
  dm.PointerMove(h.right + 5, h.top + 1, 0, nullptr);
  EXPECT_EQ(dm.QuickButtons.Kind, Kind::None);
  // The dialog button stays wherever the pointer goes.
  dm.ShowQuickButtons(Kind::Dialog, 500, 600);
  dm.PointerMove(900, 500, 0, nullptr);
  EXPECT_EQ(dm.QuickButtons.Kind, Kind::Dialog);
}

TEST_F(QuickButtonsTest, TheButtonUnderThePointerGivesTheHint) {
  dm.ShowQuickButtons(Kind::Page, 500, 300);
  const TRect r = dm.QuickButtons.Rects[2];
  // The hint comes from the quick button under the point, whichever bar code is passed.
  dm.GetButtonHint(Tool::NotOnBar, nullptr, r.left + 2, r.top + 2);
  EXPECT_EQ(dm.ToolBar().CurrentHint, "ページを削除します。");
  dm.GetButtonHint(Tool::PageDown, nullptr, r.left + 2, r.top + 2);
  EXPECT_EQ(dm.ToolBar().CurrentHint, "ページを削除します。");
}

// For a fixed part, face 3 is bar image 14 flipped top to bottom. Pixels of the key colour,
// sampled at (12, 12), become green with their alpha kept; for example, a key of 0xFF123456
// becomes 0xFF00FF00. Only opaque source pixels are compared, and at least one must be recoloured.
TEST_F(QuickButtonsTest, AFixedPartsLayerFaceIsTheDrawInFrontFaceUpsideDownInGreen) {
  TObj* part = Part("p", 0);
  sim.SelectPart(part);
  dm.ShowQuickButtons(Kind::Part, 500, 300);
  TImg face(50, 50);
  face.Fill(0);
  dm.DrawQuickButtonFace(face, 3, false);
  const TImg& arrow = *dm.ToolBar().ButtonImages[14];
  const std::uint32_t key = arrow.Pixels[12 * 50 + 12];
  int recoloured = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      const std::uint32_t from = arrow.Pixels[(49 - y) * 50 + x];
      if ((from >> 24) != 255) continue;
      const std::uint32_t expected = from == key ? ((from & 0xFF000000) | 0x00FF00) : from;
      EXPECT_EQ(face.Pixels[y * 50 + x], expected) << x << "," << y;
      recoloured += from == key;
    }
  EXPECT_GT(recoloured, 0);
}

TEST_F(QuickButtonsTest, PaintedButtonsShowOverTheBoardWithRoundedCorners) {
  dm.ShowQuickButtons(Kind::Page, 500, 300);
  const TRect r = dm.QuickButtons.Rects[0];
  // PaintBoard returns only the rect r, so pixel 0 is r's top-left corner. It must match the front
  // image there because of the rounded corner. Pixel (5, 25) must differ, because it shows the
  // face on its background.
  std::unique_ptr<TImg> painted = dm.PaintBoard(r);
  ASSERT_TRUE(painted);
  // The corner pixel is the board; the middle of the button is the face on
  // its light background.
  const std::uint32_t corner = painted->Pixels[0];
  const std::uint32_t middle = painted->Pixels[25 * painted->Width + 5];
  EXPECT_EQ(corner, dm.FrontImage->Pixels[r.top * 1000 + r.left]);
  EXPECT_NE(middle, dm.FrontImage->Pixels[(r.top + 25) * 1000 + r.left + 5]);
}

}  // namespace
