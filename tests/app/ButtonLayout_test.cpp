// The layout dialog of the tool-button bar.

#include <gtest/gtest.h>

#include "app/AppFixture.h"
#include "app/ProgramHosts.h"
#include "ui/panels/TmBtnConfigF.h"

namespace {

using C = ToolButtonCode;

// The fixture lays out a 400 x 300 board and runs the window's resize and pending work before each
// test. Members initialise in declaration order, so hosts exists before TmBtnConfigF() is called
// to bind the dialog.
class ButtonLayout : public AppTest {
 protected:
  ButtonLayout() {
    Board(400, 300);
    main.FormResize();
    main.ProcessPending();
  }
  // The count is the size of the vector even when ButtonCodes is shorter, and only as many codes
  // as the table holds are copied, so a test can store a count larger than the table.
  void Layout(std::vector<int> codes) {
    dm.ButtonCount = static_cast<std::int32_t>(codes.size());
    for (std::size_t i = 0; i < codes.size() && i < dm.ButtonCodes.size(); ++i) dm.ButtonCodes[i] = codes[i];
  }
  // A copy of the dialog's working list: until OK, the tests check the dialog, not dm.
  std::vector<C> Slots() const { return dialog.Slots; }

  TProgramHosts hosts;
  TTmBtnConfigF& dialog = TmBtnConfigF();
};

TEST_F(ButtonLayout, AddGoesAfterTheSelectedSlotAndMovesToTheNextCode) {
  Layout({1, 2, 0, 66, 67});
  // Each test calls this after Layout and before any click, so the dialog starts from the layout
  // just stored in dm.
  dialog.StartTimerTimer();
  // Slot 3 holds Undo. Adding Save puts it at index 4, right after Undo, and pushes Redo to index
  // 5; the chosen code then moves on to SaveAs.
  dialog.DispBtnListBoxClick(3);
  dialog.BtnListBoxClick(CodeNumber(C::Save));
  ASSERT_TRUE(dialog.AddEnabled);
  dialog.AddBtnClick();
  EXPECT_EQ(Slots(), (std::vector<C>{C::Dialog, C::Magnifier, C::Record, C::Undo, C::Save, C::Redo}));
  EXPECT_EQ(dialog.SelectedSlot, 4);
  EXPECT_EQ(dialog.SelectedCode, CodeNumber(C::SaveAs));
  // Without a selected slot the code goes last.
  dialog.DispBtnListBoxClick(-1);
  // With no slot selected, SaveAs is appended, making 7 slots.
  dialog.AddBtnClick();
  EXPECT_EQ(Slots().back(), C::SaveAs);
  // A code already in the bar cannot be added again.
  dialog.BtnListBoxClick(CodeNumber(C::Dialog));
  EXPECT_FALSE(dialog.AddEnabled);
  dialog.AddBtnClick();
  EXPECT_EQ(Slots().size(), 7u);
}

// Codes 14 to 45 fill 32 slots. The test expects Add to be off and a click on it to leave the size
// unchanged.
TEST_F(ButtonLayout, ABarOfThirtyTwoTakesNoMore) {
  std::vector<int> codes;
  for (int code = 14; code < 14 + 32; ++code) codes.push_back(code);
  Layout(codes);
  dialog.StartTimerTimer();
  dialog.BtnListBoxClick(CodeNumber(C::Pen0));
  EXPECT_FALSE(dialog.AddEnabled);
  dialog.AddBtnClick();
  EXPECT_EQ(Slots().size(), 32u);
}

TEST_F(ButtonLayout, DeletingTheLastSlotLeavesNoSelectionAndMovesStopAtTheEnds) {
  Layout({1, 2, 3});
  dialog.StartTimerTimer();
  // Slot 2 is the last of three, so Move Down is off. Moving it up swaps it with slot 1.
  dialog.DispBtnListBoxClick(2);
  EXPECT_FALSE(dialog.MoveDownEnabled);
  dialog.MoveUpBtnClick();
  EXPECT_EQ(Slots(), (std::vector<C>{C::Dialog, C::Scissors, C::Magnifier}));
  dialog.DispBtnListBoxClick(2);
  dialog.DelBtnClick();
  EXPECT_EQ(dialog.SelectedSlot, -1);
  EXPECT_FALSE(dialog.DelEnabled);
  // Once the last slot is deleted nothing is selected. After selecting slot 0, deleting it leaves
  // one slot and the selection stays at 0.
  dialog.DispBtnListBoxClick(0);
  EXPECT_FALSE(dialog.MoveUpEnabled);
  dialog.DelBtnClick();
  EXPECT_EQ(Slots(), std::vector<C>{C::Scissors});
  EXPECT_EQ(dialog.SelectedSlot, 0);
}

TEST_F(ButtonLayout, StandardLayoutThenOkWritesTheDefaultsWithoutKeyStrings) {
  Layout({20, 21});
  dm.KeyStringsOn = 1;
  dm.KeyStrings = {{6, "abc"}};
  dialog.StartTimerTimer();
  // This button loads the standard layout into the dialog. OK then writes the 14 default slots,
  // clears the key strings and turns them off.
  dialog.Button1Click();
  dialog.OKBtnClick();
  BoardConfig defaults;
  defaults.SetDefaultButtonLayout();
  ASSERT_EQ(dm.ButtonCount, 14);
  for (int slot = 0; slot < 14; ++slot) EXPECT_EQ(dm.SlotCode(slot), defaults.SlotCode(slot)) << slot;
  EXPECT_EQ(dm.KeyStringsOn, 0);
  EXPECT_TRUE(dm.KeyStrings.empty());
  EXPECT_TRUE(dialog.CloseRequested);
}

TEST_F(ButtonLayout, CancelWritesNothing) {
  Layout({1, 2, 5});
  dm.KeyStrings = {{5, "x"}};
  // The snapshot is compared through BoardConfig's own operator==, so any field Cancel writes
  // would show.
  const BoardConfig before = dm;
  dialog.StartTimerTimer();
  dialog.Button1Click();
  dialog.DispBtnListBoxClick(0);
  dialog.DelBtnClick();
  dialog.CancelBtnClick();
  EXPECT_TRUE(static_cast<const BoardConfig&>(dm) == before);
}

TEST_F(ButtonLayout, AStoredLayoutOutOfRangeIsHeldToItsTable) {
  std::vector<int> codes(40, 0);
  for (int i = 0; i < 40; ++i) codes[static_cast<std::size_t>(i)] = i;
  codes[3] = 99;  // no button
  codes[4] = -7;
  Layout(codes);
  dm.KeyStringsOn = 1;
  // Of these three key strings, the test expects only the one for code 7 to survive: the blank
  // text and code 500 are dropped.
  dm.KeyStrings = {{6, "  "}, {7, "ab"}, {500, "far"}};
  dialog.StartTimerTimer();
  // 40 codes are stored, including 99 and -7, but the dialog holds 30 slots, and OK writes back
  // that count with Eraser in slot 3.
  EXPECT_EQ(Slots().size(), 30u);
  EXPECT_EQ(dialog.KeyStrings.size(), 1u);
  dialog.OKBtnClick();
  EXPECT_EQ(dm.ButtonCount, 30);
  EXPECT_EQ(dm.SlotCode(3), C::Eraser);
  ASSERT_EQ(dm.KeyStrings.size(), 1u);
  EXPECT_EQ(dm.KeyStrings[0].Text, "ab");
}

TEST_F(ButtonLayout, AKeyStringEmptiedInTheMemoIsDropped) {
  Layout({6, 7});
  dm.KeyStringsOn = 1;
  dm.KeyStrings = {{6, "pen"}, {7, "marker"}};
  dialog.StartTimerTimer();
  dialog.DispBtnListBoxClick(0);
  EXPECT_EQ(dialog.KeyStringText, "pen");
  // The memo is changed to whitespace only. Selecting another slot commits it, and OK then drops
  // that key string, so only code 7 is left.
  dialog.KeyStringText = " \r\n";
  dialog.DispBtnListBoxClick(1);
  EXPECT_EQ(dialog.KeyStringText, "marker");
  dialog.OKBtnClick();
  ASSERT_EQ(dm.KeyStrings.size(), 1u);
  EXPECT_EQ(dm.KeyStrings[0].Code, 7);
}

}  // namespace
