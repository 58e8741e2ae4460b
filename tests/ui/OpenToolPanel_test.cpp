// The engine's panel step: the pen and eraser panel filled from the tool's
// slot, run through the desktop, and its choice carried out.

#include "ui/panels/OpenToolPanel.h"

#include "board/EngineFixture.h"
#include "board/PenSlots.h"
#include "parts/ImageObjData.h"
#include "support/FakeClock.h"
#include "ui/panels/TmExePanel.h"
#include "ui/panels/TmExePanel2F.h"
#include "ui/panels/TmExePanel3F.h"
#include "platform/ModalResult.h"

namespace {

using Tool = ToolButtonCode;
using B = TPenButton;

// Each test starts from a 400 by 300 board with the tool buttons hidden; the helpers below fill a
// pen slot, hold a tool, script the panel's answer and read the stored configuration back.
class ToolPanelTest : public EngineTest {
 protected:
  ToolPanelTest() {
    board = Attached(400, 300);
    dm.ToolBar().ToolButtonsVisible = false;
  }
  // Tests call this before Choose, so the panel opens from these values rather than the engine's
  // defaults.
  void Slot(Tool tool, std::uint8_t kind, std::int32_t size, std::int32_t colour, std::int32_t options) {
    SetPenSlot(dm, tool, kind, size, colour, options);
  }
  void Choose(Tool tool) { HoldTool(dm, tool); }
  // The panel answered as a user would: shown, then the action.
  void Answer(std::function<void(TTmExePanelF&)> action) {
    // The callback runs in place of the modal loop. FormShow comes first so the panel's fields are
    // filled from the slot before the action reads or changes them. Every answer returns OK, so in
    // these tests the panel's own buttons decide what is kept.
    desktop.AnswerPanel<TTmExePanelF>([action](TTmExePanelF& panel) {
      panel.FormShow();
      action(panel);
      return kModalOk;
    });
  }
  // Reads the configuration stream from the board's file, so a test can check that a choice
  // reached the stored file and not only the engine's slots.
  BoardConfig StoredConfig() {
    BoardConfig config;
    TVFile stream(board->GetPFile(), kConfigStream);
    ReadBoardConfigFrom(stream, config, 1280, 800);
    return config;
  }

