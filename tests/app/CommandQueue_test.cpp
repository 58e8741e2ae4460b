/*
 * Tests the window's command queue through the TShownBoardProgram fixture. It covers posting
 * codes, which first code blocks input, running passes with ProcessPending, and what a throwing
 * command or a raised hold does to a pass. The fixture registers three handlers on codes the
 * window has no name for, and each appends its code's number to Ran, so tests can check which
 * commands ran and in what order. A command posted while a pass runs waits for the next pass.
 * After a throw, the remaining commands stay queued, and the busy depth and message pump guard are
 * back at zero.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CommandDispatcher.h"
#include "app/CommandQueue.h"
#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "app/CommandQueue.h"
#include "app/PointerRouting.h"
#include "app/ShownBoardProgram.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "journal/UndoHistory.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"

namespace {

// A code without a name: the window runs it as nothing.
constexpr TCommandCode Unnamed(int number) { return static_cast<TCommandCode>(number); }
// Ran stores these numbers, so an expected {80} refers to kPostsAnother and {80, 81} means it ran
// and then its posted command ran.
constexpr TCommandCode kThrows = Unnamed(79);
constexpr TCommandCode kPostsAnother = Unnamed(80);
constexpr TCommandCode kPosted = Unnamed(81);

// The protected base supplies main, board, sim and dm, which the tests use directly.
class CommandQueue : public ::testing::Test, protected TShownBoardProgram {
 protected:
  CommandQueue() {
    // Three commands of the test's own, on codes the window runs as
    // nothing: one posts another, one throws; every one run is noted.
    main.Dispatcher().Register(kPostsAnother, [this](TEventData& item) {
      Ran.push_back(CodeNumber(item.Code));
      // Posting from inside a handler; CommandsPostedDuringAPassRunInTheNextPass shows this
      // command does not run in the same pass.
      main.Commands().PostCommand(nullptr, 0, kPosted);
    });
    main.Dispatcher().Register(kPosted, [this](TEventData& item) { Ran.push_back(CodeNumber(item.Code)); });
    // It fails in the middle of its work, its holds still raised.
    main.Dispatcher().Register(kThrows, [this](TEventData& item) {
      Ran.push_back(CodeNumber(item.Code));
      // Raising the busy hold and blocking the pump before throwing lets
      // AThrowingCommandResetsTheInputStateAndLeavesTheRestQueued check that ProcessPending drops
      // both back to zero.
      main.Busy().Raise();
      BlockMessagePump();
      throw std::runtime_error("command failed");
    });
  }
  // Puts the busy depth and the run flags back at teardown, in case a test left them raised.
  ~CommandQueue() override {
    main.Busy().SetDepth(0);
    sim.RunInProgress = false;
    sim.RunLive = false;
  }

  // Created on the board, so commands that name it find it there.
  TObj* part = new TObj(board.get(), "part", kKindExe, 0);
  std::vector<int> Ran;
};

// Only the first code posted into an empty queue decides: PopupMenu and the unnamed codes 78 and
// 200 do not block, while Save, ShowCommandDialog and unnamed 77 do. A non-blocking code followed
// by Save stays unblocked. Clear empties the queue so each case starts from nothing, and any post
// leaves work pending.
TEST_F(CommandQueue, OnlyABlockingCodeIntoAnEmptyQueueBlocksInput) {
  using C = TCommandCode;
  struct TCase {
    std::vector<C> codes;
    bool blocked;
  };
  for (const TCase& c : {TCase{{C::PopupMenu}, false}, TCase{{C::Save}, true}, TCase{{C::ShowCommandDialog}, true},
                         TCase{{Unnamed(77)}, true}, TCase{{Unnamed(78)}, false}, TCase{{Unnamed(200)}, false},
                         TCase{{C::PopupMenu, C::Save}, false}, TCase{{C::Save, C::PopupMenu}, true}}) {
    main.Commands().Clear();
    for (C code : c.codes) main.Commands().PostCommand(nullptr, 0, code);
    EXPECT_EQ(main.Commands().InputBlocked(), c.blocked) << "first code " << CodeNumber(c.codes.front());
    EXPECT_TRUE(main.WorkPending());
  }
}

TEST_F(CommandQueue, CommandsPostedDuringAPassRunInTheNextPass) {
  main.Commands().PostCommand(nullptr, 0, kPostsAnother);
  // A code nothing handles is taken out and runs as nothing.
  main.Commands().PostCommand(nullptr, 0, Unnamed(200));
  main.ProcessPending();
  // Only code 80 ran: its posted kPosted waits in the queue, and code 200 was taken out without
  // recording anything.
  EXPECT_EQ(Ran, (std::vector<int>{80}));
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  EXPECT_EQ(main.Commands().Queued().front().Code, kPosted);
  EXPECT_FALSE(main.Commands().InputBlocked());
  EXPECT_TRUE(main.WorkPending());
  main.ProcessPending();
  EXPECT_EQ(Ran, (std::vector<int>{80, 81}));
  EXPECT_TRUE(main.Commands().Queued().empty());
}

TEST_F(CommandQueue, AThrowingCommandResetsTheInputStateAndLeavesTheRestQueued) {
  main.Commands().PostCommandText(nullptr, part, "first", TCommandCode::RenamePart);
  main.Commands().PostCommand(nullptr, 0, kThrows);
  main.Commands().PostCommandText(nullptr, part, "second", TCommandCode::RenamePart);
  main.ProcessPending();
  // The first rename applied, the throw stopped the pass, and the second rename is the one command
  // still queued; the next pass runs it.
  EXPECT_EQ(part->Name, "first");
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  EXPECT_EQ(main.Busy().Depth(), 0);
  EXPECT_EQ(MessagePumpGuardCount(), 0);
  EXPECT_FALSE(main.Commands().ExecutingCommands());
  main.ProcessPending();
  EXPECT_EQ(part->Name, "second");
}

// Each hold alone (busy depth 1, dm.PaintNesting 1, a blocked pump) stops the pass from running
// anything. Pending is cleared before each pass, so WorkPending being true afterwards means the
// held pass marked the work pending again.
TEST_F(CommandQueue, HoldsKeepTheQueueAndTheWorkPending) {
  main.Commands().PostCommand(nullptr, 0, kPosted);
  for (int hold = 0; hold < 3; ++hold) {
    SCOPED_TRACE(hold);
    if (hold == 0) main.Busy().SetDepth(1);
    if (hold == 1) dm.PaintNesting = 1;
    if (hold == 2) BlockMessagePump();
    main.SetPending(false);
    main.ProcessPending();
    EXPECT_TRUE(main.WorkPending());
    EXPECT_TRUE(Ran.empty());
    // The comma expression clears both the busy depth and the paint nesting in one statement.
    main.Busy().SetDepth(0), dm.PaintNesting = 0;
    ResetMessagePumpGuard();
  }
  main.ProcessPending();
  EXPECT_EQ(Ran, std::vector<int>{CodeNumber(kPosted)});
}

TEST_F(CommandQueue, ACodeHasOneOwner) {
  // A second handler for a code that already has one throws std::logic_error, both for a fixture
  // code and for the built-in Save.
  EXPECT_THROW(main.Dispatcher().Register(kPosted, [](TEventData&) {}), std::logic_error);
  EXPECT_THROW(main.Dispatcher().Register(TCommandCode::Save, [](TEventData&) {}), std::logic_error);
}

TEST_F(CommandQueue, CountsOnlyMatchingCommands) {
  main.Commands().PostCommand(1, part, TCommandCode::DeleteFromPage);
  main.Commands().PostCommand(1, part, TCommandCode::DeleteFromPage);
  main.Commands().PostCommand(2, part, TCommandCode::DeleteFromPage);
  main.Commands().PostCommand(1, board.get(), TCommandCode::DeleteFromPage);
  main.Commands().PostCommand(1, part, TCommandCode::JoinCarriedConnectors);
  // Of the five posts, only two match all three of number, part and code; changing any one of them
  // excludes a command.
  EXPECT_EQ(main.Commands().CountQueuedCommands(1, part, TCommandCode::DeleteFromPage), 2);
}

// One part was deleted after its command was posted, and the other never belonged to the board;
// both commands are dropped, the stray keeps its name and the queue ends empty.
TEST_F(CommandQueue, CommandsOnPartsThatLeftTheBoardDoNothing) {
  TObj* other = new TObj(board.get(), "other", kKindExe, 0);
  main.Commands().PostCommandText(nullptr, other, "renamed", TCommandCode::RenamePart);
  delete other;
  std::unique_ptr<TObj> stray = std::make_unique<TObj>(nullptr, "stray", kKindExe, 0);
  main.Commands().PostCommandText(nullptr, stray.get(), "renamed", TCommandCode::RenamePart);
  main.ProcessPending();
  EXPECT_EQ(stray->Name, "stray");
  EXPECT_TRUE(main.Commands().Queued().empty());
}

// The change hub lives on the stack for this test; the queued rename is recorded in its undo
// history, and running the requested undo restores the old name.
TEST_F(CommandQueue, ARenameThroughTheQueueIsReportedAndUndone) {
  TRecordingBoardHost shown;
  shown.Shown = board.get();
  TCommToBLinkF hub;
  SetChangeHub(&hub);
  main.Commands().PostCommandText(nullptr, part, "renamed", TCommandCode::RenamePart);
  main.ProcessPending();
  ASSERT_EQ(part->Name, "renamed");
  hub.RequestUndo();
  UndoHistoryOf(&hub)->RunPendingUndo();
  EXPECT_EQ(part->Name, "part");
}

TEST_F(CommandQueue, SelectingAndDeselectingThroughTheQueue) {
  // ReselectPart makes part the simulation's selected part; StopRecording then clears the
  // selection.
  main.Commands().PostCommand(part, -1, TCommandCode::ReselectPart);
  main.ProcessPending();
  EXPECT_EQ(sim.SelectedPart, part);
  main.Commands().PostCommand(nullptr, 0, TCommandCode::StopRecording);
  main.ProcessPending();
  EXPECT_EQ(sim.SelectedPart, nullptr);
}

TEST_F(CommandQueue, ExitWithoutSavingEndsTheRunAndClosingClosesTheWindow) {
  sim.StartRun(board.get());
  // With AutoSaveMode 3, ExitByAutoSaveMode marks the window as closing and asks the run to stop;
  // StopRun then ends the run started on the line above.
  dm.AutoSaveMode = 3;
  main.Commands().PostCommand(nullptr, 0, TCommandCode::ExitByAutoSaveMode);
  main.ProcessPending();
  EXPECT_TRUE(main.Closing());
  EXPECT_TRUE(sim.StopRequested);
  sim.StopRun(true, true);

  // A second form on the same engine and board shows that CloseWindow sets both Closing and
  // CloseRequested.
  TMainForRunF other;
  other.AttachEngine(&dm);
  other.SetShownBoard(board.get());
  other.Commands().PostCommand(nullptr, 0, TCommandCode::CloseWindow);
  other.ProcessPending();
  EXPECT_TRUE(other.Closing());
  EXPECT_TRUE(other.CloseRequested());
}

}  // namespace
