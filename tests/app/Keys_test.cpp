/*
 * Drives the keyboard and wheel handlers of the main window's key routing against the input
 * fixture's program and checks speed, volume, run pause, part selection and list-board paging.
 * Each key is passed in a variable because the handlers take it by reference and may clear it,
 * which the Pause test checks. Each test sets up only what it needs on the shared fixture objects
 * main, sim and dm.
 */
#include <gtest/gtest.h>

#include "app/InputFixture.h"
#include "app/CommandQueue.h"
#include "app/KeyRouting.h"

namespace {

using Keys = InputTest;

TEST_F(Keys, CtrlArrowsStepSpeedAndVolumeWithinTheirRanges) {
  struct Case {
    int key;
    std::uint16_t shift;
    int before, after;
  };
  // Below 10 the step is one (10 down to 9, 9 up to 10), and from 10 up it is ten (10 up to 20, 50
  // down to 40). Shift forces single steps (100 to 101). The result is kept in range: 495 ends at
  // 500, and 0 stays 0.
  const Case speed[] = {{kVkLeft, kCtrlKey, 10, 9},   {kVkRight, kCtrlKey, 9, 10},  {kVkRight, kCtrlKey, 10, 20},
                        {kVkRight, kCtrlKey | kShiftKey, 100, 101}, {kVkRight, kCtrlKey, 495, 500},
                        {kVkLeft, kCtrlKey, 0, 0},    {kVkLeft, kCtrlKey, 50, 40}};
  for (const Case& c : speed) {
    main.SetSpeed(c.before);
    int key = c.key;
    main.Keys().FormKeyDown(key, c.shift);
    EXPECT_EQ(main.Speed(), c.after) << c.before;
  }
  // The last speed case, 50 down to 40, is also the speed the simulation was given.
  EXPECT_EQ(sim.ConfiguredRunSpeed, 40);
  // Volume stays within 0..100: 95 plus ten stops at 100, and 3 minus ten stops at 0. Shift again
  // steps by one (50 to 49).
  const Case volume[] = {{kVkUp, kCtrlKey, 95, 100}, {kVkDown, kCtrlKey, 3, 0}, {kVkDown, kCtrlKey | kShiftKey, 50, 49}};
  for (const Case& c : volume) {
    main.SetVolume(c.before);
    int key = c.key;
    main.Keys().FormKeyDown(key, c.shift);
    EXPECT_EQ(main.Volume(), c.after) << c.before;
  }
  // Not adjustable, or without Ctrl: unchanged.
  main.SetVolume(-1);
  int key = kVkUp;
  main.Keys().FormKeyDown(key, kCtrlKey);
  EXPECT_EQ(main.Volume(), -1);
  main.SetSpeed(100);
  key = kVkRight;
  main.Keys().FormKeyDown(key, 0);
  EXPECT_EQ(main.Speed(), 100);
}

TEST_F(Keys, WithAPartSelectedCtrlArrowsChangeNothing) {
  TObj* part = new TObj(main.ShownBoard(), "part", kKindExe, 0);
  sim.SelectPart(part);
  main.SetSpeed(100);
  int key = kVkRight;
  main.Keys().FormKeyDown(key, kCtrlKey);
  EXPECT_EQ(main.Speed(), 100);
}

TEST_F(Keys, PauseTogglesTheRunFromAnySourceAndIsConsumed) {
  int key = kVkPause;
  main.Keys().FormKeyDown(key, 0);
  // A handled Pause is cleared to 0 so no later handler sees it. The dialog path below toggles the
  // run back.
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(sim.IsRunPaused());
  key = kVkPause;
  main.Keys().ForwardDialogKeyDown(key, true, 0);
  EXPECT_FALSE(sim.IsRunPaused());
}

TEST_F(Keys, KeysWaitWhileInputIsBlocked) {
  // A blocking command waits in the queue.
  main.Commands().PostCommand(nullptr, nullptr, TCommandCode::Save);
  ASSERT_TRUE(main.Commands().InputBlocked());
  int key = kVkPause;
  main.Keys().FormKeyDown(key, 0);
  // Unlike the consumed Pause of the test before, the key is left as it was.
  EXPECT_EQ(key, kVkPause);
  EXPECT_FALSE(sim.IsRunPaused());
}

TEST_F(Keys, TabWalksTheSelectionThroughThePageAndOffItsEnd) {
  TObj* a = new TObj(main.ShownBoard(), "a", kKindExe, 0);
  TObj* b = new TObj(main.ShownBoard(), "b", kKindExe, 0);
  // Tab on key-up goes to the next part. Past the last part it goes to no selection, then wraps
  // round to the first.
  const TObj* expected[] = {a, b, nullptr, a};
  for (const TObj* part : expected) {
    int key = kVkTab;
    main.Keys().FormKeyUp(key, 0);
    EXPECT_EQ(sim.SelectedPart, part);
  }
  int key = kVkTab;
  // From the first part, Shift+Tab goes to no selection. Pressed once more, it wraps to the last
  // part, b.
  main.Keys().FormKeyUp(key, kShiftKey);
  EXPECT_EQ(sim.SelectedPart, nullptr) << "before the first";
  main.Keys().FormKeyUp(key, kShiftKey);
  EXPECT_EQ(sim.SelectedPart, b);
  // A dialog's Tab never moves the selection.
  main.Keys().HandleKeyUp(key, 0, 3);
  EXPECT_EQ(sim.SelectedPart, b);
}

TEST_F(Keys, UnknownKeysDoNothing) {
  // These codes lie outside any key that is handled. Held with every modifier, they change neither
  // the selection nor the speed of 100.
  for (int code : {0, -1, 0x7FFFFFFF, 0xE8}) {
    int key = code;
    main.Keys().FormKeyDown(key, kCtrlKey | kShiftKey | kAltKey);
    main.Keys().FormKeyUp(key, 0);
    char32_t character = static_cast<char32_t>(code);
    main.Keys().FormKeyPress(character);
  }
  EXPECT_EQ(sim.SelectedPart, nullptr);
  EXPECT_EQ(main.Speed(), 100);
}

TEST_F(Keys, TheWheelTurnsTheListBoardOnePageANotchWithinItsPages) {
  main.SetEditorMode(false);
  main.SetListBoardMode(true);
  TObj* root = main.BoardRoot();
  while (root->PageCount() < 3) root->Pages.push_back(TPageEntry{});
  EXPECT_TRUE(main.Keys().FormMouseWheelUp(0, 10, 10));
  EXPECT_EQ(root->CurPage, 0);
  // Wheel down turns one page per notch and stays on the last page, 2. Wheel up on page 0 already
  // stayed at 0.
  for (int expected : {1, 2, 2}) {
    EXPECT_TRUE(main.Keys().FormMouseWheelDown(0, 10, 10));
    EXPECT_EQ(root->CurPage, expected);
  }
  // With NoSpaceKeyPaging set, the wheel is not handled: the call returns false and the page
  // stays.
  dm.NoSpaceKeyPaging = 1;
  EXPECT_FALSE(main.Keys().FormMouseWheelUp(0, 10, 10));
  EXPECT_EQ(root->CurPage, 2);
}

}  // namespace