  // Reassigned by the loops that call Attached again, so the helpers always act on the newest
  // board.
  TObj* board = nullptr;
};

// The slot holds 0x112233 and the panel shows 0x332211, while the committed red is 0xFF0000 in the
// slot. The panel therefore works in the swapped byte order, and the commit swaps back.
TEST_F(ToolPanelTest, TheChosenKindSizeAndColourGoIntoThePenSlotAndTheBoard) {
  Slot(Tool::Pen1, 1, 1, 0x112233, 1);
  Choose(Tool::Pen1);
  TTmExePanelF* shown = nullptr;
  desktop.AnswerPanel<TTmExePanelF>([&](TTmExePanelF& panel) {
    shown = &panel;
    EXPECT_EQ(panel.Mode, TTmExePanelF::kPenMode);
    EXPECT_EQ(panel.PenKind, 1);
    EXPECT_EQ(panel.PenSize, 1);
    EXPECT_EQ(panel.PenOptions, 1);
    EXPECT_EQ(panel.Colour, 0x332211);  // red in the low byte
    panel.FormShow();
    // Size buttons count from one and sizes from zero: PenSize3Btn gives size 2.
    panel.PenTypeBtnClick(B::PenType2Btn);
    panel.PenTypeBtnClick(B::PenSize3Btn);
    // Row 3, column 0: red at its fourth level.
    panel.Shape1MouseDown(24, TPanelMouseButton::Left);
    panel.Shape1MouseUp(24);
    EXPECT_TRUE(panel.CloseRequested);
    return kModalOk;
  });
  OpenToolPanel(dm);
  ASSERT_NE(shown, nullptr);
  // panels() lists every panel shown, so the scissors or edit panel did not open as well.
  ASSERT_EQ(desktop.panels().size(), 1u);
  const std::size_t slot = PenSlotIndex(Tool::Pen1);
  EXPECT_EQ(dm.PenKind[slot], 2);
  EXPECT_EQ(dm.PenSize[slot], 2);
  EXPECT_EQ(dm.PenColor[slot], 0xFF0000);
  EXPECT_EQ(dm.PenOptions[slot], 1);
  const BoardConfig stored = StoredConfig();
  EXPECT_EQ(stored.PenKind[slot], 2);
  EXPECT_EQ(stored.PenColor[slot], 0xFF0000);
}

// Cancel after a kind click keeps the slot's kind 1. The second answer shows the commit checks
// each field on its own.
TEST_F(ToolPanelTest, CloseKeepsTheSlotAndValuesOutOfRangeNeverReachIt) {
  Slot(Tool::Pen0, 1, 3, 0x000000, 0);
  Choose(Tool::Pen0);
  Answer([](TTmExePanelF& panel) {
    panel.PenTypeBtnClick(B::PenType5Btn);
    panel.PenConfigCancelBtnClick();
  });
  OpenToolPanel(dm);
  const std::size_t slot = PenSlotIndex(Tool::Pen0);
  EXPECT_EQ(dm.PenKind[slot], 1);
  EXPECT_EQ(dm.PenSize[slot], 3);

  // A caller's stray values: the colour commits without the bits above it,
  // the rest stays.
  Answer([](TTmExePanelF& panel) {
    // None of these three values is committed; the slot keeps 1, 3 and 0.
    panel.PenKind = 11;
    panel.PenSize = 8;
    panel.PenOptions = 0x901;
    // 0x7F00FF11 loses its top byte, giving 0x00FF11, and the byte swap then gives the stored
    // 0x11FF00.
    panel.Colour = panel.Choice = 0x7F00FF11;
  });
  OpenToolPanel(dm);
  EXPECT_EQ(dm.PenKind[slot], 1);
  EXPECT_EQ(dm.PenSize[slot], 3);
  EXPECT_EQ(dm.PenOptions[slot], 0);
  EXPECT_EQ(dm.PenColor[slot], 0x11FF00);
}

TEST_F(ToolPanelTest, TheEraserPanelClearsOrStoresTheSize) {
  // The eraser keeps its size in entry 0 of PenSize, not in a slot found through PenSlotIndex.
  dm.PenSize[0] = 2;
  Choose(Tool::Eraser);
  // Drawing first makes a clear visible as an all-zero buffer, and lets a size choice be checked
  // as leaving the drawing alone.
  Draw(10, 10, 0xC3);
  const TBytes drawn = Drawing();

  // A size runs nothing and is kept; so is the size with "キャンセル".
  Answer([](TTmExePanelF& panel) {
    EXPECT_EQ(panel.Mode, TTmExePanelF::kEraserMode);
    // The panel opens on the slot's size of 2.
    EXPECT_EQ(panel.EraseSizeDown(), 2);
    panel.EraseSizeBtnClick(9);
  });
  OpenToolPanel(dm);
  EXPECT_EQ(dm.PenSize[0], 9);
  // The size choice commits at once, and the engine's eraser width follows it.
  EXPECT_EQ(dm.EraserWidth(), 32);
  EXPECT_EQ(Drawing(), drawn);
  Answer([](TTmExePanelF& panel) { panel.CloseBtnClick(); });
  OpenToolPanel(dm);
  EXPECT_EQ(Drawing(), drawn);
  // Close leaves the size committed by the earlier answer in the stored file as well.
  EXPECT_EQ(StoredConfig().PenSize[0], 9);

  Answer([](TTmExePanelF& panel) {
    // Clearing is offered only because the page holds a drawing.
    EXPECT_TRUE(panel.EraseAllEnabled);
    // Button 1 zeroes the whole drawing buffer and leaves the eraser size at 9.
    panel.AnimConfigBtnClick(1);
  });
  OpenToolPanel(dm);
  EXPECT_EQ(Drawing(), TBytes(Drawing().size(), 0));
  EXPECT_EQ(dm.PenSize[0], 9);
}

TEST_F(ToolPanelTest, TheUndoClearTakesAwayUndoAndRedo) {
  Choose(Tool::Eraser);
  dm.SetUndoRedoState(true, true);
  Answer([](TTmExePanelF& panel) {
    EXPECT_TRUE(panel.DeleteUndoBuffEnabled);
    // Button 8 is offered because undo or redo is available, and it clears both.
    panel.AnimConfigBtnClick(8);
  });
  OpenToolPanel(dm);
  EXPECT_FALSE(dm.ToolBar().UndoAvailable);
  EXPECT_FALSE(dm.ToolBar().RedoAvailable);
}

// These tools return without showing a panel, so no answer is scripted.
TEST_F(ToolPanelTest, OtherToolsOpenNoPanel) {
  for (Tool tool : {Tool::Arrow, Tool::Magnifier}) {
    Choose(tool);
    OpenToolPanel(dm);
  }
  EXPECT_TRUE(desktop.panels().empty());
}

// The scissors tool shows TTmExePanel2F instead, answered here by a button number.
TEST_F(ToolPanelTest, TheScissorsPanelMakesThePageAPartAtThePointerOrCapturesTheScreen) {
  main.ShownBoard = board;
  new TObj(board, "P", kKindText, 0);
  Choose(Tool::Scissors);
  const auto choose = [&](std::size_t button) {
    desktop.AnswerPanel<TTmExePanel2F>([button](TTmExePanel2F& panel) {
      panel.FormShow();
      panel.ButtonClick(button);
      return kModalOk;
    });
    OpenToolPanel(dm);
  };
  choose(3);
  ASSERT_EQ(main.Insertions.size(), 1u);
  EXPECT_EQ(main.Insertions[0].Part, board);
  EXPECT_EQ(main.Insertions[0].Target, board);
  // Button 3 inserts the shown board into itself once, with placement 110.
  EXPECT_EQ(main.Insertions[0].Placement, 110);

  // Without a registered capture form nothing is captured, and nothing else happens.
  const std::size_t parts = board->Children.size();
  // Button 0 with no capture form registered adds no child and no insertion. The panel was still
  // shown, as the second entry in panels().
  choose(0);
  EXPECT_EQ(board->Children.size(), parts);
  EXPECT_EQ(main.Insertions.size(), 1u);
  ASSERT_EQ(desktop.panels().size(), 2u);
  EXPECT_EQ(desktop.panels()[1], typeid(TTmExePanel2F));
}

// The eraser panel's buttons by what the page holds.
TEST_F(ToolPanelTest, TheClearButtonsAreEnabledByWhatThePageHolds) {
  // Each case sets up one kind of page content and gives the four enabled flags expected after
  // FormShow.
  struct Case {
    const char* what;
    std::function<void()> page;
    bool front, background, swap, undo;
  };
  const Case cases[] = {
      {"an empty page", [] {}, false, false, false, false},
      {"a drawing", [this] { Draw(1, 1, 0x41); }, true, false, true, false},
      {"a see-through page", [this] { board->SetPageBackground(1, nullptr); }, false, true, true,
       false},
      {"a file background", [this] { board->SetPageBackground(2, nullptr); }, false, true, true,
       false},
      {"a camera page", [this] { board->SetPageBackground(3, nullptr); }, false, true, true, false},
      {"one pixel of background picture",
       [this] {
         TImg picture(400, 300);
         // Only the bottom-right pixel, index 400 * 299 + 399, is non-zero.
         picture.Pixels[400 * 299 + 399] = 0x01000000;
         board->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
       },
       false, true, true, false},
      {"a part in the background layer",
       [this] { (new TObj(board, "Back", kKindControl, 0))->SetMouseDragMode(5, nullptr); }, false,
       true, true, false},
      {"a movable part", [this] { (new TObj(board, "Part", kKindControl, 0))->SetMouseDragMode(4, nullptr); },
       false, false, false, false},
      {"undo possible", [this] { dm.SetUndoRedoState(true, false); }, false, false, false, true},
      {"redo possible", [this] { dm.SetUndoRedoState(false, true); }, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh board per case keeps content from earlier cases out of the flags.
    board = Attached(400, 300);
    // The undo state lives on the engine, not the board, so it must be reset here as well.
    dm.SetUndoRedoState(false, false);
    c.page();
    // The panel is built directly, not through OpenToolPanel, and FormShow alone sets the flags
    // from the current board.
    TTmExePanelF panel;
    panel.ClearChoice();
    panel.Mode = TTmExePanelF::kEraserMode;
    panel.FormShow();
    EXPECT_EQ(panel.BoardRoot.Get(), board);
    EXPECT_EQ(panel.EraseAllEnabled, c.front);
    EXPECT_EQ(panel.EraseBKEnabled, c.background);
    EXPECT_EQ(panel.SwapDrawBkEnabled, c.swap);
    // Across the cases, swap is set whenever front or background is, and undo whenever undo or
    // redo is possible.
    EXPECT_EQ(panel.DeleteUndoBuffEnabled, c.undo);
  }
}

// What each pen kind draws at two sizes chosen in the panel: the rows a
// horizontal stroke covers across its middle, and its alpha level there.
TEST_F(ToolPanelTest, EachKindsChosenSizeChangesTheStroke) {
  struct Case {
    const char* what;
    std::vector<TPenButton> clicks;  // from a pen of size 0
    int rows;
    int alpha;
  };
  // Pressing a kind button again moves to another kind: PenType2Btn once gives the marker, twice
  // the drop pen. Some kinds come with a size of their own, such as the straight marker's 4.
  const Case cases[] = {
      {"pen, size 1", {B::PenSize2Btn}, 3, 3},
      {"pen, size 6", {B::PenSize7Btn}, 41, 3},
      {"marker, size 1", {B::PenType2Btn, B::PenSize2Btn}, 3, 1},
      {"marker, size 5", {B::PenType2Btn, B::PenSize6Btn}, 21, 1},
      // The drop pen's width follows the speed (here 4 pixels each 20 ms).
      {"drop pen, size 1", {B::PenType2Btn, B::PenType2Btn, B::PenSize2Btn}, 5, 3},
      {"drop pen, size 6", {B::PenType2Btn, B::PenType2Btn, B::PenSize7Btn}, 25, 3},
      {"straight marker, size 1", {B::PenType3Btn, B::PenSize2Btn}, 5, 1},
      {"straight marker, size 4", {B::PenType3Btn}, 21, 1},
      {"straight line, size 2", {B::PenType3Btn, B::PenType3Btn, B::PenSize3Btn}, 7, 3},
      {"straight line, size 5", {B::PenType3Btn, B::PenType3Btn, B::PenSize6Btn}, 41, 3},
      {"hide pen, line width 1", {B::PenType4Btn, B::PenType4Btn, B::PenSize1Btn}, 21, 1},
      {"hide pen, line width 5", {B::PenType4Btn, B::PenType4Btn}, 61, 1},
      {"transparent pen, line width 2", {B::PenType5Btn, B::PenType5Btn, B::PenSize2Btn}, 31, 1},
      {"transparent pen, line width 8", {B::PenType5Btn, B::PenType5Btn, B::PenSize8Btn}, 91, 1},
  };
  TFakeClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board = Attached(400, 300);
    dm.ToolBar().ToolButtonsVisible = false;
    // Each case starts from kind 1 at size 0, so the clicks alone decide the result.
    Slot(Tool::Pen2, 1, 0, 0x000000, 0);
    Choose(Tool::Pen2);
    Answer([&c](TTmExePanelF& panel) {
      for (TPenButton click : c.clicks) panel.PenTypeBtnClick(click);
      panel.PenOKBtnClick();
    });
    OpenToolPanel(dm);

    dm.PointerDown(100, 150, 1, nullptr);
    // This makes 50 moves of 4 pixels, 20 ms apart, from 104 to 300.
    for (int x = 104; x <= 300; x += 4) {
      clock.Advance(20);
      dm.PointerMove(x, 150, 1, nullptr);
    }
    int rows = 0;
    // Column 200 lies midway along the stroke, away from both of its ends.
    for (int y = 0; y < dm.DrawHeight; ++y) rows += dm.DrawBuffer[y * dm.DrawWidth + 200] != 0;
    EXPECT_EQ(rows, c.rows);
    // The top two bits of a byte are its alpha level, 0 to 3.
    EXPECT_EQ(dm.DrawBuffer[150 * dm.DrawWidth + 200] >> 6, c.alpha);
    clock.Advance(20);
    // The checks come before release, so they measure the stroke as drawn, not as finished.
    dm.PointerUp(300, 150, 0, nullptr);
  }
}

// The kinds that make parts hand their strokes to the figure and text code.
TEST_F(ToolPanelTest, TheFigurePenBucketAndTextPenReachThePartsTheyMake) {
  struct Case {
    const char* what;
    std::vector<TPenButton> clicks;
    int figureChildren;  // children of the figure part made, -1 none
    bool textCommand;
  };
  // The bucket makes a part only at size 2; at its own size it fills the drawing.
  const Case cases[] = {
      {"figure pen", {B::PenType6Btn}, 1, false},
      {"bucket making a filled part", {B::PenType7Btn, B::PenSize3Btn}, 2, false},
      {"bucket filling the drawing", {B::PenType7Btn}, -1, false},
      {"text pen", {B::PenType8Btn}, -1, true},
  };
  TFakeClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board = Attached(400, 300);
    dm.ToolBar().ToolButtonsVisible = false;
    // Cleared so a command posted by an earlier case cannot count for this one.
    main.CommandQueue.clear();
    Slot(Tool::Pen3, 1, 1, 0xFF0000, 0);
    Choose(Tool::Pen3);
    // As the click on the tool's button that opens the panel does.
    dm.Figure.Discard();
    Answer([&c](TTmExePanelF& panel) {
      for (TPenButton click : c.clicks) panel.PenTypeBtnClick(click);
      panel.PenOKBtnClick();
    });
    OpenToolPanel(dm);
    dm.PointerDown(100, 100, 1, nullptr);
    for (int i = 1; i <= 20; ++i) {
      clock.Advance(20);
      // 20 diagonal moves end at the (200, 180) given to PointerUp.
      dm.PointerMove(100 + 5 * i, 100 + 4 * i, 1, nullptr);
    }
    clock.Advance(20);
    dm.PointerUp(200, 180, 0, nullptr);
    // The board's first child, if any, is taken as the part the stroke made.
    const TObj* figure = board->Children.empty() ? nullptr : board->Children.front();
    if (c.figureChildren < 0) {
      EXPECT_EQ(figure, nullptr);
    } else {
      ASSERT_NE(figure, nullptr);
      EXPECT_EQ(figure->Kind, kKindFigure);
      EXPECT_EQ(static_cast<int>(figure->Children.size()), c.figureChildren);
    }
    const bool text = std::any_of(main.CommandQueue.begin(), main.CommandQueue.end(),
                                  [](const TPostedCommand& item) { return item.Code == TCommandCode::EditTextPart; });
    EXPECT_EQ(text, c.textCommand);
  }
}

TEST_F(ToolPanelTest, TheEditPanelWaitsWhileThePenPanelIsOnTheScreen) {
  Choose(Tool::Pen1);
  // Starts true, so the check fails if the answer never ran.
  bool editPanelInside = true;
  Answer([&](TTmExePanelF&) {
    // Asked for while the pen panel shows (a queued command, a key).
    RunEditPanel(dm, nullptr, 0);
    // panels() counts every panel shown so far, so more than one means the edit panel opened
    // inside.
    editPanelInside = desktop.panels().size() > 1;
  });
  OpenToolPanel(dm);
  EXPECT_FALSE(editPanelInside);
  // Once the pen panel closed the edit panel comes again.
  desktop.AnswerPanel<TTmExePanel3F>([](TTmExePanel3F&) { return kModalCancel; });
  RunEditPanel(dm, nullptr, 0);
  // The pen panel and the edit panel, in the order shown.
  ASSERT_EQ(desktop.panels().size(), 2u);
  EXPECT_EQ(desktop.panels()[1], std::type_index(typeid(TTmExePanel3F)));
}

}  // namespace
